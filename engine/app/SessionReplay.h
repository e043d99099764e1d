#pragma once
// Watching the current level again, from the run's own recording: the game marks where a level
// starts and asks for a replay; the run loop plays the recorded frames since that mark in a
// process of its own (its own world and a scratch data folder, the preference store held
// read-only), then carries on exactly where it stopped. Nothing the replay does can reach this
// run's world or its saved progress.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class SessionReplay {
public:
    // Game side. The level that is starting now is the one a replay will show.
    static void MarkLevelStart();
    // Asks for the replay of the current level; false (and nothing happens) when this run keeps
    // no recording, or is itself a replay.
    static bool Request();
    // Whether a replay can be asked for in this run.
    static bool Available();

    // Run loop side.
    static void Begin(bool available);  // a run starts; false: Request() always refuses
    static void SetFrame(long frame);   // the frame about to run
    // A pending request: the first frame of the level and the frame of the request.
    static bool TakeRequest(long& levelStart, long& requestFrame);
    static void End();
    // Runs the program again with `args` (after the program's own path) and waits for it,
    // calling `pump` about every 15 ms meanwhile (the window stays drawn and answers); `pump`
    // returning false stops the child. The child's exit code, or -1 when it did not run or exit.
    static int RunChild(const std::vector<std::string>& args, const std::function<bool()>& pump);
};

}  // namespace engine
