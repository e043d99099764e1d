#include "tests/render/RenderTestSupport.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

// Mesa, the X libraries and the LLVM JIT behind the software renderer keep allocations for the
// life of the process; those are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libX11\nleak:libxcb\n"
           "leak:libdbus\nleak:libSDL2\nleak:libglapi\nleak:libEGL_mesa\nleak:libGLdispatch\n";
}

namespace stillcut_test {

void PinGraphicsDrivers() {
    // The GL driver is unloaded when the display closes; its allocations then have no module
    // to be matched against the suppressions above. Loaded once more with RTLD_NODELETE, it stays.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string::npos || path.find("libLLVM") != std::string::npos ||
                path.find("libGLX_mesa") != std::string::npos || path.find("libgallium") != std::string::npos)
                dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

std::unique_ptr<engine::DesktopWindow> RenderTest::window;
std::unique_ptr<engine::Renderer> RenderTest::renderer;
std::unique_ptr<engine::RenderTarget> RenderTest::target;

CubeMesh::CubeMesh(float half) {
    // Each face spans u and v with u x v = its normal, so (b-a)x(c-a) points outward.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& f : faces) {
        const glm::vec3 n = f[0], u = f[1], v = f[2];
        const auto base = std::uint32_t(positions.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners) {
            positions.push_back((n + u * c.x + v * c.y) * half);
            normals.push_back(n);
            uvs.push_back((c + 1.0f) * 0.5f);
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

engine::CameraView FrontCamera(float distance) {
    return engine::CameraView::Perspective({0, 0, -distance}, {0, 0, 0}, {0, 1, 0}, 60.0f, 720.0f / 1280.0f,
                                           0.1f, 100.0f);
}

bool Near(glm::u8vec4 pixel, glm::vec4 expected, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        const int want = int(std::lround(std::clamp(expected[c], 0.0f, 1.0f) * 255.0f));
        if (std::abs(int(pixel[c]) - want) > tolerance) return false;
    }
    return true;
}

void RenderTest::SetUpTestSuite() {
    window = std::make_unique<engine::DesktopWindow>();
    engine::WindowOptions options;
    options.width = 360;
    options.height = 640;
    options.hidden = true;
    options.fitToDisplay = false;
    if (!window->Open(options)) {
        window.reset();
        return;
    }
    PinGraphicsDrivers();
    renderer = std::make_unique<engine::Renderer>();
    target = std::make_unique<engine::RenderTarget>();
    if (!renderer->Initialise() || !target->Create(720, 1280)) {
        target.reset();
        renderer.reset();
        window.reset();
    }
}

void RenderTest::TearDownTestSuite() {
    target.reset();
    renderer.reset();
    window.reset();
}

void RenderTest::SetUp() {
    if (!window) GTEST_SKIP() << "no display or no OpenGL 3.3 context: run under xvfb-run";
}

engine::Bitmap RenderTest::Render(const engine::DrawList& list) {
    const engine::FrameTarget frame = engine::FrameTarget::Letterboxed(target->Size(), target->Framebuffer());
    renderer->Render(list, frame);
    return engine::ReadPixels(target->Framebuffer(), frame.viewport);
}

}  // namespace stillcut_test
