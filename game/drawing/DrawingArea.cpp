/*
 * Lets the player draw strokes with limited ink and turns them into the weapon in hand. A press
 * copies the chosen stroke template, Update feeds pointer positions to DrawAt, and the release
 * files the stroke in two parallel lists, one of preview lines and one of their points. The OK
 * button locks the canvas through canDraw and hands each stroke to the tube builder, then saves
 * the drawing. ShowKeptDrawing restores a saved drawing in the same locked state, and ResetLine is
 * what unlocks the canvas again.
 */
#include "game/drawing/DrawingArea.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/input/Pointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/drawing/DrawnWeaponStore.h"
#include "game/drawing/RopeSolver.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(DrawingArea);

namespace {
// The canvas plane of the preview world.
constexpr float kCanvasDepth = -1;
// The first stroke template; the page starts with it.
constexpr int kFirstLine = 7;
}  // namespace

// The wired reference wins over the current game. The result can be null, so callers check it.
GameState* DrawingArea::Gm() const {
    if (GameState* g = gm.Get()) return g;
    return GameDate::CurrentGame();
}

void DrawingArea::Fields(FieldVisitor& v) {
    v("gm", gm);
    v("_lineRenderer_preview", _lineRenderer_preview);
    v("_curLineRenderer_preview", _curLineRenderer_preview);
    v("_areaRect", _areaRect);
    v("_areaRectTop", _areaRectTop);
    v("_areaRectBottom", _areaRectBottom);
    v("_areaRectLeft", _areaRectLeft);
    v("_areaRectRight", _areaRectRight);
    v("inkPot", inkPot);
    v("inkText", inkText);
    v("_clearBtn", _clearBtn);
    v("_okBtn", _okBtn);
    v("_lineTemplate", _lineTemplate);
    v("_drawPreview", _drawPreview);
    v("_linePoints_forPiece", _linePoints_forPiece);
    v("_curLinePoints_forPiece", _curLinePoints_forPiece);
    v("_drawPreviewCamera", _drawPreviewCamera);
    v("_drawing", _drawing);
    v("ink", ink);
    v("inkMax", inkMax);
    v("drawStep", drawStep);
    v("listLineColor", listLineColor);
    v("canDraw", canDraw);
}

// ResetLine and DrawAt call this too, so a value changed after Start is corrected before it is
// used. The negated tests also catch NaN, which a plain "<= 0" would let through.
void DrawingArea::CheckTuning() {
    // Zero or negative values would divide by zero (the gauge) or never advance (the steps).
    if (!(inkMax > 0)) {
        Log::Error(GetEntity()->Path() + ": DrawingArea.inkMax must be above 0 (is " + std::to_string(inkMax) +
                   "); using " + std::to_string(static_cast<int>(kDefaultInkMax)));
        inkMax = kDefaultInkMax;
    }
    if (!(drawStep > 0)) {
        Log::Error(GetEntity()->Path() + ": DrawingArea.drawStep must be above 0 (is " + std::to_string(drawStep) +
                   "); using 0.05");
        drawStep = kDefaultDrawStep;
    }
}

void DrawingArea::Start() {
    CheckTuning();
    // The flag keeps a second Start from adding the listeners twice, which would run each button's
    // action twice per click.
    if (!bound_) {
        bound_ = true;
        Ref<DrawingArea> self(this);
        if (Button* clear = _clearBtn.Get())
            clear->onClick.AddListener([self] {
                if (DrawingArea* a = self.Get()) a->ClearAll();
            });
        if (Button* ok = _okBtn.Get())
            ok->onClick.AddListener([self] {
                if (DrawingArea* a = self.Get()) a->Activate();
            });
    }
    // ResetLine has to come before ShowKeptDrawing: it destroys the strokes, refills the ink and
    // unlocks the canvas, so running it later would undo the restored drawing.
    ResetLine();
    ChooseLine(kFirstLine);
    ShowKeptDrawing();
}

void DrawingArea::OnEnable() { ShowKeptDrawing(); }

