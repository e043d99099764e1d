// stillcut_icons: draws the shop's skin icons and the weapon panel's sword icons with the game's
// own renderer, offscreen, from the same templates the game plays with, so an icon always shows
// its model. Writes assets/Icons/Skin<N>.png and assets/Icons/Sword<N>.png (sprites
// "Icons/Skin<N>", "Icons/Sword<N>"), 256 x 256 RGBA with a transparent background.
//
//   stillcut_icons            render every icon
//   stillcut_icons --check    exit 1 when a committed icon differs from what the models draw now
//
// Needs a display (a hidden window holds the GL context); under no display run it in Xvfb.
// The check allows for the small differences between GL drivers: a pixel counts as different
// when a channel is off by more than 24, and an icon is stale when more than 1% of its pixels are.

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/platform/desktop/DesktopWindow.h"
#include "engine/render/DrawList.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureLibrary.h"

using namespace engine;

namespace {

constexpr int kSize = 256;
constexpr int kSkins = 40;
constexpr int kSwords = 40;

struct Sphere {
    vec3 centre{0};
    float radius = 0;
};

// Bounds of every drawn mesh under `root`, in world space, as a sphere around the box.
Sphere Framing(Entity& root) {
    vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        for (const auto& c : e->Children()) stack.push_back(c.get());
        auto* filter = e->GetComponent<MeshFilter>();
        if (!filter || !e->GetComponent<MeshRenderer>() || !e->ActiveInHierarchy()) continue;
        const Mesh* mesh = filter->GetMesh();
        if (!mesh) continue;
        const glm::mat4& m = e->transform.LocalToWorld();
        for (const vec3& v : mesh->vertices) {
            const vec3 w = vec3(m * glm::vec4(v, 1));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
            any = true;
        }
    }
    if (!any) return {};
    // The largest half-extent, not the half-diagonal: a tall character or a long blade then
    // fills the picture along its length.
    const vec3 half = (hi - lo) * 0.5f;
    return {(lo + hi) * 0.5f, std::max({half.x, half.y, half.z}) * 1.18f};
}

Bitmap Matte(const Bitmap& overBlack, const Bitmap& overWhite) {
    Bitmap out(overBlack.width, overBlack.height);
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        int diff = 0;
        for (int c = 0; c < 3; ++c) diff += int(overWhite.rgba[i + c]) - int(overBlack.rgba[i + c]);
        const float alpha = std::clamp(1.0f - float(diff) / (3 * 255.0f), 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] = alpha > 0 ? std::uint8_t(std::clamp(std::lround(overBlack.rgba[i + c] / alpha), 0L, 255L)) : 0;
        out.rgba[i + 3] = std::uint8_t(std::lround(alpha * 255));
    }
    return out;
}

class IconRenderer {
public:
    bool Open() {
        WindowOptions options;
        options.width = kSize;
        options.height = kSize;
        options.hidden = true;
        options.resizable = false;
        options.allowOffscreen = true;
        if (!window.Open(options)) return false;
        renderer = std::make_unique<Renderer>();
        if (!renderer->Initialise()) return false;
        textures = std::make_unique<TextureLibrary>(*renderer);
        return target.Create(kSize, kSize);
    }
    ~IconRenderer() {
        textures.reset();
        target.Destroy();
        if (renderer) renderer->Shutdown();
        renderer.reset();
        window.Close();
    }

