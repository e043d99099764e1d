#pragma once
// A picture on the canvas: a sprite, or a plain rectangle of its colour when it has none.
// A filled image shows only part of itself (gauges, progress bars): its fill amount always stays
// within [0, 1], whatever game code or a template asks for.

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
    STILLCUT_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Filled };
    // Horizontal and Vertical fill from the fillOrigin edge (0: left/bottom, 1: right/top);
    // Radial360 sweeps from fillOrigin (0 bottom, 1 right, 2 top, 3 left).
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Asset<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void Fields(FieldVisitor& v) override;
    void Awake() override;

    float FillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; not-a-number counts as 0.
    void SetFillAmount(float amount);
    static float ClampFill(float amount);

    // The image takes its sprite's size (anchors collapse to a point); nothing without a sprite.
    void SetNativeSize();

private:
    float fillAmount_ = 1;
};

template <>
struct EnumNames<Image::Type> {
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names{"Simple", "Sliced", "Filled"};
        return names;
    }
};
template <>
struct EnumNames<Image::FillMethod> {
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names{"Horizontal", "Vertical", "Radial360"};
        return names;
    }
};

}  // namespace engine
