#pragma once
// Input scripts: one JSON object a line, each applying at the start of a 0-based frame
// (docs/script-format.md). The whole file is checked before the run starts.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/BoundedFile.h"
#include "engine/core/Math.h"
#include "engine/data/WorldDump.h"

namespace engine {

struct ScriptLine {
    enum class Kind { Joystick, Key, Click, Pointer, Dump, Channel, Quit, Dt, Held, Stick, Recording, Text };
    long frame = 0;
    Kind kind = Kind::Quit;
    std::optional<vec2> joystick;  // nullopt: thumb lifted
    std::string text;              // key name, entity path, pointer phase, dump file or typed text
    vec2 at{0};                    // pointer position; gamepad stick
    int pointerId = 0;             // pointer: 0 the mouse, 1, 2, ... touches
    float dt = 0;                  // frame length
    std::vector<std::string> keys; // held keys
    nlohmann::json settings;       // desktop channel settings; a recording's header
    DumpFilter dumpFilter;         // dump: the entity paths and component types written (empty: all)
    int lineNumber = 0;
};

struct Script {
    std::vector<ScriptLine> lines;  // in frame order; same-frame lines keep their file order
    // A recording (docs/script-format.md): its first line is its header, and it ends with a quit
    // line unless the run that wrote it was cut short.
    bool IsRecording() const { return !lines.empty() && lines.front().kind == ScriptLine::Kind::Recording; }
    // Empty on success, else the error (file and line).
    static std::string Parse(const std::string& text, const std::string& origin, Script& out);
    // A script, or with kRecordingFile a recording: a regular file of at most its kind's size.
    static std::string Load(const std::string& path, Script& out, const FileKind& kind = kScriptFile);
    // Whether a "key" line may name this key (the list is in docs/script-format.md).
    static bool IsKeyName(const std::string& name);
    // Empty when a dump may be limited to this entity path or component type, else why not.
    static std::string CheckDumpEntity(const std::string& path);
    static std::string CheckDumpComponent(const std::string& type);
};

}  // namespace engine
