#pragma once
// A path: an ordered list of waypoints (entities below the path) that path followers go round.
// Its guide lines (the waypoints joined in order) are drawn in debug runs and in runs that take
// screenshots, so a path level can be checked by eye.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Types.h"

namespace engine {
class LineRenderer;
}

namespace game {

class EditorPath : public engine::Component {
    STILLCUT_COMPONENT(EditorPath)
public:
    engine::Color rayColor{1, 0, 0, 1};
    std::vector<engine::Ref<engine::Entity>> path_objs;
    std::vector<engine::Ref<engine::Entity>> theArray;

    // Set by a tool that shows guide lines while laying out a level; players (screenshot runs
    // included) never see them, debug runs do.
    static inline bool drawGuides = false;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // `path_objs` from the path's descendants in hierarchy order, the path itself excluded (what
    // the level editor does when it draws the path).
    void RebuildFromChildren();

private:
    engine::Ref<engine::LineRenderer> guide_;
};

}  // namespace game
