// The areas the game asks the channel's views to fill never lie over a button: the real game
// scene is loaded, each screen opened as the game opens it (home, play, win, lose) on every
// channel, and every advert slot the desktop overlay shows is checked against every button a
// player could tap at that moment, and against the joystick's reach during play.

#include <sstream>

#include "engine/ui/Joystick.h"
#include "engine/platform/AdOverlaySystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "tests/game/HudFixture.h"

namespace game::test {
namespace {

using namespace engine;

std::string Show(const Rect& r) {
    std::ostringstream s;
    s << "[" << r.min.x << ", " << r.min.y << " .. " << r.min.x + r.size.x << ", " << r.min.y + r.size.y << "]";
    return s.str();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.min.x + b.size.x && b.min.x < a.min.x + a.size.x && a.min.y < b.min.y + b.size.y &&
           b.min.y < a.min.y + a.size.y;
}

class AdPlacementTest : public HudFixture {
protected:
    // The real game scene at level index `level` on `channel`, every advert ready.
    void LoadGame(const char* channel, int level) {
        world.reset();
        world = std::make_unique<World>();
        // A new run: nothing the last case left on screen or in the registries.
        for (const char* placement : {"load_msg", "mini_video", "banner"}) sdk.CloseAd(placement);
        GameDate::Reset();
        GlobalDate::Reset();
        GlobalDate::channel = channel;
        Progress(level, level + 1);
        world->SetSceneList({"Scenes/Startup", "Scenes/Game"});
        ASSERT_TRUE(world->LoadSceneNow(1));
        Frames(1);
        gm = GameDate::gm.Get();
        ASSERT_TRUE(gm);
        ui = gm->uiManager.Get();
        player = gm->currentPlayer.Get();
        ASSERT_TRUE(ui && player);
    }

    // Advert slots on screen now: the banner and the native views (a full-screen video is meant
    // to cover everything, and closes before the game goes on).
    std::vector<std::pair<std::string, Rect>> AdSlots() const {
        std::vector<std::pair<std::string, Rect>> out;
        Entity* root = world->Find(AdOverlaySystem::kRootName);
        if (!root) return out;
        for (const auto& child : root->Children())
            if (child->ActiveSelf() && child->Name() != "Screen")
                out.emplace_back(child->Path(), RectTransform::LayoutOf(*child).CanvasRect());
        return out;
    }

    // Every button or toggle a tap could reach now, but a screen's full-size cover (the lose
    // screen's dark backdrop restarts too; any slot lies over it by design).
    std::vector<std::pair<std::string, Rect>> Buttons() const {
        std::vector<std::pair<std::string, Rect>> out;
        for (Selectable* s : world->FindObjectsOfType<Selectable>()) {
            Entity* e = s->GetEntity();
            if (!s->IsInteractable() || !e->ActiveInHierarchy() || e->Path().starts_with(AdOverlaySystem::kRootName))
                continue;
            const Rect r = RectTransform::LayoutOf(*e).CanvasRect();
            if (!(r.size.x > 0) || !(r.size.y > 0)) continue;
            if (r.size.x >= 720 && r.size.y >= 1280) continue;
            out.emplace_back(e->Path(), r);
        }
        return out;
    }

    void ExpectClear(const std::string& screen, int minSlots) {
        SCOPED_TRACE(screen);
        const auto slots = AdSlots();
        EXPECT_GE(static_cast<int>(slots.size()), minSlots) << "the screen opens its adverts";
        for (const auto& [slot, sr] : slots)
            for (const auto& [button, br] : Buttons())
                EXPECT_FALSE(Overlap(sr, br)) << slot << " " << Show(sr) << " covers " << button << " " << Show(br);
    }
};

TEST_F(AdPlacementTest, NoAdvertCoversAButtonOnAnyScreenOrChannel) {
    struct Case {
        const char* channel;
        int level;
    };
    // Index 5 offers the win screen's video; index 1 only the plain claim.
    const Case cases[] = {{"vivo", 5}, {"oppo", 5}, {"huawei", 5}, {"TapTap", 5}, {"ad4399", 5}, {"vivo", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " at index " << c.level);
        // Home panel, after the banner's delay: the banner and the home push view.
        LoadGame(c.channel, c.level);
        Frames(100);
        ASSERT_TRUE(ui->beginPanel->ActiveInHierarchy());
        ExpectClear("home", 1);

        // Play: the banner stays, the joystick's ring and knob never reach into its strip.
        Input::SetJoystickOverride(vec2(0, 1));
        Frames(5);
        Input::SetJoystickOverride(std::nullopt);
        ExpectClear("play", 0);
        for (Joystick* j : world->FindObjectsOfType<Joystick>()) {
            const Rect area = RectTransform::LayoutOf(*j->GetEntity()).CanvasRect();
            float reach = j->handleRange;
            if (RectTransform* h = j->handle.Get()) reach += h->Size().y / 2;
            if (RectTransform* b = j->background.Get()) reach = std::max(reach, b->Size().y / 2);
            for (const auto& [slot, sr] : AdSlots())
                EXPECT_GE(area.min.y - reach, sr.min.y + sr.size.y)
                    << "a thumb at the bottom of the joystick's area " << Show(area) << " reaches into " << slot;
        }

        // Win, once its claims are offered and the native advert is up.
        player->Win();
        Frames(150);
        ExpectClear("win", 1);

        // Lose, after the skip offer and with the restart group up.
        LoadGame(c.channel, c.level);
        Frames(5);
        player->Die();
        Frames(120);
        ASSERT_TRUE(ui->restartLoseObj->ActiveInHierarchy());
        ExpectClear("lose", 1);
    }
}

}  // namespace
}  // namespace game::test
