// The mesh pass: batching by state, culling, sub-mesh ranges, and bad geometry reported once
// while the rest of the frame still draws. Also every shader compiles as GLSL ES 3.00.

#include <gtest/gtest.h>

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/LinePass.h"
#include "engine/render/MeshPass.h"
#include "engine/render/SkyPass.h"
#include "engine/render/ParticlePass.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/UiPass.h"
#include "tests/render/RenderTestSupport.h"

namespace stillcut_test {
namespace {

// Checks mesh drawing from both ends: what the frame counters in Stats() say about batches,
// culling and rejections, and what colour lands on the canvas. Most tests fill the shared list
// with draws built from one cube, render it offscreen and then read the counters, which describe
// the frame just rendered, or probe pixels. The set-up camera stands well back so a whole grid
// fits in view; tests that probe the middle pixel for a mesh swap in the default, nearer one. The
// shader test renders no frame, and the last test starts a second renderer beside the fixture's.
class MeshPassTest : public RenderTest {
protected:
    engine::DrawList list;
    CubeMesh cube;
    void SetUp() override {
        // An override replaces the base set-up, so it has to be called by hand before anything
        // here renders.
        RenderTest::SetUp();
        list.camera = FrontCamera(20.0f);
    }
    // The matrix scales first and translates second, so the cube shrinks about its own origin and
    // the given position is used unscaled.
    engine::MeshDraw Draw(const glm::vec3& at, const glm::vec4& colour = {1, 1, 1, 1}) {
        engine::MeshDraw d;
        d.geometry = cube.Geometry();
        d.material.colour = colour;
        d.model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(0.3f));
        return d;
    }
};

TEST_F(MeshPassTest, SameMeshAndMaterialStateIsOneInstancedDraw) {
    // A 10 x 10 grid centred on the origin: i = 37 lands at x = 7 - 4.5 = 2.5, y = 3 - 4.5 = -1.5.
    // Every cube has a different red, so a single draw call is possible only if colour travels per
    // instance.
    for (int i = 0; i < 100; ++i)
        list.AddMesh(
            Draw({float(i % 10) - 4.5f, float(i / 10) - 4.5f, 0}, {float(i) / 100.0f, 0.5f, 0.2f, 1}));
    Render(list);
    EXPECT_EQ(renderer->Stats().meshBatches, 1);
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
    // 100 cubes of 12 triangles each, which also shows that none was culled.
    EXPECT_EQ(renderer->Stats().triangles, 1200);

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(engine::MeshDraw&);
        int batches;
    };
    // Each change to state splits the draws into a changed and an unchanged group, hence 2. Colour
    // is not part of the batch state, so changing it leaves 1.
    const Case cases[] = {
        {"texture", [](engine::MeshDraw& d) { d.material.texture = 1; }, 2},
        {"unlit", [](engine::MeshDraw& d) { d.material.lit = false; }, 2},
        {"double-sided", [](engine::MeshDraw& d) { d.material.doubleSided = true; }, 2},
        {"sub-mesh", [](engine::MeshDraw& d) { d.indexCount = 6; }, 2},
        {"colour only",
         [](engine::MeshDraw& d) {
             d.material.colour = {0, 0, 1, 1};
         },
         1},
    };
    for (const Case& c : cases) {
        // Every other draw changed, interleaved: sorting must still gather each state together.
        engine::DrawList l = list;
        // Changes draws 0, 2, 4 and so on. Merging only neighbours would give 100 batches here
        // instead of 2. The copy keeps one case's change out of the next.
        for (size_t i = 0; i < l.meshes.size(); i += 2) c.change(l.meshes[i]);
        Render(l);
        EXPECT_EQ(renderer->Stats().meshBatches, c.batches) << c.what;
    }
}

TEST_F(MeshPassTest, DrawsOutsideTheViewAreCulled) {
    list.AddMesh(Draw({0, 0, 0}));
    list.AddMesh(Draw({0, 0, -40}));  // behind the camera
    list.AddMesh(Draw({100, 0, 0}));  // far to the side
    list.AddMesh(Draw({0, 0, 500}));  // past the far plane
    Render(list);
    EXPECT_EQ(renderer->Stats().meshesCulled, 3);
    // The 12 triangles of the one cube left at the origin.
    EXPECT_EQ(renderer->Stats().triangles, 12);
}

