#pragma once
// The one way the engine opens a file it reads: scripts, recordings, settings, templates and every
// other asset. Whatever the path leads to, the reader gets either the bytes of a regular file of
// bounded size or a message saying why not; a FIFO, a device or a folder is refused at once
// instead of blocking the program or feeding it without end (docs/command-line.md, "Files read").

#include <cstddef>
#include <string>

namespace engine {

// What a file is read as, and the most bytes it may hold. The limits stand far above every real
// file (the largest template is about 0.4 MB; an hour of recorded play is a few MB, a few tens
// with the mouse moving all the time) and far below what would exhaust the memory of the machine
// reading it.
struct FileKind {
    const char* name;
    std::size_t maxBytes;
};

inline constexpr std::size_t kMiB = std::size_t{1} << 20;
inline constexpr FileKind kScriptFile{"script", 64 * kMiB};
inline constexpr FileKind kRecordingFile{"recording", 256 * kMiB};
// Project, build and channel settings.
inline constexpr FileKind kSettingsFile{"settings file", 1 * kMiB};
// Templates, scenes, materials, animator controllers, meshes, the sprite catalogue.
inline constexpr FileKind kDocumentFile{"document", 16 * kMiB};
// Pictures, sounds and fonts.
inline constexpr FileKind kMediaFile{"media file", 64 * kMiB};

// Whether the last part of the path may be a symbolic link. Paths a person names (on the command
// line, inside the assets folder they chose) follow links; a file the game finds in a folder
// others may write to does not.
enum class Links { Follow, Refuse };

// Reads the whole file at `path` into `out`. Empty on success; otherwise the cause, for the caller
// to put after the file's name: "not found", "not a regular file (a FIFO)", "a symbolic link,
// which is not followed here", "larger than the 1 MiB a settings file may hold", or the system's
// own message ("Permission denied").
std::string ReadBoundedFile(const std::string& path, const FileKind& kind, std::string& out,
                            Links links = Links::Follow);

// The same checks, leaving the file open for a reader that streams it (a picture or sound
// decoder): a descriptor (close-on-exec) in `fd`, or -1 and the cause. The size is checked when
// opened; the reader bounds what it takes from there.
std::string OpenBoundedFile(const std::string& path, const FileKind& kind, int& fd, Links links = Links::Follow);

}  // namespace engine
