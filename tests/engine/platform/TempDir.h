#pragma once
// A fresh folder under the system temp folder, removed with everything in it at the end.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace engine::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "stillcut-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Sub(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }

    std::string path;
};

}  // namespace engine::test
