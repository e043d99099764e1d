#pragma once
// Watching the current level again, from the run's own recording: the game marks where a level
// starts and asks for a replay; the run loop plays the recorded frames since that mark in a
// process of its own (engine/platform/SelfProcess) (its own world and a scratch data folder, the preference store held
// read-only), then carries on exactly where it stopped. Nothing the replay does can reach this
// run's world or its saved progress.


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
};

}  // namespace engine
