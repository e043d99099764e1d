/*
 * Hides the bridge whenever the component is enabled; ShowQiao then brings up the bridge and the
 * ring and starts the waving animation, skipping references that are empty.
 */
#include "game/level/ExchageCodeArea.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ExchageCodeArea);

void ExchageCodeArea::Fields(FieldVisitor& v) {
    v("qiao", qiao);
    v("quan", quan);
    v("gril", gril);
}

void ExchageCodeArea::OnEnable() {
    if (qiao) qiao->SetActive(false);
}

void ExchageCodeArea::ShowQiao() {
    if (qiao) qiao->SetActive(true);
    if (quan) quan->SetActive(true);
    if (gril) gril->Play("Waving");
}

}  // namespace game
