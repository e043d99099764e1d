#pragma once
// The key light's depth picture. Each frame the light looks at a square of the world around what
// the camera sees (Lighting::shadowFocus, shadowRadius) with an orthographic lens. The square is
// moved only in whole texels of the map and its size in whole world units, so while the camera
// follows the player the shadows' edges stay put instead of crawling.

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/Gl.h"

namespace engine {

// The light's view-projection for a frame: world to the map's clip space. Pure, so it is tested
// without GL.
glm::mat4 ShadowViewProjection(const Lighting& lighting, int mapSize);

class ShadowMap {
public:
    bool Initialise();
    void Shutdown();
    // Binds the map as the target (depth cleared), resized to `size` texels square when needed.
    // False when the framebuffer cannot be made (an error line once); nothing is drawn then.
    bool Begin(int size);
    GLuint Texture() const { return depth; }
    int Size() const { return size; }

private:
    GLuint framebuffer = 0, depth = 0;
    int size = 0;
    bool reported = false;
};

}  // namespace engine