void DrawingArea::ShowKeptDrawing() {
    // The canvas of a new scene (or of a new run) shows the drawing of the weapon in hand, locked
    // as after OK, so that the clear button can still throw it away.
    if (!GameDate::homeMadeWeaponChange || !GameDate::homeMadeWeapon.Get() || !_lineRenderer_preview.empty()) return;
    const auto kept = drawn_weapon::Kept(Progress().Store());
    if (!kept) return;
    World& world = GetWorld();
    float used = 0;
    for (const drawn_weapon::Stroke& stroke : *kept) {
        LineRenderer* tpl = nullptr;
        for (const Ref<LineRenderer>& option : listLineColor)
            if (LineRenderer* l = option.Get(); l && l->material.Get() && l->material.Get()->name == stroke.material)
                tpl = l;
        // Remembered before the fallback below replaces tpl, since only a stroke without a
        // matching template needs its own material.
        const bool sameInk = tpl != nullptr;
        if (!tpl) tpl = _lineTemplate.Get();
        Entity* copy = tpl ? world.Instantiate(tpl->GetEntity(), _drawPreview.Get()) : nullptr;
        LineRenderer* line = copy ? copy->GetComponent<LineRenderer>() : nullptr;
        if (!line) continue;
        copy->SetActive(true);
        // An ink the page no longer offers still shows in the colour it was drawn with.
        if (!sameInk) line->material = Asset<Material>(Material::Create(stroke.material, stroke.color));
        line->SetPositions(stroke.points);
        // Ink is paid by length, so the restored gauge is inkMax less the summed segments; points
        // at 0, 1 and 3 along a line use 3. A stroke of fewer than two points uses none.
        for (size_t i = 1; i < stroke.points.size(); ++i) used += glm::distance(stroke.points[i - 1], stroke.points[i]);
        _lineRenderer_preview.push_back(line);
        _linePoints_forPiece.push_back(stroke.points);
    }
    if (_lineRenderer_preview.empty()) return;
    Ink(inkMax - used);
    canDraw = false;
}

// Returns to a blank, unlocked canvas with the first template, without bringing the kept drawing
// back.
void DrawingArea::Init() {
    ResetLine();
    ChooseLine(kFirstLine);
}

// An index out of range or an empty slot is logged and leaves the former template selected.
void DrawingArea::ChooseLine(int value) {
    if (value < 0 || value >= static_cast<int>(listLineColor.size()) || !listLineColor[static_cast<size_t>(value)]) {
        Log::Error(GetEntity()->Path() + ": DrawingArea has no stroke template " + std::to_string(value) + " (" +
                   std::to_string(listLineColor.size()) + " in listLineColor)");
        return;
    }
    _lineTemplate = listLineColor[static_cast<size_t>(value)];
}

void DrawingArea::PopTip(const std::string& text) {
    GameState* g = Gm();
    if (GameUi* ui = g ? g->uiManager.Get() : nullptr) ui->PopTip(text);
}

// Stores the ink, never below zero, and refreshes the gauge and its label. With inkMax 10, a value
// of 2.5 gives a fill of 0.25 and the label 25%. Only the fill is capped at the top, not the
// stored ink.
void DrawingArea::Ink(float value) {
    ink = std::max(value, 0.f);
    const float fill = inkMax > 0 ? std::clamp(ink / inkMax, 0.f, 1.f) : 0.f;
    if (Image* pot = inkPot.Get()) pot->SetFillAmount(fill);
    if (Text* label = inkText.Get())
        label->text = "墨水值：" + std::to_string(static_cast<int>(fill * 100)) + "%";
}

// Opens a stroke but adds no point; the first DrawAt does that. After OK or a restored drawing,
// canDraw stays false and the press only shows a tip until the canvas is reset.
void DrawingArea::DrawOnMouseDown() {
    if (!canDraw) {
        PopTip("请先重置画板！");
        return;
    }
    LineRenderer* tpl = _lineTemplate.Get();
    if (!tpl) {
        Log::Error(GetEntity()->Path() + ": DrawingArea has no stroke template to draw with");
        return;
    }
    _drawing = true;
    Entity* copy = GetWorld().Instantiate(tpl->GetEntity(), _drawPreview.Get());
    LineRenderer* line = copy ? copy->GetComponent<LineRenderer>() : nullptr;
    if (copy) copy->SetActive(true);
    _curLineRenderer_preview = line;
    _curLinePoints_forPiece.clear();
    // Drops the points that came with the template, so the line begins where the finger does.
    if (line) line->SetPositionCount(0);
}

// Both lists grow together, because DrawWeapon pairs a line with its points by index. A release
// after a refused press files nothing.
void DrawingArea::DrawOnMouseUp() {
    if (_drawing) {
        _lineRenderer_preview.push_back(_curLineRenderer_preview);
        _linePoints_forPiece.push_back(_curLinePoints_forPiece);
    }
    _drawing = false;
}

