/*
 * Creates folders and files in places where another user may already have put something, and
 * reports failure as text in `error`. The two creating calls let the kernel refuse a name that is
 * taken. `WriteInside` first checks the name as plain text, then walks it folder by folder from an
 * open descriptor, and empties the target only once it is known to be a regular file. Both file
 * writers finish in `WriteAllAndClose`, which takes over the descriptor.
 */
#include "engine/app/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {
std::string Reason(int err) { return err == ELOOP ? "it is a symbolic link" : std::strerror(err); }

// Why `name` in the folder `at` could not be opened: what stands there, when that says more.
std::string ReasonAt(int at, const std::string& name, int err) {
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // Tested before ENOTDIR: opening a link with O_DIRECTORY and O_NOFOLLOW can fail with that
        // same error, and "not a folder" would hide the link.
        if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
        if (err == ENOTDIR) return "it is not a folder";
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return "it is not a regular file";
    }
    return Reason(err);
}

// Writes everything and closes; the errno of the first failure, or 0.
int WriteAllAndClose(int fd, std::string_view bytes) {
    int err = 0;
    while (!bytes.empty()) {
        // write may take only part of the bytes, so the view shrinks by what was taken and the
        // loop goes on; a signal (EINTR) just repeats the call.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    // Some file systems report a failed write only at close, so its result counts too, but an
    // earlier error is kept as the cause.
    if (::close(fd) != 0 && !err) err = errno;
    return err;
}
}  // namespace

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error) {
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable buffer that ends in a null;
    // afterwards the buffer holds the real name.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder itself, mode 0700, under a name nobody could have made ready.
    if (!::mkdtemp(buffer.data())) {
        error = "cannot make a private folder in " + parent + ": " + std::strerror(errno);
        return {};
    }
    return buffer.data();
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error) {
    // O_EXCL makes the check and the creation one step, and fails even on a link that points
    // nowhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot make " + path + ": " + (errno == EEXIST ? "something is already there" : Reason(errno));
        return false;
    }
    if (const int err = WriteAllAndClose(fd, bytes)) {
        error = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    return true;
}

bool WriteInside(const std::string& dir, const std::string& name, std::string_view bytes, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = "\"" + name + "\" " + why;
        return false;
    };
    if (name.empty()) return refuse("is no file name");
    if (name.front() == '/') return refuse("is an absolute path; only names inside " + dir + " are written");
    std::vector<std::string> steps;
    // An empty step or "." is dropped: "a//b" gives "a", "", "b" and keeps a and b. The last step
    // has no slash, so `slash` is clamped to the size and the next start ends the loop.
    for (size_t start = 0; start <= name.size();) {
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string step = name.substr(start, slash - start);
        if (step == "..") return refuse("climbs out with \"..\"; only names inside " + dir + " are written");
        if (!step.empty() && step != ".") steps.push_back(step);
        start = slash + 1;
    }
    // A trailing slash leaves no trace in `steps`, so "a/" has to be caught here or it would be
    // written as the file "a".
    if (steps.empty() || name.back() == '/') return refuse("names a folder, not a file");
    int at = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return refuse("cannot be written: the folder " + dir + ": " + std::strerror(errno));
    // Opens every step but the last, each relative to the folder already held open, so renaming or
    // swapping a parent during the walk cannot move the write elsewhere.
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const int next = ::openat(at, steps[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Worked out before the close, which ends `at` and may change errno.
        const std::string why = next < 0 ? ReasonAt(at, steps[i], errno) : std::string();
        ::close(at);
        if (next < 0) return refuse("cannot be written: its folder \"" + steps[i] + "\": " + why);
        at = next;
    }
    // O_NONBLOCK: a FIFO planted at the name fails the regular-file check instead of blocking.
    const int fd = ::openat(at, steps.back().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    const std::string why = fd < 0 ? ReasonAt(at, steps.back(), errno) : std::string();
    ::close(at);
    if (fd < 0) return refuse("cannot be written: " + why);
    struct stat st {};
    // Asks the open descriptor rather than the name, so the answer is about the very file that
    // will be written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("cannot be written: it is not a regular file");
    }
    // Emptied here and not with O_TRUNC at the open, so nothing is cut before the type check has
    // passed.
    if (::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return refuse(std::string("cannot be written: ") + std::strerror(err));
    }
    if (const int err = WriteAllAndClose(fd, bytes)) return refuse(std::string("cannot be written: ") + std::strerror(err));
    return true;
}

}  // namespace engine