TEST_F(MeshPassTest, BadGeometryIsReportedOnceAndTheRestStillDraws) {
    engine::LogCapture cap;
    std::vector<std::uint32_t> badIndices = cube.indices;
    // The cube has 24 vertices, so valid indices run from 0 to 23.
    badIndices[7] = 99;
    // A partial set of normals is an error, unlike an empty one, which is filled in on upload.
    const std::vector<glm::vec3> fewNormals(3, glm::vec3(0, 1, 0));
    // Own ids keep the broken meshes distinct from the good cube, which shares most of their data.
    const std::uint64_t badIndexId = engine::NewMeshId(), badNormalsId = engine::NewMeshId();
    list.camera = FrontCamera();
    list.camera.clearColour = {0, 0, 0, 1};

    engine::MeshDraw good = Draw({0, 0, 0}, {0, 1, 0, 1});
    good.model = glm::mat4(1.0f);
    // Unlit, so the middle pixel is exactly the material's green.
    good.material.lit = false;
    list.AddMesh(good);
    engine::MeshDraw badIndex = good;
    badIndex.geometry = {badIndexId, 0, "Broken index", cube.positions, cube.normals, cube.uvs, badIndices};
    list.AddMesh(badIndex);
    engine::MeshDraw badNormals = good;
    badNormals.geometry = {badNormalsId, 0, "Few normals", cube.positions, fewNormals, {}, cube.indices};
    list.AddMesh(badNormals);
    engine::MeshDraw badRange = good;
    // The geometry is good but the range is not: 30 + 12 = 42 runs past the cube's 36 indices.
    badRange.firstIndex = 30;
    badRange.indexCount = 12;
    list.AddMesh(badRange);

    for (int frame = 0; frame < 3; ++frame) {
        const engine::Bitmap image = Render(list);
        EXPECT_TRUE(Near(CanvasPixel(image, 360, 640), {0, 1, 0, 1}));
        // Rejections are counted again in every frame, while the log lines checked below appear
        // once.
        EXPECT_EQ(renderer->Stats().meshesRejected, 3);
    }
    EXPECT_TRUE(cap.ContainsError("Mesh 'Broken index' cannot be drawn: index 99"));
    EXPECT_TRUE(cap.ContainsError("Mesh 'Few normals' cannot be drawn: 3 normals for 24 vertices"));
    EXPECT_TRUE(cap.ContainsError("sub-mesh range 30+12"));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 3);  // once each, not once a frame

    // A new revision of the broken mesh is checked again and, now fixed, drawn.
    list.meshes[1].geometry = {badIndexId,   1,        "Broken index", cube.positions,
                               cube.normals, cube.uvs, cube.indices};
    Render(list);
    // The mismatched normals and the bad range remain.
    EXPECT_EQ(renderer->Stats().meshesRejected, 2);
}

TEST_F(MeshPassTest, MeshesWithoutNormalsGetThemOnUpload) {
    list.camera = FrontCamera();
    list.lighting.direction = {0, 0, 1};
    // Half directional plus half ambient adds up to white only when the surface squarely faces the
    // light.
    list.lighting.colour = glm::vec3(0.5f);
    list.lighting.ambient = glm::vec3(0.5f);
    // A single quad facing the camera, given without normals.
    const std::vector<glm::vec3> quad = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    // Winding sets the generated normal: for 0, 1, 2 the edges (0, 2, 0) and (2, 2, 0) have the
    // cross product (0, 0, -4), toward the camera and against the light's travel along +Z.
    const std::vector<std::uint32_t> tris = {0, 1, 2, 0, 2, 3};
    engine::MeshDraw d;
    d.geometry = {engine::NewMeshId(), 0, "quad", quad, {}, {}, tris};
    list.AddMesh(d);
    const engine::Bitmap image = Render(list);
    EXPECT_TRUE(Near(CanvasPixel(image, 360, 640), {1, 1, 1, 1}));  // fully lit: normal toward the camera
}

