/*
 * Keeps a map from small ids to GL texture names. Create uploads a bitmap and issues the next id,
 * Get turns an id back into a GL name at draw time, and the destroy calls delete the GL objects.
 * Creating and deleting both call GL, so the store has to be emptied while its context is still
 * current.
 */
#include "engine/render/TextureStore.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

TextureStore::~TextureStore() {
    DestroyAll();
}

TextureId TextureStore::Create(const Bitmap& image, const TextureOptions& options, std::string_view name) {
    // glTexImage2D is given no buffer length and reads four bytes per pixel, so the size must
    // match exactly: a 2x3 image needs 24 bytes.
    if (image.Empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        Log::Error("Texture '" + std::string(name) + "' cannot be created: the image is empty or malformed");
        return 0;
    }
    // GL's first row is the bottom one; flipping here keeps v pointing up everywhere.
    Bitmap flipped = image;
    flipped.FlipRows();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.rgba.data());
    const GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (options.smooth) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The id is issued only after a clean upload, so a failure uses up no id and leaves no map
    // entry.
    if (CheckGlError("texture upload '" + std::string(name) + "'")) {
        glDeleteTextures(1, &tex);
        return 0;
    }
    const TextureId id = nextId++;
    textures.emplace(id, tex);
    return id;
}

void TextureStore::Destroy(TextureId id) {
    auto it = textures.find(id);
    if (it == textures.end()) return;
    glDeleteTextures(1, &it->second);
    textures.erase(it);
}

void TextureStore::DestroyAll() {
    for (auto& [id, tex] : textures) glDeleteTextures(1, &tex);
    textures.clear();
}

GLuint TextureStore::Get(TextureId id, GLuint fallback) const {
    if (id == 0) return fallback;
    auto it = textures.find(id);
    return it == textures.end() ? fallback : it->second;
}

}  // namespace engine
