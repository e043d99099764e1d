// The areas the game asks the channel's views to fill never lie over a button: the real game
// scene is loaded on every channel and every screen and panel opened as the game opens it (the
// guide's two steps, home, skin shop, weapon panel, settings, the code entry, the exit panel,
// play, the code a waiting character hands out, win, lose). On each, every advert slot the
// desktop overlay shows is checked against every button a tap could reach at that moment, and
// against the joystick's reach during play.

#include <functional>
#include <optional>
#include <sstream>

#include "engine/input/Keys.h"
#include "engine/platform/AdOverlaySystem.h"
#include "engine/platform/BuildSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "game/ui/GuidePanel.h"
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
    void LoadGame(const std::string& channel, int level) {
        world.reset();
        world = std::make_unique<World>();
        // A new run: nothing the last case left on screen or in the registries.
        for (const char* placement : {"load_msg", "mini_video", "banner"}) sdk.CloseAd(placement);
        sdk.Close();
        // Interstitials stay on screen until closed, as a player meets them.
        sdk.SetVideoMode(DesktopChannelSdk::VideoMode::Overlay);
        GameDate::Reset();
        GlobalDate::Reset();
        GlobalDate::channel = channel;
        Progress(level, level + 1);
        // The guide starts afresh on every load: its two steps are screens of their own.
        DateManager::Instance().Store().SetInt(GuidePanel::kGuideKey, 0);
        world->SetSceneList({"Scenes/Startup", "Scenes/Game"});
        ASSERT_TRUE(world->LoadSceneNow(1));
        Frames(1);
        gm = GameDate::gm.Get();
        ASSERT_TRUE(gm);
        ui = UIManager::Of(gm);
        player = gm->currentPlayer.Get();
        ASSERT_TRUE(ui && player);
    }

    Entity* Canvas(const std::string& path) const {
        Entity* e = ui->GetEntity()->Find(path);
        EXPECT_TRUE(e) << "no Canvas/" << path;
        return e;
    }
    // A player's tap on the button: it must reach it, as a finger's would.
    void Tap(Entity* button) {
        ASSERT_TRUE(button);
        UISystem* uis = world->GetSystem<UISystem>();
        ASSERT_TRUE(uis);
        ASSERT_EQ(uis->WhyNotTappable(*button), "") << button->Path();
        ASSERT_TRUE(uis->Click(*button));
    }
    void Tap(const std::string& canvasPath) { Tap(Canvas(canvasPath)); }

    // Advert slots on screen now: the banner and the native views (a full-screen video or
    // interstitial is meant to cover everything, and closes before the game goes on).
    std::vector<std::pair<std::string, Rect>> AdSlots() const {
        std::vector<std::pair<std::string, Rect>> out;
        Entity* root = world->Find(AdOverlaySystem::kRootName);
        if (!root) return out;
        for (const auto& child : root->Children())
            if (child->ActiveSelf() && child->Name() != "Screen")
                out.emplace_back(child->Path(), RectTransform::LayoutOf(*child).CanvasRect());
        return out;
    }

    // Every button, toggle or field a tap would reach now were no advert shown: what lies under
    // an open panel's backdrop is out of reach anyway, what lies under an advert must not be.
    std::vector<std::pair<std::string, Rect>> Buttons() const {
        std::vector<std::pair<std::string, Rect>> out;
        UISystem* uis = world->GetSystem<UISystem>();
        if (!uis) return out;
        Entity* overlay = world->Find(AdOverlaySystem::kRootName);
        if (overlay) overlay->SetActive(false);
        for (Selectable* s : world->FindObjectsOfType<Selectable>()) {
            Entity* e = s->GetEntity();
            if (!e->ActiveInHierarchy() || !uis->WhyNotTappable(*e).empty()) continue;
            const Rect r = RectTransform::LayoutOf(*e).CanvasRect();
            // A screen's full-size cover (the lose screen's dark backdrop restarts too): any slot
            // lies over it by design, and the buttons on it are checked one by one.
            if (r.size.x >= 720 && r.size.y >= 1280) continue;
            out.emplace_back(e->Path(), r);
        }
        if (overlay) overlay->SetActive(true);
        return out;
    }

    void ExpectClear(const std::string& screen, int minSlots) {
        SCOPED_TRACE(screen);
        const auto slots = AdSlots();
        const auto buttons = Buttons();
        EXPECT_GE(static_cast<int>(slots.size()), minSlots) << "the screen opens its adverts";
        EXPECT_EQ(buttons.empty(), screen == "play")
            << "the screen offers something to tap (play: the joystick only)";
        for (const auto& [slot, sr] : slots)
            for (const auto& [button, br] : buttons)
                EXPECT_FALSE(Overlap(sr, br)) << slot << " " << Show(sr) << " covers " << button << " " << Show(br);
    }

    // During play a thumb at the bottom of the joystick's area never reaches into an advert.
    void ExpectJoystickClear() {
        for (Joystick* j : world->FindObjectsOfType<Joystick>()) {
            const Rect area = RectTransform::LayoutOf(*j->GetEntity()).CanvasRect();
            float reach = j->handleRange;
            if (RectTransform* h = j->handle.Get()) reach += h->Size().y / 2;
            if (RectTransform* b = j->background.Get()) reach = std::max(reach, b->Size().y / 2);
            for (const auto& [slot, sr] : AdSlots())
                EXPECT_GE(area.min.y - reach, sr.min.y + sr.size.y)
                    << "a thumb at the bottom of the joystick's area " << Show(area) << " reaches into " << slot;
        }
    }

    void Drag() {
        Input::SetJoystickOverride(vec2(0, 1));
        Frames(5);
        Input::SetJoystickOverride(std::nullopt);
    }
};

