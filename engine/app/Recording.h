#pragma once
// Recordings: a run written down as script lines (docs/script-format.md) so that it can be played
// again exactly. The first line holds what the run started from (seed, scene, channel, starting
// preferences, the content it ran on); then, per frame, the frame length when it changes and
// every input that entered the frame, whoever produced it (the window, a script, the bot).

#include <cstdint>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class World;

// The format of the lines a recording holds; a later build that reads them differently raises it.
inline constexpr int kRecordingVersion = 1;

// A hash (16 hex digits) of every file of the assets folder, names and bytes, in name order: two
// builds that play the same recording the same way show the same hash.
std::string ContentHash(const std::string& assetsDir);

class Recorder {
public:
    // Opens `path` and writes the header line; false when the file cannot be written.
    bool Open(const std::string& path, const nlohmann::json& header);
    bool IsOpen() const { return out_.is_open(); }
    const std::string& Path() const { return path_; }
    void Flush() {
        if (out_.is_open()) out_.flush();
    }

    // Called before the frame runs with the length the frame will be given.
    void BeginFrame(long frame, float dt);
    // Everything the engine's input holds at this point of the frame (after the bot and the
    // window have written it, before anything reads it).
    void CaptureInput();
    // A change of the desktop channel's settings applied before this frame.
    void Channel(long frame, const nlohmann::json& settings);
    // The run stopped before frame `frame`: the last line, then the file is closed. False when
    // something could not be written.
    bool End(long frame);

    // The recorder the frame's input is captured by, if any (one run at a time).
    static Recorder* Active();
    static void SetActive(Recorder* recorder);
    // While a recording plays: puts the recorded input in at the point where it was taken,
    // replacing whatever the window or the bot wrote; empty: none.
    static void SetReplayInput(std::function<void()> apply);

private:
    void Line(nlohmann::ordered_json line);

    std::ofstream out_;
    std::string path_;
    long frame_ = 0;
    std::optional<float> dt_;
    bool joystickKnown_ = false;
    std::optional<vec2> joystick_;
    std::vector<std::string> held_;
    vec2 stick_{0};
    bool failed_ = false;
};

}  // namespace engine
