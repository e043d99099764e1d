#pragma once
// Watching the current level again, from the run's own recording: the game marks where a level
// starts and where its win has settled, and asks for a replay; the run loop plays the recorded
// frames of that stretch in a process of its own (engine/platform/SelfProcess) (its own world and
// a private scratch data folder, the preference store held read-only), then carries on exactly
// where it stopped. Nothing the replay does can reach this run's world or its saved progress.


namespace engine {

class SessionReplay {
public:
    // Game side. The level that is starting now is the one a replay will show.
    static void MarkLevelStart();
    // The level's end has been shown (its win screen settled): a replay stops here, whatever
    // time was spent on the screen afterwards.
    static void MarkLevelEnd();
    // Asks for the replay of the current level; false (and nothing happens) when this run keeps
    // no recording, or is itself a replay.
    static bool Request();
    // Whether the game offers a replay: in a run that keeps a recording, and in the replay of
    // one (which shows the screen as the recorded run showed it, though it plays nothing).
    static bool Available();

    // Run loop side. `offered`: Available(); `playable`: a request is honoured.
    static void Begin(bool offered, bool playable);
    static void SetFrame(long frame);   // the frame about to run
    // A pending request: the first frame of the level, the frame its end was shown (the frame of
    // the request when no end was marked) and the frame of the request.
    static bool TakeRequest(long& levelStart, long& levelEnd, long& requestFrame);
    static void End();
};

}  // namespace engine
