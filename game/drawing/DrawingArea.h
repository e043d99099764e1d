#pragma once
// The finger-drawing canvas of the weapon panel. Strokes live in the preview camera's world at
// depth -1; each costs ink in proportion to its length. OK turns every stroke into a tube (one
// piece of the drawn weapon each) and equips the character with it; clear wipes the strokes,
// refills the ink and throws the drawn weapon away.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

namespace engine {
class Button;
class Camera;
class Image;
class LineRenderer;
class Material;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class GameState;

class DrawingArea : public engine::Component, public engine::IPointerHandler {
    STILLCUT_COMPONENT(DrawingArea)
public:
    static constexpr float kDefaultInkMax = 50;
    static constexpr float kDefaultDrawStep = 0.05f;

    engine::Ref<GameState> gm;
    std::vector<engine::Ref<engine::LineRenderer>> _lineRenderer_preview;  // finished strokes
    engine::Ref<engine::LineRenderer> _curLineRenderer_preview;
    engine::Ref<engine::RectTransform> _areaRect;
    engine::Ref<engine::RectTransform> _areaRectTop, _areaRectBottom, _areaRectLeft, _areaRectRight;
    engine::Ref<engine::Image> inkPot;
    engine::Ref<engine::Text> inkText;
    engine::Ref<engine::Button> _clearBtn, _okBtn;
    engine::Ref<engine::LineRenderer> _lineTemplate;
    engine::Ref<engine::Entity> _drawPreview;  // parent of the stroke lines
    std::vector<std::vector<engine::vec3>> _linePoints_forPiece;  // parallel to _lineRenderer_preview
    std::vector<engine::vec3> _curLinePoints_forPiece;
    engine::Ref<engine::Camera> _drawPreviewCamera;
    bool _drawing = false;
    float ink = 1;
    float inkMax = kDefaultInkMax;
    float drawStep = kDefaultDrawStep;
    std::vector<engine::Ref<engine::LineRenderer>> listLineColor;
    bool canDraw = true;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    // Each time the page is shown: the drawing of the weapon in hand, when the canvas is empty.
    void OnEnable() override;
    void Update() override;

    void Init();
    // Picks the template of the next stroke; an index outside the list is reported and ignored.
    void ChooseLine(int value);
    void DrawOnMouseDown();
    void DrawOnMouseUp();
    float Ink() const { return ink; }
    void Ink(float value);
    void ResetLine();
    void ClearAll();
    void Activate();
    engine::Routine DrawWeapon();
    void FinalizeDraw(std::vector<engine::vec3> _curLlinePoints_forPiece, std::shared_ptr<engine::Material> ma,
                      int index);

    // One frame of drawing at canvas point `pointer` (what Update does with the pressing
    // pointer's position).
    void DrawAt(engine::vec2 pointer);
    // A canvas point on the canvas plane (z = -1) of the preview camera's world.
    engine::vec3 CanvasToDrawWorld(engine::vec2 canvasPoint) const;

    // Pointer events on the area's own element.
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;

private:
    // The wired game manager, else the registered one (a canvas loaded without its scene).
    GameState* Gm() const;
    void PopTip(const std::string& text);
    void CheckTuning();
    void ShowKeptDrawing();
    int pointerId_ = 0;
    bool bound_ = false;
};

}  // namespace game
