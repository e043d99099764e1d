#include "engine/render/TextureLibrary.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/PngFile.h"

namespace engine {

namespace {

// Signed distance in [0, 1] picture units from p (v up) to the shape's edge; negative inside.
float ShapeDistance(SpriteShape shape, glm::vec2 p) {
    const glm::vec2 c{0.5f};
    switch (shape) {
        case SpriteShape::Rect: {
            const glm::vec2 q = glm::abs(p - c) - 0.5f;
            return std::max(q.x, q.y);
        }
        case SpriteShape::RoundedRect: {
            constexpr float kRadius = 0.2f;
            const glm::vec2 q = glm::abs(p - c) - (0.5f - kRadius);
            return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - kRadius;
        }
        case SpriteShape::Circle:
            return glm::length(p - c) - 0.5f;
        case SpriteShape::Triangle: {
            // Pointing up, corners counter-clockwise. The largest distance to the three edge lines
            // is exact enough for smoothing one pixel.
            const glm::vec2 a{0, 0}, b{1, 0}, top{0.5f, 1};
            auto outside = [&](glm::vec2 from, glm::vec2 to) {
                const glm::vec2 e = glm::normalize(to - from);
                const glm::vec2 normal{e.y, -e.x};  // right of the edge, outward for this winding
                return glm::dot(p - from, normal);
            };
            return std::max({outside(a, b), outside(b, top), outside(top, a)});
        }
    }
    return 0.0f;
}

}  // namespace

Bitmap TextureLibrary::ShapeBitmap(SpriteShape shape, int size) {
    if (shape == SpriteShape::Rect || size <= 0) return {};
    Bitmap image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Row 0 is the top of the picture.
            const glm::vec2 p{(float(x) + 0.5f) / float(size), 1.0f - (float(y) + 0.5f) / float(size)};
            // Half a pixel inside the edge, so the smoothing never spills past the picture.
            const float distance = ShapeDistance(shape, p) * float(size) + 0.5f;
            const float coverage = std::clamp(0.5f - distance, 0.0f, 1.0f);
            image.Set(x, y, {255, 255, 255, std::uint8_t(std::lround(coverage * 255.0f))});
        }
    }
    return image;
}

TextureId TextureLibrary::File(const std::string& path) {
    if (auto it = files.find(path); it != files.end()) return it->second;
    TextureId id = 0;
    if (const std::optional<Bitmap> image = PngFile::Read(path))
        id = renderer.CreateTexture(*image, {}, path);
    // PngFile and CreateTexture have said what went wrong; the picture draws as plain colour.
    files.emplace(path, id);
    return id;
}

TextureId TextureLibrary::Texture(const std::string& resourcePath) {
    if (resourcePath.empty()) return 0;
    const bool hasExtension = resourcePath.size() > 4 && resourcePath.ends_with(".png");
    const std::string file =
        Resources::FilePath(hasExtension ? resourcePath.substr(0, resourcePath.size() - 4) : resourcePath, ".png");
    if (file.empty()) {
        Log::Error("texture \"" + resourcePath + "\" refused: " + Resources::PathProblem(resourcePath));
        return 0;
    }
    return File(file);
}

TextureId TextureLibrary::SpriteTexture(const Sprite& sprite) {
    if (sprite.HasImage()) return File(sprite.imageFile);
    const auto index = size_t(sprite.shape);
    if (sprite.shape == SpriteShape::Rect || index >= shapes.size()) return 0;
    if (!shapes[index]) shapes[index] = renderer.CreateTexture(ShapeBitmap(sprite.shape), {}, sprite.name);
    return shapes[index];
}

void TextureLibrary::Clear() {
    for (const auto& [path, id] : files)
        if (id) renderer.DestroyTexture(id);
    files.clear();
    for (TextureId& id : shapes) {
        if (id) renderer.DestroyTexture(id);
        id = 0;
    }
}

}  // namespace engine
