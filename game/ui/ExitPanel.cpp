/*
 * Binds the panel's two buttons by child name at creation: one asks the world to quit, the other
 * hides the panel.
 */
#include "game/ui/ExitPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ExitPanel);

void ExitPanel::Awake() {
    // Its buttons, when the panel has them under these names.
    Ref<ExitPanel> self(this);
    // The name must match exactly; without the child or its Button component this action is simply
    // left unbound.
    if (Entity* sure = GetEntity()->Find("BtnSure"))
        if (Button* b = sure->GetComponent<Button>())
            b->onClick.AddListener([self] {
                if (self) self->SureClick();
            });
    if (Entity* cancel = GetEntity()->Find("BtnCancle"))
        if (Button* b = cancel->GetComponent<Button>())
            b->onClick.AddListener([self] {
                if (self) self->CancleClick();
            });
}

void ExitPanel::SureClick() {
    Log::Info("quit from the exit panel");
    GetWorld().RequestQuit();
}

// Hidden and not destroyed, so the listeners from Awake still work when the panel is shown again.
void ExitPanel::CancleClick() { GetEntity()->SetActive(false); }

}  // namespace game
