// The fields through which the scene below reaches the canvas and the ad services above it: typed
// by classes of the scene's own layer, they still read in templates and loader errors as the
// classes they point to, and take nothing else.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/level/ExchageCodePlayer.h"
#include "game/player/PlayerController.h"
#include "game/services/AdsManager.h"
#include "game/services/VivoCenterController.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

using namespace engine;

std::optional<Field> FieldOf(Component& c, const char* name) {
    const std::vector<Field> fields = ListFields(c);
    const Field* f = FindField(fields, name);
    return f ? std::optional<Field>(*f) : std::nullopt;
}

TEST(UiSeamTest, FieldsPointingUpTheLayersKeepTheirTypeNamesAndTakeOnlyThatClass) {
    World world{false};
    Entity* canvas = world.CreateEntity("Canvas");
    auto* ui = canvas->AddComponent<UIManager>();
    Entity* pacingHolder = world.CreateEntity("AdsManager");
    auto* pacing = pacingHolder->AddComponent<AdsManager>();
    Entity* scene = world.CreateEntity("GameManager");
    auto* gm = scene->AddComponent<GameManager>();
    auto* player = world.CreateEntity("Player")->AddComponent<PlayerController>();
    auto* waiting = world.CreateEntity("Waiting")->AddComponent<ExchageCodePlayer>();
    auto* vivo = world.CreateEntity("Vivo")->AddComponent<VivoCenterController>();

    struct Case {
        Component* holder;
        const char* field;
        const char* typeName;  // what the loader's "has no ..." line names
        Component* target;
    };
    const Case cases[] = {
        {gm, "uiManager", "UIManager", ui},
        {gm, "adsManager", "AdsManager", pacing},
        {player, "uIManager", "UIManager", ui},
        {waiting, "uiManager", "UIManager", ui},
        {vivo, "um", "UIManager", ui},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder->TypeName()) + "." + c.field);
        const std::optional<Field> f = FieldOf(*c.holder, c.field);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->type->kind, FieldKind::ComponentRef);
        EXPECT_EQ(f->type->typeName, c.typeName);
        EXPECT_TRUE(f->type->accepts(c.target));
        // Another component on another entity is not the canvas nor the ad pacing.
        EXPECT_FALSE(f->type->accepts(gm == c.holder ? static_cast<Component*>(player) : gm));
        f->type->setRef(f->ptr, c.target);
        EXPECT_EQ(f->type->getRef(f->ptr), c.target->Id());
    }
    EXPECT_EQ(gm->uiManager.Get(), ui);
    EXPECT_EQ(gm->adsManager.Get(), pacing);
    EXPECT_EQ(player->uIManager.Get(), ui);
}

TEST(UiSeamTest, TheCanvasOfAGameManagerIsItsUIManagerOrNothing) {
    World world{false};
    auto* gm = world.CreateEntity("GameManager")->AddComponent<GameManager>();
    EXPECT_EQ(UIManager::Of(nullptr), nullptr);
    EXPECT_EQ(UIManager::Of(gm), nullptr) << "no canvas set";
    Entity* canvas = world.CreateEntity("Canvas");
    auto* ui = canvas->AddComponent<UIManager>();
    gm->uiManager = ui;
    EXPECT_EQ(UIManager::Of(gm), ui);
    world.DestroyImmediate(canvas);
    EXPECT_EQ(UIManager::Of(gm), nullptr) << "a destroyed canvas reads as none";
}

}  // namespace
}  // namespace game
