#pragma once
// PNG reading and writing through libpng. Failures are error lines naming the file, never crashes.

#include <optional>
#include <string>

#include "engine/render/Bitmap.h"

namespace engine {

class PngFile {
public:
    // Writes an 8-bit RGBA PNG; false (with an error line) if the file cannot be written.
    static bool Write(const std::string& path, const Bitmap& image);
    // Reads any PNG libpng understands, converted to 8-bit RGBA; empty if unreadable.
    static std::optional<Bitmap> Read(const std::string& path);
};

}  // namespace engine
