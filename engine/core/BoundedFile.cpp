#include "engine/core/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::string Size(std::size_t bytes) {
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

const char* WhatItIs(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

std::string Open(const std::string& path, const FileKind& kind, Links links, int& fd) {
    fd = -1;
    if (path.empty()) return "no file named";
    if (path.find('\0') != std::string::npos) return "a name with a NUL character";
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer for ever. The
    // flag means nothing to a regular file, the only kind read on from here.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    const int opened = ::open(path.c_str(), flags);
    if (opened < 0) {
        const int error = errno;
        if (error == ENOENT) return "not found";
        if (error == ELOOP && links == Links::Refuse) return "a symbolic link, which is not followed here";
        return std::strerror(error);
    }
    struct stat st {};
    if (::fstat(opened, &st) != 0) {
        const int error = errno;
        ::close(opened);
        return std::strerror(error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(opened);
        return std::string("not a regular file (") + WhatItIs(st.st_mode) + ")";
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kind.maxBytes) {
        ::close(opened);
        return "larger than the " + Size(kind.maxBytes) + " a " + kind.name + " may hold";
    }
    // Streaming readers expect ordinary blocking reads.
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    fd = opened;
    return {};
}

}  // namespace

std::string OpenBoundedFile(const std::string& path, const FileKind& kind, int& fd, Links links) {
    return Open(path, kind, links, fd);
}

std::string ReadBoundedFile(const std::string& path, const FileKind& kind, std::string& out, Links links) {
    out.clear();
    int fd = -1;
    if (std::string error = Open(path, kind, links, fd); !error.empty()) return error;
    // The size seen when opened may not hold (a file still being written, a /proc file that says
    // 0): the limit holds for what is actually read, one byte past it being enough to tell.
    std::string text;
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return std::strerror(error);
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > kind.maxBytes) {
            ::close(fd);
            return "larger than the " + Size(kind.maxBytes) + " a " + kind.name + " may hold";
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out = std::move(text);
    return {};
}

}  // namespace engine
