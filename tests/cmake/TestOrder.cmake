# Read by ctest after the discovered tests are declared (CMakeLists.txt adds it). ctest starts the
# tests of highest COST first; without figures of earlier runs (a fresh build tree) every test
# costs the same and the slowest could start last and hold the whole run. The tests that run the
# real program (suites named ...Run, docs/testing.md) take seconds to minutes where the others
# take milliseconds: they start first, the longest of them first. Once ctest has timed a run, its
# own figures take over.
# The longest first, as measured (docs/testing.md); the all-levels start check runs in-process but
# takes as long as the longest of them.
set(stillcut_long_tests
    LevelStart.NoLevelIsWonLostOrChangedWithoutInput
    KilledAppRun.AKillAtAnyWriteOfAPurchaseOrAWinAndItsClaimLeavesTheStateBeforeOrAfter
    SecondFamilyRun.TheDumpsShowEveryKindsProjectilesInFlight
    ReplayRun.ReplayingAWinChangesNoSavedPreferenceAndOtherContentOnlyWarns
    ReplayRun.AWindowStyleRunReplaysToTheSameWorld
    ReplayRun.TheWinScreensReplayPlaysTheLevelAgainAndPaysNothingTwice
    ReplayRun.TypedTextIsRecordedAndTypedAgain
    KilledAppRun.AWonLevelsAdvanceSurvivesAKillBeforeAnyQuit
    AutoplayRun.WinsTheOpeningLevels)
foreach(test IN LISTS stillcut_tests_TESTS)
  list(FIND stillcut_long_tests "${test}" rank)
  if(test MATCHES "Run[.]" OR rank GREATER_EQUAL 0)
    set(cost 100)
    if(rank GREATER_EQUAL 0)
      math(EXPR cost "1000 - ${rank}")
    endif()
    set_tests_properties("${test}" PROPERTIES COST ${cost})
  endif()
endforeach()
