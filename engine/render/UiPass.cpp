/*
 * Turns a canvas draw list into batched triangles and blends them over whatever has already been
 * drawn. Initialise must succeed first; it builds the program, the vertex layout and two textures.
 * Prepare then fills the batcher, which holds the vertices and batches until Draw uploads and
 * issues them. Draw runs SyncAtlas ahead of its draw calls, so glyph rows changed while batching
 * are on the GPU before they are sampled.
 */
#include "engine/render/UiPass.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/ui/Canvas.h"

namespace engine {

// The location numbers must match the attribute indices that Initialise sets up.
const char* UiPass::VertexSource() {
    return R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";
}

// Both kinds of texel are multiplied by the vertex colour. A glyph texel of 0.5 under a vertex
// alpha of 0.8 gives alpha 0.4 and leaves the vertex RGB unchanged.
const char* UiPass::FragmentSource() {
    return R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
uniform bool uCoverage;  // the glyph atlas: its one channel is the alpha of white
layout(location = 0) out vec4 fragColour;
void main() {
    vec4 texel = texture(uTexture, vUv);
    fragColour = vColour * (uCoverage ? vec4(1.0, 1.0, 1.0, texel.r) : texel);
}
)";
}

bool UiPass::Initialise(GlyphAtlas& glyphAtlas) {
    atlas = &glyphAtlas;
    if (!shader.Build("ui", VertexSource(), FragmentSource())) return false;
    uProjection = shader.Location("uProjection");
    uTexture = shader.Location("uTexture");
    uCoverage = shader.Location("uCoverage");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    // glVertexAttribPointer records the buffer bound at the time of the call, so vbo has to be
    // bound before the attributes are described.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, colour)));
    glBindVertexArray(0);

    // Coverage only, in the red channel; the shader reads it as the alpha of white (texture
    // swizzles would do it in the sampler, but WebGL 2 has none).
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // Atlas rows are tightly packed single bytes; the default alignment of 4 would skew the image
    // whenever the width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->Size(), atlas->Size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas->Pixels());
    atlas->MarkUploaded();
    // The texture has one level, and the default minifying filter would need mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture = CreateRgbaTexture(1, 1, white, GL_NEAREST);
    return !CheckGlError("ui pass set-up");
}

void UiPass::Shutdown() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    // Zeroed names make a second call skip the deletes, and the null atlas below turns Prepare
    // into a no-op.
    vao = vbo = atlasTexture = whiteTexture = 0;
    capacity = 0;
    shader.Destroy();
    atlas = nullptr;
}

void UiPass::SyncAtlas() {
    const int lo = atlas->DirtyMin(), hi = atlas->DirtyMax();
    if (hi <= lo) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sends full-width rows from lo up to but not including hi: for 10 and 14, four rows starting
    // 10 * Size() bytes into the pixels.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, lo, atlas->Size(), hi - lo, GL_RED, GL_UNSIGNED_BYTE,
                    atlas->Pixels() + size_t(lo) * size_t(atlas->Size()));
    atlas->MarkUploaded();
}

void UiPass::Prepare(const DrawList& list, float pixelsPerUnit) {
    if (atlas) batcher.Build(list, *atlas, pixelsPerUnit);
}

void UiPass::Draw(const TextureStore& textures, RenderStats& stats) {
    const std::vector<UiVertex>& vertices = batcher.Vertices();
    if (vertices.empty()) return;
    SyncAtlas();
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = vertices.size() * sizeof(UiVertex);
    // At least doubles when outgrown: 1000 bytes against a capacity of 800 gives 1600.
    // Reallocating with null data on each draw lets the driver hand out fresh storage instead of
    // waiting for draws still reading the old one.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());

    const vec2 canvas = Canvas::kReferenceResolution;
    const glm::mat4 projection = glm::ortho(0.0f, canvas.x, 0.0f, canvas.y, -1.0f, 1.0f);
    shader.Use();
    glUniformMatrix4fv(uProjection, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's alpha accumulates as coverage: 0.5 drawn over
    // 0.5 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao);
    for (const UiBatch& b : batcher.Batches()) {
        if (b.count == 0) continue;
        const bool coverage = b.texture == kAtlasTexture;
        glUniform1i(uCoverage, coverage ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, coverage ? atlasTexture : textures.Get(b.texture, whiteTexture));
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++stats.drawCalls;
        stats.triangles += int(b.count / 3);
    }
    glBindVertexArray(0);
    // Depth writes, depth testing and culling are switched back on for later passes; blending
    // stays enabled.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    stats.uiVertices += int(vertices.size());
    stats.textGlyphs += batcher.Glyphs();
}

}  // namespace engine
