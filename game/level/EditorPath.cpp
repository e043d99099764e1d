/*
 * Keeps a path's waypoints as a list and can draw them as a line. RebuildFromChildren fills the
 * list from the hierarchy. Start creates the guide line when guides or debug mode are on, and
 * LateUpdate then redraws it from path_objs.
 */
#include "game/level/EditorPath.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/effects/LineRenderer.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(EditorPath);

namespace {
// Lists a child before its own children: A with children A1 and A2, followed by B, gives A, A1,
// A2, B. The starting entity is left out.
void Collect(const Entity& e, std::vector<Ref<Entity>>& out) {
    for (const auto& child : e.Children()) {
        out.emplace_back(child.get());
        Collect(*child, out);
    }
}
}  // namespace

void EditorPath::Fields(FieldVisitor& v) {
    v("rayColor", rayColor);
    v("path_objs", path_objs);
    v("theArray", theArray);
}

void EditorPath::RebuildFromChildren() {
    theArray.clear();
    Collect(*GetEntity(), theArray);
    path_objs = theArray;
}

void EditorPath::Start() {
    if (!drawGuides && !GameDate::isDebug) return;
    Entity* e = Entity::Create("Guide", GetEntity());
    // Not a waypoint: the guide goes after the saved list was read, and is never in `path_objs`.
    auto* line = e->AddComponent<LineRenderer>();
    line->SetWidth(0.08f);
    line->SetColor(rayColor);
    // Without a guide this stays empty, and LateUpdate returns at once.
    guide_ = line;
    LateUpdate();
}

// Positions are read afresh each time, so the line follows moving waypoints. A waypoint that is
// gone is skipped and its neighbours are joined directly.
void EditorPath::LateUpdate() {
    LineRenderer* line = guide_.Get();
    if (!line) return;
    std::vector<vec3> points;
    for (const Ref<Entity>& w : path_objs)
        if (Entity* p = w.Get()) points.push_back(p->transform.Position() + vec3(0, 0.05f, 0));
    line->SetPositions(std::move(points));
}

}  // namespace game
