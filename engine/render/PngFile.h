#pragma once
// PNG reading and writing through libpng. Failures are error lines naming the file, never crashes.

#include <optional>
#include <string>

#include "engine/render/Image.h"

namespace engine {

class PngFile {
public:
    // Writes an 8-bit RGBA PNG; false (with an error line) if the file cannot be written.
    static bool Write(const std::string& path, const Image& image);
    // Reads any PNG libpng understands, converted to 8-bit RGBA; empty if unreadable.
    static std::optional<Image> Read(const std::string& path);
};

}  // namespace engine