void DrawingArea::OnPointerDown(const PointerEventData& e) {
    pointerId_ = e.pointerId;
    DrawOnMouseDown();
}

void DrawingArea::OnPointerUp(const PointerEventData&) { DrawOnMouseUp(); }

// Follows the camera ray through the canvas point to the drawing plane at z = -1. From origin (0,
// 0, -10) with direction (0.1, 0, 1), t is 9 and the result is (0.9, 0, -1). Without a camera the
// canvas coordinates are used as they are, and a ray nearly parallel to the plane falls back to
// its origin to avoid dividing by almost zero.
vec3 DrawingArea::CanvasToDrawWorld(vec2 canvasPoint) const {
    const Camera* cam = _drawPreviewCamera.Get();
    if (!cam) return {canvasPoint, kCanvasDepth};
    const CameraRay ray = cam->ScreenPointToRay(canvasPoint);
    if (std::abs(ray.direction.z) < 1e-6f) return {ray.origin.x, ray.origin.y, kCanvasDepth};
    const float t = (kCanvasDepth - ray.origin.z) / ray.direction.z;
    const vec3 p = ray.origin + ray.direction * t;
    return {p.x, p.y, kCanvasDepth};
}

void DrawingArea::Update() {
    // Once the ink is gone the stroke gets no more points, but it stays open until the release
    // files it.
    if (!_drawing || ink <= 0) return;
    DrawAt(Pointer::Position(pointerId_));
}

void DrawingArea::DrawAt(vec2 pointer) {
    if (!_drawing || ink <= 0) return;
    CheckTuning();
    const vec3 world = CanvasToDrawWorld(pointer);
    float x = world.x, y = world.y;
    if (const RectTransform* area = _areaRect.Get()) {
        // Outside the area the point is pinned to the border on that side; the other coordinate
        // still follows the finger.
        const vec2 local = area->CanvasToLocal(pointer);
        const vec2 size = area->Size();
        auto markerWorld = [&](const Ref<RectTransform>& marker) {
            return CanvasToDrawWorld(marker->CanvasPosition());
        };
        // Past a corner two of these tests hold, so both coordinates are pinned. A border without
        // a marker leaves its coordinate free.
        if (local.y >= size.y / 2 && _areaRectTop) y = markerWorld(_areaRectTop).y;
        if (local.y <= -size.y / 2 && _areaRectBottom) y = markerWorld(_areaRectBottom).y;
        if (local.x <= -size.x / 2 && _areaRectLeft) x = markerWorld(_areaRectLeft).x;
        if (local.x >= size.x / 2 && _areaRectRight) x = markerWorld(_areaRectRight).x;
    }
    const vec3 c(x, y, kCanvasDepth);
    LineRenderer* line = _curLineRenderer_preview.Get();
    auto append = [&](const vec3& q) {
        // Recorded even when there is no preview line, because the weapon is built from this list.
        _curLinePoints_forPiece.push_back(q);
        if (!line) return;
        line->SetPositionCount(line->PositionCount() + 1);
        line->SetPosition(line->PositionCount() - 1, q);
    };
    // The cost of the last point added, measured on the line as the player sees it.
    auto lastSegment = [&]() {
        const auto& pts = line ? line->positions : _curLinePoints_forPiece;
        const size_t n = pts.size();
        return n >= 2 ? glm::distance(pts[n - 1], pts[n - 2]) : 0.f;
    };
    // The first point has no predecessor, so it costs no ink.
    if (_curLinePoints_forPiece.empty()) {
        _curLinePoints_forPiece.push_back(c);
        if (line) line->SetPositions({c});
        return;
    }
    const vec3 p = _curLinePoints_forPiece.back();
    const float d = glm::distance(p, c);
    // Short moves are ignored, but the last point stays put, so slow movement adds up until it
    // exceeds one step.
    if (d <= drawStep) return;
    if (d < 2 * drawStep) {
        append(c);
        // Charged after the append, because lastSegment measures the two newest points.
        Ink(ink - lastSegment());
        return;
    }
    const vec3 u = (c - p) / d;
    // A long move is split into even steps. With drawStep 0.05 and d 0.22, n is 4 and the points
    // lie 0, 0.05, 0.10 and 0.15 from p. The first repeats p and costs nothing; the remaining 0.07
    // is left for the next call to measure.
    const int n = static_cast<int>(d / drawStep);
    for (int i = 0; i < n && _drawing; ++i) {
        append(p + u * drawStep * static_cast<float>(i));
        Ink(ink - lastSegment());
    }
}

