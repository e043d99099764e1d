// The fields through which a layer below reaches one above it (the actors the game manager, the
// scene the canvas and the ad services): typed by classes of the lower layer, they still read in
// templates and loader errors as the classes they point to, and take nothing else.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/drawing/DrawingArea.h"
#include "game/effects/ActiveParticuleOnDestroy.h"
#include "game/enemies/EnnemyController.h"
#include "game/level/ExchageCodePlayer.h"
#include "game/level/Hostage.h"
#include "game/player/PlayerController.h"
#include "game/services/AdsManager.h"
#include "game/stage/GameDate.h"
#include "game/services/VivoCenterController.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

using namespace engine;

// Looks a reflected field up by name. The match is copied out because the list it was found in is
// local to this function; an unknown name gives nullopt.
std::optional<Field> FieldOf(Component& c, const char* name) {
    const std::vector<Field> fields = ListFields(c);
    const Field* f = FindField(fields, name);
    return f ? std::optional<Field>(*f) : std::nullopt;
}

// Every check goes through the field descriptor first: the type name it reports, what it accepts,
// and a reference written and read back by id. Only after the loop are some of the same fields
// read as plain members.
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
    auto* enemy = world.CreateEntity("Enemy")->AddComponent<EnnemyController>();
    auto* hostage = world.CreateEntity("Hostage")->AddComponent<Hostage>();
    auto* particles = world.CreateEntity("Fx")->AddComponent<ActiveParticuleOnDestroy>();
    auto* drawing = world.CreateEntity("Drawing")->AddComponent<DrawingArea>();

    struct Case {
        Component* holder;
        const char* field;
        const char* typeName;  // what the loader's "has no ..." line names
        Component* target;
    };
    // One row per reference field, each paired with the one object in this world that it should
    // accept.
    const Case cases[] = {
        {gm, "uiManager", "UIManager", ui},
        {gm, "adsManager", "AdsManager", pacing},
        {player, "uIManager", "UIManager", ui},
        {waiting, "uiManager", "UIManager", ui},
        {vivo, "um", "UIManager", ui},
        {player, "gm", "GameManager", gm},
        {enemy, "gm", "GameManager", gm},
        {hostage, "gm", "GameManager", gm},
        {particles, "gm", "GameManager", gm},
        {drawing, "gm", "GameManager", gm},
        {waiting, "gameManager", "GameManager", gm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder->TypeName()) + "." + c.field);
        const std::optional<Field> f = FieldOf(*c.holder, c.field);
        // The ASSERTs stop the test here, since the lines below dereference f and then call the
        // reference functions of its type.
        ASSERT_TRUE(f);
        ASSERT_EQ(f->type->kind, FieldKind::ComponentRef);
        EXPECT_EQ(f->type->typeName, c.typeName);
        EXPECT_TRUE(f->type->accepts(c.target));
        // Another component on another entity is not the canvas, the ad pacing nor the game.
        const bool gmTaken = c.holder == gm || c.target == gm;
        // The wrong component offered is gm, unless gm is already the row's holder or target; then
        // it is player. So vivo's "um" is offered gm, while gm's "uiManager" and enemy's "gm" are
        // offered player. The cast gives both branches of the conditional a common type.
        EXPECT_FALSE(f->type->accepts(gmTaken ? static_cast<Component*>(player) : gm));
        f->type->setRef(f->ptr, c.target);
        EXPECT_EQ(f->type->getRef(f->ptr), c.target->Id());
    }
    // These members were never assigned directly, so a match shows that setRef in the loop wrote
    // to the real member and not to a copy.
    EXPECT_EQ(gm->uiManager.Get(), ui);
    EXPECT_EQ(gm->adsManager.Get(), pacing);
    EXPECT_EQ(player->uIManager.Get(), ui);
    EXPECT_EQ(player->gm.Get(), gm);
    EXPECT_EQ(enemy->gm.Get(), gm);
}

TEST(UiSeamTest, TheActorsCurrentGameIsTheRegisteredGameManagerWhileItLives) {
    World world{false};
    Entity* scene = world.CreateEntity("GameManager");
    auto* gm = scene->AddComponent<GameManager>();
    // GameDate::gm is static and outlives this world, so its earlier value is kept and put back at
    // the end for whatever test runs next.
    const Ref<GameManager> kept = GameDate::gm;
    GameDate::gm = gm;
    GameState* seen = GameDate::CurrentGame();
    // CurrentGame returns the GameState base, so gm is converted to that base before the addresses
    // are compared.
    EXPECT_EQ(seen, static_cast<GameState*>(gm));
    // The actors read the same object the game manager writes.
    ASSERT_NE(seen, nullptr);
    seen->gameStart = true;
    EXPECT_TRUE(gm->gameStart);
    GameDate::gm = nullptr;
    EXPECT_EQ(GameDate::CurrentGame(), nullptr) << "nothing registered";
    // Registered again so that the null expected below can come only from the destruction, not
    // from the clearing just tested.
    GameDate::gm = gm;
    // Destroying the entity takes its component along, so gm dangles from here on and must not be
    // dereferenced. GameDate::gm is left as it was, and CurrentGame has to notice by itself.
    world.DestroyImmediate(scene);
    EXPECT_EQ(GameDate::CurrentGame(), nullptr) << "a destroyed game manager reads as none";
    GameDate::gm = kept;
}

// Walks one game manager through each state in turn: no manager at all, no canvas set, a live
// canvas, a destroyed one.
TEST(UiSeamTest, TheCanvasOfAGameManagerIsItsUIManagerOrNothing) {
    World world{false};
    auto* gm = world.CreateEntity("GameManager")->AddComponent<GameManager>();
    EXPECT_EQ(UIManager::Of(nullptr), nullptr);
    EXPECT_EQ(UIManager::Of(gm), nullptr) << "no canvas set";
    Entity* canvas = world.CreateEntity("Canvas");
    auto* ui = canvas->AddComponent<UIManager>();
    gm->uiManager = ui;
    EXPECT_EQ(UIManager::Of(gm), ui);
    // Only the canvas goes; gm lives on with its uiManager field never reset, so the null has to
    // come from the reference itself.
    world.DestroyImmediate(canvas);
    EXPECT_EQ(UIManager::Of(gm), nullptr) << "a destroyed canvas reads as none";
}

}  // namespace
}  // namespace game
