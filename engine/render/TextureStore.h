#pragma once
// GL textures behind small integer ids, so draw lists carry plain numbers. Id 0 is never handed
// out: passes map it to their own default (white for meshes, a soft dot for particles).

#include <cstdint>
#include <unordered_map>

#include "engine/render/DrawList.h"
#include "engine/render/Gl.h"
#include "engine/render/Bitmap.h"

namespace engine {

struct TextureOptions {
    bool repeat = false;  // wrap instead of clamping at the edges
    bool smooth = true;   // linear filtering with mipmaps; false: nearest texel
};

class TextureStore {
public:
    TextureStore() = default;
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // Uploads an image (rows top-down; v = 0 is its bottom row). 0 with an error line if empty.
    TextureId Create(const Bitmap& image, const TextureOptions& options = {}, std::string_view name = "");
    void Destroy(TextureId id);
    void DestroyAll();
    // The GL name of `id`, or `fallback` for 0 and for ids that do not exist.
    GLuint Get(TextureId id, GLuint fallback) const;
    bool Contains(TextureId id) const { return textures.count(id) != 0; }

private:
    std::unordered_map<TextureId, GLuint> textures;
    TextureId nextId = 1;
};

}  // namespace engine