void DrawingArea::ResetLine() {
    CheckTuning();
    Ink(inkMax);
    _linePoints_forPiece.clear();
    World& world = GetWorld();
    LineRenderer* current = _curLineRenderer_preview.Get();
    for (const Ref<LineRenderer>& ref : _lineRenderer_preview) {
        LineRenderer* line = ref.Get();
        if (!line) continue;
        // After a release the current reference still points at the last filed stroke; clearing it
        // here prevents a second Destroy below.
        if (line == current) current = nullptr;
        line->SetPositionCount(0);
        world.Destroy(line->GetEntity());
    }
    _lineRenderer_preview.clear();
    // A stroke still being drawn is dropped with the rest rather than left on the canvas.
    if (current && _drawing) world.Destroy(current->GetEntity());
    _curLinePoints_forPiece.clear();
    canDraw = true;
    _drawing = false;
}

// With no strokes on the canvas this does nothing, and a drawn weapon stays in hand. Otherwise the
// weapon reference, the flag and the stored drawing are all cleared before UpdateSkinAndWeapon
// runs, so that it finds no drawn weapon.
void DrawingArea::ClearAll() {
    if (_lineRenderer_preview.empty()) return;
    ResetLine();
    if (Entity* weapon = GameDate::homeMadeWeapon.Get()) {
        GetWorld().Destroy(weapon);
        GameDate::homeMadeWeapon.Reset();
        // With the drawn weapon gone the hand goes back to the selected catalogue sword, in this
        // run and the next.
        GameDate::homeMadeWeaponChange = false;
        drawn_weapon::Forget(Progress().Store());
        if (GameState* g = Gm()) g->UpdateSkinAndWeapon();
    }
}

void DrawingArea::Activate() {
    if (!canDraw) {
        PopTip("请重置画板！");
        return;
    }
    if (_lineRenderer_preview.empty()) {
        PopTip("请先画出武器！");
        return;
    }
    if (Entity* weapon = GameDate::homeMadeWeapon.Get()) {
        GetWorld().Destroy(weapon);
        GameDate::homeMadeWeapon.Reset();
    }
    // Locked before the coroutine starts, so a second press of OK during its wait gets the tip
    // instead of building twice.
    canDraw = false;
    StartCoroutine(DrawWeapon());
}

// Builds one tube per filed stroke after the frame ends, then switches the hand to the drawn
// weapon and saves the strokes.
Routine DrawingArea::DrawWeapon() {
    co_await WaitForEndOfFrame{};
    std::vector<drawn_weapon::Stroke> kept;
    for (size_t i = 0; i < _linePoints_forPiece.size(); ++i) {
        std::shared_ptr<Material> ma;
        if (i < _lineRenderer_preview.size())
            if (LineRenderer* line = _lineRenderer_preview[i].Get()) {
                ma = line->material.Shared();
                // A template without a material still gives its tube the stroke's colour.
                if (!ma) ma = Material::Create("DrawnStroke", line->startColor.ToVec4());
            }
        // The points are saved as drawn, before FinalizeDraw converts them, so ShowKeptDrawing can
        // put them straight back on the canvas. The material name finds the template again, and
        // the colour serves when none matches.
        kept.push_back({ma ? ma->name : std::string(), ma ? ma->color : vec4(1), _linePoints_forPiece[i]});
        FinalizeDraw(_linePoints_forPiece[i], ma, static_cast<int>(i));
    }
    GameDate::homeMadeWeaponChange = true;
    if (GameState* g = Gm()) g->UpdateSkinAndWeapon();
    // The player's own work outlives the program.
    if (GameDate::homeMadeWeapon.Get()) drawn_weapon::Keep(Progress().Store(), kept);
    PopTip("制作完成！");
}

// Converts one stroke to weapon space and passes it to the registered builder. Without a builder
// the stroke is logged and skipped, and DrawWeapon carries on with the next.
void DrawingArea::FinalizeDraw(std::vector<vec3> _curLlinePoints_forPiece, std::shared_ptr<Material> ma, int index) {
    std::vector<vec3> list = drawn_weapon::ToWeaponSpace(_curLlinePoints_forPiece, index);
    RopeSolver* builder = GameDate::homeMadeWeaponManager.Get();
    if (!builder) {
        Log::Error(GetEntity()->Path() + ": no tube builder registered; stroke " + std::to_string(index) +
                   " not built");
        return;
    }
    builder->Init(list, std::move(ma));
}

}  // namespace game
