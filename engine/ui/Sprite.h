#pragma once
// A picture that images show, referenced by name ("UI/Coin"). A sprite is either an image file
// or a generated shape in a plain colour; the renderer draws either. Names resolve, in order:
//   1. an entry of the catalogue assets/Sprites.json: {"UI/Coin": {"size": [64, 64],
//      "color": "#FFD700", "shape": "circle"}, "UI/Logo": {"image": "UI/logo.png"}, ...}
//   2. an image file assets/<name>.png (its size read from the file)
//   3. a built-in shape "shape:rect", "shape:roundedRect", "shape:circle", "shape:triangle"
//      (white, 100x100).

#include <memory>
#include <string>

#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/core/Types.h"

namespace engine {

enum class SpriteShape { Rect, RoundedRect, Circle, Triangle };

template <>
struct EnumNames<SpriteShape> {
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names{"rect", "roundedRect", "circle", "triangle"};
        return names;
    }
};

struct Sprite {
    std::string name;
    vec2 size{100, 100};  // native size in reference pixels
    Color color;           // tint of the picture (multiplied with the image's colour)
    SpriteShape shape = SpriteShape::Rect;  // drawn when there is no image file
    std::string imageFile;  // absolute path of a PNG, or empty
    vec4 border{0};         // left, bottom, right, top: edges kept unstretched (sliced images)

    bool HasImage() const { return !imageFile.empty(); }

    // A sprite made at run time, held by an Asset<Sprite> without a path.
    static std::shared_ptr<Sprite> Create(std::string name, vec2 size, Color color = {},
                                          SpriteShape shape = SpriteShape::Rect);
    // Through the resource cache; nullptr (with an error line) for an unknown name.
    static std::shared_ptr<Sprite> Load(const std::string& name);
    // Whether a name would resolve (catalogue entry, image file or built-in shape), without
    // loading it or writing any line: for pictures that content may or may not provide yet.
    static bool Exists(const std::string& name);
    // Width and height from a PNG file's header; false when it is not a readable PNG.
    static bool ReadPngSize(const std::string& file, vec2& size);
};

template <>
struct AssetTraits<Sprite> {
    static constexpr const char* kKind = "Sprite";
};

}  // namespace engine