// One screen: how the game gets there from the one before, the fewest adverts it shows, and how
// the player leaves it again (nothing: the next screen follows from where this one is).
struct Screen {
    const char* name;
    std::function<void()> open;
    int minSlots;
    std::function<void()> leave;
    // Whether the cross-promotion view shows (panels over the home panel hide it), where it
    // matters.
    std::optional<bool> pushView = std::nullopt;
};

TEST_F(AdPlacementTest, NoAdvertCoversAButtonOnAnyScreenOrChannel) {
    std::vector<std::string> channels{"vivo", "oppo", "huawei", "huaweisd", "TapTap", "ad4399"};
    // The channel a desktop build reports when nobody names one.
    const std::string desktop =
        BuildSettings::Load(std::string(STILLCUT_ASSETS_DIR) + "/BuildSettings.json").defaultChannel;
    if (std::find(channels.begin(), channels.end(), desktop) == channels.end()) channels.push_back(desktop);
    std::string channel;

    // Index 5 offers the win screen's video, index 1 only the plain claim; both open on the
    // home panel with the guide, after the banner's delay.
    auto home = [&](int level) {
        return [&, level] {
            LoadGame(channel, level);
            Frames(100);
            ASSERT_TRUE(ui->beginPanel->ActiveInHierarchy());
        };
    };
    auto guideButton = [&](GUIDE_STATE step) {
        Entity* hint = step == GUIDE_STATE::NONE ? ui->guidePanel->guid0.Get() : ui->guidePanel->guid1.Get();
        return hint ? hint->Find("BtnOk") : nullptr;
    };
    auto none = [] {};
    const std::vector<std::vector<Screen>> runs = {
        {
            {"guide, first step", home(5), 1, [&] { Tap(guideButton(GUIDE_STATE::NONE)); }, false},
            {"guide, second step", [&] { Frames(2); }, 1, [&] { Tap(guideButton(GUIDE_STATE::ONE)); }, false},
            {"home", [&] { Frames(2); }, 1, none, true},
            {"skin shop",
             [&] {
                 Tap("BeginPanel/BtnSkin");
                 Frames(10);
             },
             1, [&] { Tap("ShopPanel/BtnClose"); }, false},
            {"settings",
             [&] {
                 Frames(2);
                 Tap("BeginPanel/BtnSet");
                 Frames(15);
             },
             1, none, false},
            {"exchange-code entry",
             [&] {
                 Tap("PanelSet/Box/BtnExchage");
                 Frames(5);
             },
             1,
             [&] {
                 Tap("ExchagePanel/BtnClose");
                 Frames(2);
                 Tap("PanelSet/BtnClose");
                 Frames(15);
             },
             false},
            {"exit panel",
             [&] {
                 Input::PressKey(keys::kEscape);
                 Frames(3);
             },
             0,
             [&] {
                 // The interstitial asked for with the panel goes with a second back key, which
                 // leaves the panel beneath as it was.
                 ASSERT_EQ(sdk.Overlay().kind, AdOverlayKind::Interstitial);
                 Input::PressKey(keys::kEscape);
                 Frames(2);
                 ASSERT_EQ(sdk.Overlay().kind, AdOverlayKind::None);
                 ASSERT_TRUE(ui->exitObj->ActiveSelf());
                 Tap(ui->exitObj->Find("BtnContinue"));
             },
             false},
            {"home again", [&] { Frames(5); }, 1, none, true},
            // Last: on huawei the banner, once closed for the panel, stays closed for the run.
            {"weapon panel",
             [&] {
                 Tap(ui->btnWeapon.Get());
                 Frames(10);
             },
             0, [&] { Tap("DrawingPanel/BtnClose"); }, false},
        },
        {
            {"play",
             [&] {
                 home(5)();
                 Drag();
             },
             0, [&] { ExpectJoystickClear(); }, false},
            {"win with the video",
             [&] {
                 player->Win();
                 Frames(150);
             },
             1, none},
        },
        {
            {"win, plain claim only",
             [&] {
                 home(1)();
                 Drag();
                 player->Win();
                 Frames(150);
             },
             1, none},
        },
        {
            {"exchange code handed out",
             [&] {
                 home(5)();
                 Drag();
                 ASSERT_TRUE(ui->OpenExchageCodePanel());
                 Frames(5);
             },
             1, none},
        },
        {
            {"lose",
             [&] {
                 home(5)();
                 Drag();
                 player->Die();
                 Frames(120);
                 ASSERT_TRUE(ui->restartLoseObj->ActiveInHierarchy());
             },
             1, none},
        },
    };
    for (const std::string& name : channels) {
        SCOPED_TRACE("channel " + name);
        channel = name;
        for (const auto& run : runs) {
            for (const Screen& screen : run) {
                SCOPED_TRACE(screen.name);
                screen.open();
                if (HasFatalFailure()) return;
                ExpectClear(screen.name, screen.minSlots);
                if (screen.pushView) {
                    EXPECT_EQ(world->Find("AdOverlay/Native_mini_video") != nullptr, *screen.pushView)
                        << "the cross-promotion view";
                }
                screen.leave();
                if (HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace game::test
