/*
 * Drives the drawing canvas through pointer presses, moves and releases in a small hand-built
 * scene, and checks how strokes become points, ink cost, preview lines and finally a weapon mesh.
 * A stroke gathers points while the pointer is down and joins the list of finished strokes on
 * release; OK then locks the canvas, and the next frame builds the weapon and keeps the drawing in
 * the preference store. The weapon and its change flag live in the global GameDate, which outlasts
 * a world and so is reset around each one. A later run is imitated by building a second world on
 * the same store, with a new builder added before its first frame.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/drawing/DrawingArea.h"
#include "game/drawing/DrawnWeaponStore.h"
#include "game/drawing/RopeSolver.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

using namespace engine;

// A canvas with the drawing area in its middle (600 x 600 px, pivot at its centre), a border
// marker on each side, a preview camera looking along +Z at the canvas plane and eight stroke
// templates; a never-started game manager and a UI manager whose tips are read from `cur_tip`.
class DrawingAreaTest : public ::testing::Test {
protected:
    // The store is opened and handed to DateManager before the world is built, so anything in the
    // world that asks for kept data finds this test's own store. The process id and test name keep
    // the folders of tests running side by side apart.
    void SetUp() override {
        // A store of the test's own: OK keeps the drawing in it.
        dir = std::filesystem::temp_directory_path() /
              ("stillcut-drawing-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, since a kept drawing
        // would change how the test starts.
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        DateManager::Instance().UseStore(&store);
        BuildWorld();
    }
    // The scene as a run starts it (a second call: the next run, on the same store).
    void BuildWorld() {
        // The old world goes first, so that its components are torn down before the GameDate they
        // share is reset, and the new world begins with neither a weapon nor a change flag.
        world.reset();
        GameDate::Reset();
        world = std::make_unique<World>();
        Entity* gmEntity = world->CreateEntity("GameManager");
        gm = gmEntity->AddComponent<GameManager>();
        gm->SetEnabled(false);
        ui = world->CreateEntity("UI")->AddComponent<UIManager>();
        gm->uiManager = ui;

        Entity* camEntity = world->CreateEntity("PreviewCamera");
        camEntity->transform.SetPosition(vec3(0, 0, -6));
        cam = camEntity->AddComponent<Camera>();

        Entity* canvas = world->CreateEntity("Canvas");
        canvas->AddComponent<Canvas>();
        Entity* areaEntity = world->CreateEntity("Area", canvas);
        RectTransform* rect = areaEntity->AddComponent<RectTransform>();
        rect->sizeDelta = {600, 600};
        areaEntity->AddComponent<Image>();
        // With anchorMin equal to anchorMax the marker is a 10 x 10 px box tied to one point of
        // the area: anchor (0.5, 1) is the middle of the top edge, 300 px above the centre of the
        // 600 px square.
        auto marker = [&](const char* name, vec2 anchor) {
            Entity* m = world->CreateEntity(name, areaEntity);
            RectTransform* r = m->AddComponent<RectTransform>();
            r->anchorMin = r->anchorMax = anchor;
            r->sizeDelta = {10, 10};
            return r;
        };
        Entity* gauge = world->CreateEntity("Ink", canvas);
        gauge->AddComponent<RectTransform>();
        Entity* label = world->CreateEntity("InkText", canvas);
        label->AddComponent<RectTransform>();

        // The fields below are filled in after the component is added but before any Frame,
        // because by the end of the first frame the area must already have picked a template from
        // the finished list.
        area = areaEntity->AddComponent<DrawingArea>();
        area->gm = gm;
        area->_areaRect = rect;
        area->_areaRectTop = marker("Top", {0.5f, 1});
        area->_areaRectBottom = marker("Bottom", {0.5f, 0});
        area->_areaRectLeft = marker("Left", {0, 0.5f});
        area->_areaRectRight = marker("Right", {1, 0.5f});
        area->inkPot = gauge->AddComponent<Image>();
        area->inkText = label->AddComponent<Text>();
        area->_drawPreviewCamera = cam;
        area->_drawPreview = world->CreateEntity("DrawPreview");
        // Each template has its own name and shade of red, so a later check can tell which one a
        // stroke used: Ink2 has red 0.2 and Ink5 has red 0.5.
        for (int i = 0; i < 8; ++i) {
            Entity* t = world->CreateEntity(std::string("Line").append(std::to_string(i)), area->_drawPreview.Get());
            LineRenderer* line = t->AddComponent<LineRenderer>();
            line->material = Asset<Material>(Material::Create(std::string("Ink").append(std::to_string(i)),
                                                              {0.1f * static_cast<float>(i), 0, 0, 1}));
            area->listLineColor.emplace_back(line);
        }
    }
    // The world is destroyed while the store is still open and in use. DateManager is a singleton
    // that outlives the fixture, so it must let go of the pointer before the store is closed and
    // destroyed.
    void TearDown() override {
        world.reset();
        GameDate::Reset();
        DateManager::Instance().UseStore(nullptr);
        store.Close();
        std::filesystem::remove_all(dir);
    }
    // What the next run reads from disk under the drawing's key.
    std::optional<std::string> KeptOnDisk() const {
        // A second store opened on the same folder sees just what was written to disk, not what
        // the test's store holds in memory. A failed open and an absent key both give nullopt.
        PreferenceStore fresh;
        if (!fresh.Open(dir.string()) || !fresh.HasKey(drawn_weapon::kKey)) return std::nullopt;
        return fresh.GetString(drawn_weapon::kKey);
    }
    void Frame() { world->Frame(1 / 30.f); }
    // The canvas pixel under which the canvas plane has this (x, y).
    vec2 At(float x, float y) const {
        // Depth -1 is where the area puts its points, 5 units in front of the camera at z = -6.
        // Projecting from there lets tests state moves in world units: DrawAt turns the pixel back
        // into the same x and y.
        const vec3 s = cam->WorldToScreenPoint(vec3(x, y, -1));
        return {s.x, s.y};
    }
    // These are the points of the stroke still being drawn, by reference; after the release, look
    // in _linePoints_forPiece instead.
    std::vector<vec3>& Points() { return area->_curLinePoints_forPiece; }
    // The builder belongs to the current world, so it has to be added again after each BuildWorld,
    // and before the Frame that is to build or bring back a weapon.
    RopeSolver* AddBuilder() {
        RopeSolver* s = world->CreateEntity("HomeMadeWeaponManager")->AddComponent<RopeSolver>();
        s->ringTemplate = Asset<Template>(std::string("Weapons/DrawnRing"));
        return s;
    }
    // A finished stroke from (x0, y) to (x1, y).
    void Stroke(float x0, float x1, float y = 0) {
        // The first DrawAt sets the starting point and the second fills the gap in steps. The
        // stroke may end short of x1, as a single move to 0.22 ends at 0.15 in the step test, so
        // tests compare with the recorded points rather than with x1.
        area->DrawOnMouseDown();
        area->DrawAt(At(x0, y));
        area->DrawAt(At(x1, y));
        area->DrawOnMouseUp();
    }
    std::string Tip() {
        // Taking the tip empties it and sets canTip again, so a second call returns an empty
        // string unless a new tip was raised in between.
        std::string tip = ui->cur_tip;
        ui->cur_tip.clear();
        ui->canTip = true;
        return tip;
    }

    std::filesystem::path dir;
    PreferenceStore store;
    std::unique_ptr<World> world;
    // These four point into the world and are not owned here. BuildWorld replaces them, so a
    // pointer or entity saved by a test before that call must not be used after it.
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    Camera* cam = nullptr;
    DrawingArea* area = nullptr;
};

// No template is chosen by the test: index 7, the last of the eight, is what the area picks for
// itself in its first frame.
TEST_F(DrawingAreaTest, StartsFullWithTheEighthTemplate) {
    Frame();
    EXPECT_FLOAT_EQ(area->ink, 50);
    EXPECT_EQ(area->inkText->text, "墨水值：100%");
    EXPECT_FLOAT_EQ(area->inkPot->FillAmount(), 1);
    EXPECT_EQ(area->_lineTemplate.Get(), area->listLineColor[7].Get());
    EXPECT_TRUE(area->canDraw);
}

TEST_F(DrawingAreaTest, StepRuleAddsPointsAndChargesInkByLength) {
    // The step is 0.05. A smaller gap to the pointer adds nothing, and a gap of 0.07 adds the
    // pointer's own position. For 0.22 the last point is repeated at no cost, then three steps
    // reach 0.15 and cost 0.15, leaving 49.85 ink. The same pointer position in the next frame
    // leaves a gap of 0.07, which is closed in one go for a total of 0.22.
    struct Case {
        const char* name;
        std::vector<float> moves;  // pointer x of each frame after the press at x = 0
        std::vector<float> xs;     // the stroke's points' x
        float cost;
    };
    const Case cases[] = {
        {"tap", {}, {0}, 0},
        {"0.04 adds nothing", {0.04f}, {0}, 0},
        {"0.07 adds the pointer", {0.07f}, {0, 0.07f}, 0.07f},
        {"0.22 adds the repeat and three steps", {0.22f}, {0, 0, 0.05f, 0.10f, 0.15f}, 0.15f},
        {"then the rest of the gap", {0.22f, 0.22f}, {0, 0, 0.05f, 0.10f, 0.15f, 0.22f}, 0.22f},
    };
    Frame();
    for (const Case& c : cases) {
        // Refills the ink and drops the previous case's stroke, so the count of one stroke and the
        // cost measured from 50 hold for each case by itself.
        area->ResetLine();
        area->DrawOnMouseDown();
        area->DrawAt(At(0, 0));
        for (float x : c.moves) area->DrawAt(At(x, 0));
        area->DrawOnMouseUp();
        ASSERT_EQ(area->_linePoints_forPiece.size(), 1u) << c.name;
        const auto& pts = area->_linePoints_forPiece[0];
        ASSERT_EQ(pts.size(), c.xs.size()) << c.name;
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(pts[i].x, c.xs[i], 1e-4f) << c.name << " point " << i;
            EXPECT_NEAR(pts[i].y, 0, 1e-4f) << c.name;
            EXPECT_FLOAT_EQ(pts[i].z, -1) << c.name;
        }
        EXPECT_NEAR(area->ink, 50 - c.cost, 1e-4f) << c.name;
        const LineRenderer* line = area->_lineRenderer_preview[0].Get();
        ASSERT_TRUE(line) << c.name;
        // Compared exactly, unlike the checks against the table: the preview line must hold the
        // very values of the stroke, not a recalculation of them.
        EXPECT_EQ(line->positions, pts) << c.name << ": the line shows the stroke's points";
    }
}

TEST_F(DrawingAreaTest, LeavingTheAreaPinsThatCoordinateToTheBorderMarker) {
    Frame();
    // The expected borders are worked out from the markers through the area's own conversion, so
    // the test does not depend on the camera's field of view or the screen size.
    const vec3 top = area->CanvasToDrawWorld(area->_areaRectTop->CanvasPosition());
    const vec3 bottom = area->CanvasToDrawWorld(area->_areaRectBottom->CanvasPosition());
    const vec3 left = area->CanvasToDrawWorld(area->_areaRectLeft->CanvasPosition());
    const vec3 right = area->CanvasToDrawWorld(area->_areaRectRight->CanvasPosition());
    const Rect r = area->_areaRect->CanvasRect();
    const vec2 mid = r.Center();
    struct Case {
        const char* name;
        vec2 pointer;
        bool pinX, pinY;
        float x, y;  // the pinned values
    };
    // An axis that is not pinned has 0 as a filler, which the checks below never read. Beyond a
    // corner both axes are pinned, so the point lands on the corner itself.
    const Case cases[] = {
        {"above", {mid.x + 40, r.Max().y + 80}, false, true, 0, top.y},
        {"below", {mid.x - 40, r.min.y - 80}, false, true, 0, bottom.y},
        {"left of", {r.min.x - 80, mid.y + 40}, true, false, left.x, 0},
        {"right of", {r.Max().x + 80, mid.y - 40}, true, false, right.x, 0},
        {"beyond a corner", {r.Max().x + 30, r.Max().y + 30}, true, true, right.x, top.y},
        {"inside", {mid.x + 100, mid.y + 100}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        area->ResetLine();
        area->DrawOnMouseDown();
        area->DrawAt(c.pointer);
        ASSERT_EQ(Points().size(), 1u) << c.name;
        // Where the pointer would land without a border. It is the expected value for an axis that
        // stays inside, which shows that pinning one coordinate leaves the other alone.
        const vec3 free = area->CanvasToDrawWorld(c.pointer);
        EXPECT_NEAR(Points()[0].x, c.pinX ? c.x : free.x, 1e-4f) << c.name;
        EXPECT_NEAR(Points()[0].y, c.pinY ? c.y : free.y, 1e-4f) << c.name;
        area->DrawOnMouseUp();
    }
    // Guards the cases above: if the markers collapsed onto one point or the axes were flipped,
    // the pinned values would still agree with themselves.
    EXPECT_GT(top.y, bottom.y);
    EXPECT_GT(right.x, left.x);
}

// 50 ink at 0.05 a step pays for 1000 steps. Each sweep is about one unit wide, so there are some
// fifty turns, and each adds a repeated point that costs nothing; hence the range of 1000 to 1100
// points.
TEST_F(DrawingAreaTest, FiftyInkLastsAboutAThousandStepsThenDrawingStops) {
    Frame();
    area->DrawOnMouseDown();
    area->DrawAt(At(-0.5f, 0));
    int frames = 0;
    // The pointer starts at -0.5 and frame 0 sends it to 0.5, so each frame jumps to the far side.
    // The limit of 1000 frames ends the loop if the ink never runs out.
    for (; area->ink > 0 && frames < 1000; ++frames) area->DrawAt(At(frames % 2 ? -0.5f : 0.5f, 0));
    EXPECT_FLOAT_EQ(area->ink, 0);
    EXPECT_EQ(area->inkText->text, "墨水值：0%");
    EXPECT_FLOAT_EQ(area->inkPot->FillAmount(), 0);
    const size_t drawn = Points().size();
    EXPECT_GE(drawn, 1000u);
    EXPECT_LE(drawn, 1100u);  // a repeated point at every turn, nothing more
    // This position is at least 0.3 away from the stroke, which lies on y = 0, so a point would be
    // due if there were ink.
    area->DrawAt(At(0.3f, 0.3f));
    EXPECT_EQ(Points().size(), drawn) << "no ink, no point";
    area->DrawOnMouseUp();
    EXPECT_EQ(area->_linePoints_forPiece.at(0).size(), drawn) << "the stroke keeps what it has";
    // A press without ink still opens a stroke; it gets no point.
    area->DrawOnMouseDown();
    area->DrawAt(At(0, 0));
    area->DrawOnMouseUp();
    ASSERT_EQ(area->_linePoints_forPiece.size(), 2u);
    EXPECT_TRUE(area->_linePoints_forPiece[1].empty());
}

// Three refusals: OK with nothing drawn, OK pressed twice, and a press on a locked canvas. The
// first leaves the canvas open for drawing; an accepted OK locks it at once, before the weapon is
// built.
TEST_F(DrawingAreaTest, RefusalsAreTips) {
    AddBuilder();
    Frame();
    area->Activate();
    EXPECT_EQ(Tip(), "请先画出武器！");
    EXPECT_TRUE(area->canDraw);
    Stroke(0, 0.3f);
    area->Activate();
    EXPECT_FALSE(area->canDraw);
    area->Activate();
    EXPECT_EQ(Tip(), "请重置画板！");
    area->DrawOnMouseDown();
    EXPECT_EQ(Tip(), "请先重置画板！");
    EXPECT_FALSE(area->_drawing);
    // The refused press must not open a stroke, so the only preview line is still that of the
    // first one.
    EXPECT_EQ(area->_lineRenderer_preview.size(), 1u);
}

TEST_F(DrawingAreaTest, OkBuildsOnePiecePerStrokeAtItsDepthAndEquipsIt) {
    AddBuilder();
    Frame();
    // Each stroke has its own y, which later shows which child of the weapon came from which
    // stroke.
    Stroke(0, 0.3f, 0);
    Stroke(0, 0.3f, 0.2f);
    Stroke(0, 0.3f, 0.4f);
    area->Activate();
    // OK only asks for the weapon; the Frame that follows makes it, so a test has to run a frame
    // before it reads GameDate.
    EXPECT_FALSE(GameDate::homeMadeWeapon.Get()) << "built at the end of the frame";
    Frame();
    Entity* weapon = GameDate::homeMadeWeapon.Get();
    ASSERT_TRUE(weapon);
    ASSERT_EQ(weapon->ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Mesh* mesh = weapon->Child(i)->GetComponent<MeshFilter>()->GetMesh();
        ASSERT_TRUE(mesh);
        // The start cap's centre is the stroke's first point, moved to depth -0.001 x index.
        const vec3 start = mesh->vertices[mesh->VertexCount() - 2];
        // Stroke 2, for example, must start at y = 0.4 and z = -0.002: the drawing depth of -1 is
        // gone, and the small offset keeps overlapping strokes from sharing one depth.
        EXPECT_NEAR(start.z, -0.001f * static_cast<float>(i), 1e-6f) << "stroke " << i;
        EXPECT_NEAR(start.y, 0.2f * static_cast<float>(i), 1e-4f) << "stroke " << i;
        EXPECT_GT(mesh->TriangleCount(), 0u);
    }
    EXPECT_TRUE(GameDate::homeMadeWeaponChange);
    EXPECT_EQ(Tip(), "制作完成！");
    // A new OK after a reset replaces the weapon whole.
    area->ResetLine();
    Stroke(0, 0.3f);
    area->Activate();
    Frame();
    ASSERT_TRUE(GameDate::homeMadeWeapon.Get());
    // The old pointer is only compared, not followed, since the weapon it named has been replaced.
    // One child shows that the three earlier strokes were not carried over.
    EXPECT_NE(GameDate::homeMadeWeapon.Get(), weapon);
    EXPECT_EQ(GameDate::homeMadeWeapon->ChildCount(), 1);
}

TEST_F(DrawingAreaTest, ClearWithoutStrokesKeepsTheWeaponClearWithStrokesDestroysIt) {
    AddBuilder();
    Frame();
    Stroke(0, 0.3f);
    area->Activate();
    Frame();
    area->ResetLine();  // what leaving the page does to an unlocked canvas... here after OK
    ASSERT_TRUE(GameDate::homeMadeWeapon.Get());
    area->ClearAll();
    EXPECT_TRUE(GameDate::homeMadeWeapon.Get()) << "no stroke: nothing happens";
    // This stroke is never turned into a weapon. Its presence alone makes the next ClearAll act,
    // and what that destroys is the weapon from the earlier drawing.
    Stroke(0, 0.3f);
    area->ClearAll();
    EXPECT_FALSE(GameDate::homeMadeWeapon.Get());
    EXPECT_TRUE(area->_lineRenderer_preview.empty());
    EXPECT_TRUE(area->_linePoints_forPiece.empty());
    EXPECT_FLOAT_EQ(area->ink, 50);
    EXPECT_TRUE(area->canDraw);
}

// ResetLine is where the values are checked. Zero and negative values are both refused, each bad
// field logs its own error, so two bad fields give two, and the defaults of 50 and 0.05 take their
// place.
TEST_F(DrawingAreaTest, TuningThatCannotWorkIsReportedAndReplaced) {
    struct Case {
        float inkMax, drawStep;
        int errors;
    };
    for (const Case& c : {Case{0, 0.05f, 1}, Case{-3, 0.05f, 1}, Case{50, 0, 1}, Case{50, -1, 1}, Case{0, 0, 2}}) {
        area->inkMax = c.inkMax;
        area->drawStep = c.drawStep;
        // Made anew for each case so that the count starts from zero.
        LogCapture cap;
        area->ResetLine();
        EXPECT_EQ(cap.Count(LogLevel::Error), c.errors) << c.inkMax << " " << c.drawStep;
        EXPECT_FLOAT_EQ(area->inkMax, 50);
        EXPECT_FLOAT_EQ(area->drawStep, 0.05f);
        EXPECT_EQ(area->inkText->text, "墨水值：100%");
    }
}

TEST_F(DrawingAreaTest, ChooseLineOutsideTheListIsIgnored) {
    Frame();
    // Picks something other than the starting template 7, so that the last check can tell a kept
    // choice from a fall back to the default.
    area->ChooseLine(2);
    EXPECT_EQ(area->_lineTemplate.Get(), area->listLineColor[2].Get());
    LogCapture cap;
    // Valid indexes are 0 to 7, so 8 is the first one past the end and -1 the first one below.
    // Each logs one error.
    area->ChooseLine(8);
    area->ChooseLine(-1);
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_EQ(area->_lineTemplate.Get(), area->listLineColor[2].Get());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using namespace engine;

TEST_F(DrawingAreaTest, OkKeepsTheDrawingForTheNextRunWhichHoldsItAndClearForgetsIt) {
    AddBuilder();
    Frame();
    area->ChooseLine(2);
    Stroke(0, 0.3f, 0);
    area->ChooseLine(5);
    Stroke(0.1f, 0.5f, 0.2f);
    // A copy, because the area that owns these points is destroyed when the next run is built.
    const auto drawn = area->_linePoints_forPiece;
    EXPECT_FALSE(KeptOnDisk()) << "nothing is kept before OK";
    area->Activate();
    Frame();
    ASSERT_TRUE(GameDate::homeMadeWeapon.Get());
    // On disk at once, in one save: nothing of it waits for a later one.
    EXPECT_FALSE(store.HasUnsavedChanges());
    const auto text = KeptOnDisk();
    ASSERT_TRUE(text);
    std::string why;
    const auto kept = drawn_weapon::Decode(*text, why);
    ASSERT_TRUE(kept) << why;
    ASSERT_EQ(kept->size(), 2u);
    // A stroke is kept with the name and colour of its ink, not its place in the list; red 0.5 is
    // that of template 5.
    EXPECT_EQ((*kept)[0].material, "Ink2");
    EXPECT_EQ((*kept)[1].material, "Ink5");
    EXPECT_NEAR((*kept)[1].color.r, 0.5f, 1e-6f);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ((*kept)[i].points.size(), drawn[i].size());
        for (size_t k = 0; k < drawn[i].size(); ++k)
            EXPECT_NEAR(glm::distance((*kept)[i].points[k], drawn[i][k]), 0, 1e-5f);
    }
    // Strokes that are read back must use up as much ink as they did when drawn, although no
    // pointer moves in the second run.
    const float inkLeft = area->ink;

    // The next run: a new builder finds the drawing and puts it in hand; the canvas, shown, has
    // it locked, as it was left.
    BuildWorld();
    AddBuilder();
    Frame();
    EXPECT_TRUE(area->canDraw) << "the page came up before the weapon was back";
    // The area came up in the first frame before the builder had restored the weapon, so it still
    // shows an empty, open canvas. Switching it off and on shows it again, and this time it takes
    // over the restored strokes and locks.
    area->GetEntity()->SetActive(false);  // the weapon panel opened
    area->GetEntity()->SetActive(true);
    Entity* weapon = GameDate::homeMadeWeapon.Get();
    ASSERT_TRUE(weapon);
    EXPECT_EQ(weapon->ChildCount(), 2);
    EXPECT_TRUE(GameDate::homeMadeWeaponChange);
    EXPECT_TRUE(Tip().empty()) << "bringing it back is no new making";
    EXPECT_FALSE(area->canDraw);
    ASSERT_EQ(area->_linePoints_forPiece.size(), 2u);
    EXPECT_EQ(area->_linePoints_forPiece[1].size(), drawn[1].size());
    EXPECT_EQ(area->_lineRenderer_preview[1]->material->name, "Ink5");
    EXPECT_NEAR(area->ink, inkLeft, 1e-3f);
    // The tubes have the strokes' colours.
    const MeshRenderer* tube = weapon->Child(1)->GetComponent<MeshRenderer>();
    ASSERT_TRUE(tube && tube->MaterialFor(0));
    EXPECT_EQ(tube->MaterialFor(0)->name, "Ink5");
    EXPECT_NEAR(tube->MaterialFor(0)->color.r, 0.5f, 1e-6f);

    // Clear throws it away, in this run and for the next.
    area->ClearAll();
    EXPECT_FALSE(GameDate::homeMadeWeapon.Get());
    // The flag has to fall together with the weapon, otherwise the hand would go on expecting a
    // drawn weapon that no longer exists.
    EXPECT_FALSE(GameDate::homeMadeWeaponChange) << "the hand goes back to the catalogue sword";
    EXPECT_FALSE(KeptOnDisk());
    BuildWorld();
    AddBuilder();
    Frame();
    // One frame was enough to bring a drawing back above; the second makes sure that nothing turns
    // up late.
    Frame();
    EXPECT_FALSE(GameDate::homeMadeWeapon.Get());
    EXPECT_FALSE(GameDate::homeMadeWeaponChange);
}

TEST_F(DrawingAreaTest, AKeptInkThePageNoLongerOffersKeepsItsColour) {
    // Written to the store before the world is rebuilt, so the builder finds it as if an earlier
    // run had left it. No template is called InkGone, and none is green, so the colour can only
    // come from the kept stroke.
    store.SetString(drawn_weapon::kKey,
                    drawn_weapon::Encode({{"InkGone", vec4(0, 1, 0, 1), {{0, 0, -1}, {0.3f, 0, -1}}}}));
    BuildWorld();
    AddBuilder();
    Frame();
    area->GetEntity()->SetActive(false);
    area->GetEntity()->SetActive(true);
    ASSERT_EQ(area->_lineRenderer_preview.size(), 1u);
    const Material* ink = area->_lineRenderer_preview[0]->material.Get();
    ASSERT_TRUE(ink);
    EXPECT_EQ(ink->name, "InkGone");
    EXPECT_EQ(ink->color, vec4(0, 1, 0, 1));
    const MeshRenderer* tube = GameDate::homeMadeWeapon->Child(0)->GetComponent<MeshRenderer>();
    ASSERT_TRUE(tube && tube->MaterialFor(0));
    EXPECT_EQ(tube->MaterialFor(0)->color, vec4(0, 1, 0, 1));
}

TEST_F(DrawingAreaTest, ADamagedKeptDrawingIsReportedAndTheRunStartsWithTheSword) {
    // The loop runs up to and including kMaxPoints, which gives one point more than the limit; the
    // comma is left out before the first.
    const std::string big = [] {
        std::string pts;
        for (size_t i = 0; i <= drawn_weapon::kMaxPoints; ++i) pts += (i ? ",[0,0,-1]" : "[0,0,-1]");
        return R"({"strokes":[{"material":"Ink","color":[1,1,1,1],"points":[)" + pts + "]}]}";
    }();
    // The last field is a fragment that Decode's reason must contain, not the whole message. The
    // number 1e300 is valid JSON and fits a double but not a float, so it falls under the same
    // reason as a point with text or too few numbers.
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"strokes\": [", "not JSON"},
        {"not an object", "[1, 2]", "no list of strokes"},
        {"no strokes", R"({"strokes": []})", "no list of strokes"},
        {"a stroke without points", R"({"strokes": [{"material": "Ink", "color": [1, 1, 1, 1]}]})", "list of points"},
        {"a short colour", R"({"strokes": [{"material": "Ink", "color": [1, 1], "points": []}]})", "colour"},
        {"a point of two numbers",
         R"({"strokes": [{"material": "Ink", "color": [1, 1, 1, 1], "points": [[0, 0]]}]})", "three finite"},
        {"a point that is text",
         R"({"strokes": [{"material": "Ink", "color": [1, 1, 1, 1], "points": [["a", 0, 0]]}]})", "three finite"},
        {"a number too large for a float",
         R"({"strokes": [{"material": "Ink", "color": [1, 1, 1, 1], "points": [[1e300, 0, 0]]}]})", "three finite"},
        {"too many points", big, "points"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(drawn_weapon::Decode(c.text, why)) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;

        store.SetString(drawn_weapon::kKey, c.text);
        // Capturing starts before the world is built and lasts over both frames, so the count of
        // one also shows that the damage is not reported again in the second frame.
        LogCapture cap;
        BuildWorld();
        AddBuilder();
        Frame();
        Frame();
        EXPECT_FALSE(GameDate::homeMadeWeapon.Get()) << c.what;
        EXPECT_FALSE(GameDate::homeMadeWeaponChange) << c.what;
        // The canvas stays open, so the player can draw a new weapon in place of the unreadable
        // one.
        EXPECT_TRUE(area->canDraw) << c.what;
        EXPECT_TRUE(cap.ContainsError("is damaged")) << c.what;
        EXPECT_EQ(cap.Count(LogLevel::Error), 1) << c.what;
    }
    // A good one still reads, with an empty stroke (a press with no ink left) kept as it was.
    std::string why;
    const auto good = drawn_weapon::Decode(
        R"({"strokes": [{"material": "Ink", "color": [1, 0, 0, 1], "points": [[0, 0, -1], [0.1, 0, -1]]},
                        {"material": "Ink", "color": [1, 0, 0, 1], "points": []}]})",
        why);
    ASSERT_TRUE(good) << why;
    // An empty list of points is valid, while a missing one is refused above. The empty stroke
    // keeps its place in the list.
    EXPECT_EQ((*good)[1].points.size(), 0u);
}

}  // namespace
}  // namespace game
