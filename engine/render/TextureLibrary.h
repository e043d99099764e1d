#pragma once
// The renderer's side of TextureResolver: PNG files under assets/ and sprite pictures, each
// loaded and uploaded once and kept by name. A picture that cannot be read is one error line
// (naming the file) and then plain colour; it is not tried again every frame.

#include <array>
#include <string>
#include <unordered_map>

#include "engine/render/Bitmap.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureResolver.h"
#include "engine/ui/Sprite.h"

namespace engine {

class TextureLibrary : public TextureResolver {
public:
    // Textures are created in `renderer`, which must outlive this library.
    explicit TextureLibrary(Renderer& target) : renderer(target) {}
    ~TextureLibrary() override { Clear(); }
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    TextureId Texture(const std::string& resourcePath) override;
    TextureId SpriteTexture(const Sprite& sprite) override;
    // Frees every texture made here (and forgets failures, so edited files are read again).
    void Clear();

    // The generated picture of a built-in shape: white, its coverage in alpha, edges smoothed.
    // A plain rectangle needs none (an empty image).
    static Bitmap ShapeBitmap(SpriteShape shape, int size = 128);

private:
    TextureId File(const std::string& path);

    Renderer& renderer;
    std::unordered_map<std::string, TextureId> files;  // by file path; 0 for one that failed
    std::array<TextureId, 4> shapes{};                 // by SpriteShape, made on first use
};

}  // namespace engine
