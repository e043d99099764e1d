#pragma once
// Turns the names that scene data uses for pictures into renderer textures. The scene side asks
// for them while filling a DrawList; the renderer side (TextureLibrary) loads and uploads them.
// No GL here, so building a DrawList stays headless.

#include <string>

#include "engine/render/DrawList.h"

namespace engine {

struct Sprite;

class TextureResolver {
public:
    virtual ~TextureResolver() = default;
    // A picture by resource path (a material's texture, a particle image): assets/<path>.png.
    // 0 (plain colour) when it cannot be loaded.
    virtual TextureId Texture(const std::string& resourcePath) = 0;
    // What a sprite shows: its image file, or its generated shape; 0 for a plain rectangle.
    virtual TextureId SpriteTexture(const Sprite& sprite) = 0;
};

}  // namespace engine
