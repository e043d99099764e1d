#pragma once
// Shared pieces of the render tests: a GL context in a hidden window, an offscreen 720 x 1280
// target, a cube mesh and pixel helpers. Tests skip when no display can be opened.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/platform/desktop/DesktopWindow.h"
#include "engine/render/DrawList.h"
#include "engine/render/Bitmap.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

namespace stillcut_test {

struct CubeMesh {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::uint64_t id = engine::NewMeshId();

    explicit CubeMesh(float half = 1.0f);
    engine::MeshGeometry Geometry(std::string_view name = "cube") const {
        return {id, 0, name, positions, normals, uvs, indices};
    }
};

// Keeps the GL driver mapped until exit, so the leak checker can attribute what it keeps.
void PinGraphicsDrivers();

// Camera at (0, 0, -distance) looking along +Z at the origin, portrait aspect.
engine::CameraView FrontCamera(float distance = 5.0f);

// The canvas pixel (x, y from the bottom-left) of an image read back from a 720 x 1280 target.
inline glm::u8vec4 CanvasPixel(const engine::Bitmap& image, int x, int y) {
    return image.At(x, image.height - 1 - y);
}
// Channels within `tolerance` of `expected` (0..1 colour).
bool Near(glm::u8vec4 pixel, glm::vec4 expected, int tolerance = 3);
// Pixels inside [min, max) (canvas pixels) for which `pred` holds.
template <class Pred>
int CountPixels(const engine::Bitmap& image, glm::ivec2 min, glm::ivec2 max, Pred pred) {
    int n = 0;
    for (int y = min.y; y < max.y; ++y)
        for (int x = min.x; x < max.x; ++x) n += pred(CanvasPixel(image, x, y)) ? 1 : 0;
    return n;
}

// One hidden window, renderer and offscreen target for a whole test suite.
class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    engine::Bitmap Render(const engine::DrawList& list);

    static std::unique_ptr<engine::DesktopWindow> window;
    static std::unique_ptr<engine::Renderer> renderer;
    static std::unique_ptr<engine::RenderTarget> target;
};

}  // namespace stillcut_test
