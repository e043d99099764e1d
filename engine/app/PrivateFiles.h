#pragma once
// Files the game writes where someone else may have been first: the shared temporary folder,
// and names read from a file another person made (a recording's dump lines). Each is made so that
// nothing planted there beforehand (a folder, a file, a symbolic link) can redirect the write.

#include <string>
#include <string_view>

namespace engine {

// A new folder under `parent` that only this user can enter (mode 0700), named `prefix` and six
// random characters; it never existed before. Empty, with `error` set, when it cannot be made.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error);

// Writes `bytes` to `path` as a new file (mode 0600): an existing file or link at that name is
// refused, never followed or replaced. False, with `error` set, when it cannot be written whole.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error);

// Writes `bytes` to the file `name` inside the folder `dir`. `name` is relative and stays inside:
// an absolute name, a ".." step, a link at any step or a file that is not a regular one is
// refused. Folders on the way must exist; an existing regular file is replaced.
bool WriteInside(const std::string& dir, const std::string& name, std::string_view bytes, std::string& error);

}  // namespace engine