TEST_F(MeshPassTest, EveryShaderAlsoCompilesAsGlslEs300) {
    // Core profiles list extensions one by one through glGetStringi, so the count comes first.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    bool es3 = false;
    for (GLint i = 0; i < count; ++i)
        es3 |= std::strcmp(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))),
                           "GL_ARB_ES3_compatibility") == 0;
    if (!es3) GTEST_SKIP() << "this driver cannot compile GLSL ES 3.00";
    // Held in a local because the table below keeps only the c_str() pointer into it.
    const std::string textured = engine::MeshPass::TexturedFragmentSource();
    const struct {
        const char* name;
        const char* vs;
        const char* fs;
    } shaders[] = {
        {"mesh", engine::MeshPass::VertexSource(), engine::MeshPass::FragmentSource()},
        {"mesh textured", engine::MeshPass::VertexSource(), textured.c_str()},
        {"mesh shadow", engine::MeshPass::ShadowVertexSource(), engine::MeshPass::ShadowFragmentSource()},
        {"sky", engine::SkyPass::VertexSource(), engine::SkyPass::FragmentSource()},
        {"line", engine::LinePass::VertexSource(), engine::LinePass::FragmentSource()},
        {"particle", engine::ParticlePass::VertexSource(), engine::ParticlePass::FragmentSource()},
        {"ui", engine::UiPass::VertexSource(), engine::UiPass::FragmentSource()},
    };
    engine::LogCapture cap;
    for (const auto& s : shaders) {
        engine::ShaderProgram es;
        EXPECT_TRUE(es.Build(s.name, s.vs, s.fs, engine::ShaderDialect::Es300)) << s.name;
    }
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
    // And a shader that is not valid is an error line naming it, not a crash.
    engine::ShaderProgram broken;
    // The fragment source is a valid one, so the failure can only come from the undeclared name in
    // the vertex stage.
    EXPECT_FALSE(
        broken.Build("broken", "void main() { gl_Position = nope; }", engine::UiPass::FragmentSource()));
    EXPECT_TRUE(cap.ContainsError("Shader 'broken' vertex stage does not compile"));
}

TEST_F(MeshPassTest, TexturedMeshAndMissingFontFallback) {
    engine::Bitmap checker(2, 2);
    checker.Set(0, 0, {255, 0, 0, 255});  // top-left
    checker.Set(1, 0, {0, 255, 0, 255});  // top-right
    checker.Set(0, 1, {0, 0, 255, 255});  // bottom-left
    checker.Set(1, 1, {255, 255, 255, 255});
    engine::TextureOptions nearest;
    // Without smoothing each texel fills a flat quarter of the canvas, so the probes meet pure
    // colours.
    nearest.smooth = false;
    const engine::TextureId tex = renderer->CreateTexture(checker, nearest, "checker");
    ASSERT_NE(tex, 0u);
    // A full-canvas image: its top-left quarter shows the image's top-left texel.
    engine::UiQuad q;
    q.max = {720, 1280};
    q.texture = tex;
    list.AddUiQuad(q);
    engine::Bitmap image = Render(list);
    // Canvas y grows upward, so y = 1200 is near the top, while row 0 of the bitmap is its top
    // row.
    EXPECT_TRUE(Near(CanvasPixel(image, 100, 1200), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(CanvasPixel(image, 600, 1200), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(CanvasPixel(image, 100, 100), {0, 0, 1, 1}));
    renderer->DestroyTexture(tex);
    // The list still holds the old texture id.
    image = Render(list);  // a destroyed texture draws as plain colour
    EXPECT_TRUE(Near(CanvasPixel(image, 100, 1200), {1, 1, 1, 1}));

    // A renderer whose font is missing still starts, says so, and draws boxes for text.
    engine::LogCapture cap;
    engine::Renderer noFont;
    engine::RendererOptions options;
    options.fontPath = "/nonexistent/wqy.ttc";
    ASSERT_TRUE(noFont.Initialise(options));
    EXPECT_TRUE(cap.ContainsError("Font not found: '/nonexistent/wqy.ttc'"));
    engine::DrawList text;
    // Black behind the label, so any bright pixel counted below belongs to the text.
    text.camera.clearColour = {0, 0, 0, 1};
    engine::UiText label;
    label.text = "暂停";
    label.min = {0, 600};
    label.max = {720, 700};
    label.fontSize = 60;
    text.AddUiText(label);
    const engine::FrameTarget frame = engine::FrameTarget::Letterboxed(target->Size(), target->Framebuffer());
    noFont.Render(text, frame);
    const engine::Bitmap boxes = engine::ReadPixels(target->Framebuffer(), frame.viewport);
    auto lit = [](glm::u8vec4 p) { return p.r > 200; };
    EXPECT_GT(CountPixels(boxes, {0, 600}, {720, 700}, lit), 100);
    // One per character of the label, counted even though the font is missing.
    EXPECT_EQ(noFont.Stats().textGlyphs, 2);
    noFont.Shutdown();
}

}  // namespace
}  // namespace stillcut_test