    // The model of `templatePath` turned by `turn`, seen from `yaw`/`pitch` degrees off the front.
    Bitmap Draw(const std::string& templatePath, quat turn, float yaw, float pitch) {
        World world;
        auto tpl = Template::Load(templatePath);
        if (!tpl) return {};
        Entity* model = world.Instantiate(tpl.get());
        if (!model) return {};
        model->transform.SetLocalRotation(turn);
        const Sphere s = Framing(*model);
        if (!(s.radius > 0)) {
            Log::Error(templatePath + ": nothing to draw");
            return {};
        }
        Entity* camEntity = world.CreateEntity("Icon Camera");
        camEntity->SetTag("MainCamera");
        auto* cam = camEntity->AddComponent<Camera>();
        cam->fieldOfView = 24;
        cam->aspect = 1;
        cam->nearClipPlane = 0.05f;
        // Far enough for the bounding sphere to fill the picture with a small margin.
        const float distance = s.radius / std::sin(glm::radians(cam->fieldOfView * 0.5f)) * 1.08f;
        const quat look = glm::angleAxis(glm::radians(180 + yaw), vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(pitch), vec3(1, 0, 0));
        camEntity->transform.SetLocalRotation(look);
        camEntity->transform.SetLocalPosition(s.centre - look * vec3(0, 0, distance));
        world.Frame(0);  // wakes the camera and puts the character in its idle pose
        DrawList list;
        scene.Build(world, list, textures.get());
        // Lit from over the viewer's shoulder: the game's light comes from behind the player,
        // which would leave an icon's front in shade.
        list.lighting.direction = glm::normalize(vec3(0.35f, -0.6f, -0.7f));
        FrameTarget frame{target.Framebuffer(), target.Size(), Viewport{0, 0, kSize, kSize, float(kSize) / 720.0f}};
        // Drawn over black and over white: where the two differ the model is see-through (its
        // edges, smoothed), which gives the picture its alpha whatever the target keeps.
        list.camera.clearColour = glm::vec4(0, 0, 0, 1);
        renderer->Render(list, frame);
        const Bitmap overBlack = ReadPixels(target.Framebuffer(), frame.viewport);
        list.camera.clearColour = glm::vec4(1, 1, 1, 1);
        renderer->Render(list, frame);
        const Bitmap overWhite = ReadPixels(target.Framebuffer(), frame.viewport);
        for (std::uint64_t id : scene.TakeReleasedMeshes()) renderer->ReleaseMesh(id);
        return Matte(overBlack, overWhite);
    }

private:
    DesktopWindow window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<TextureLibrary> textures;
    RenderTarget target;
    SceneRenderer scene;
};

bool Close(const Bitmap& a, const Bitmap& b) {
    if (a.width != b.width || a.height != b.height) return false;
    size_t off = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        off += d > 24;
    }
    return off * 100 <= a.rgba.size() / 4;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::string(argv[1]) == "--check";
    if (argc > 2 || (argc == 2 && !check)) {
        std::fprintf(stderr, "usage: stillcut_icons [--check]\n");
        return 2;
    }
    IconRenderer icons;
    if (!icons.Open()) {
        std::fprintf(stderr, "stillcut_icons: no GL context (run under a display or xvfb-run)\n");
        return 2;
    }
    const std::string dir = Resources::AssetsDir() + "/Icons";
    std::filesystem::create_directories(dir);
    struct Job {
        std::string templatePath, file;
        quat turn;
        float yaw, pitch;
    };
    std::vector<Job> jobs;
    // Characters turned a little toward the light, seen slightly from above.
    for (int i = 0; i < kSkins; ++i)
        jobs.push_back({"Player/Skins/Skin" + std::to_string(i), "Skin" + std::to_string(i), quat(1, 0, 0, 0), -25, 12});
    // Swords lie along +Z: stood up (+Z to +Y), then leant so the blade points to the top right.
    const quat upright = glm::angleAxis(glm::radians(-45.0f), vec3(0, 0, 1)) *
                         glm::angleAxis(glm::radians(-90.0f), vec3(1, 0, 0));
    for (int i = 0; i < kSwords; ++i)
        jobs.push_back({"Weapons/Sword" + std::to_string(i), "Sword" + std::to_string(i), upright, 0, 0});
    int stale = 0, failed = 0;
    for (const Job& job : jobs) {
        const Bitmap picture = icons.Draw(job.templatePath, job.turn, job.yaw, job.pitch);
        const std::string path = dir + "/" + job.file + ".png";
        if (picture.Empty()) {
            ++failed;
            continue;
        }
        if (check) {
            const auto committed = PngFile::Read(path);
            if (!committed || !Close(*committed, picture)) {
                std::fprintf(stderr, "out of date (run stillcut_icons): %s\n", path.c_str());
                ++stale;
            }
        } else if (!PngFile::Write(path, picture)) {
            ++failed;
        }
    }
    if (failed) return 2;
    return stale ? 1 : 0;
}
