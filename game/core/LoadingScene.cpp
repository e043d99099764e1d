/*
 * Sets up the start-up services, then leads the player into the game scene. Start launches the
 * coroutine, which first plays a timed bar and only then begins the load and publishes it in
 * async_AsyncMessage. Until that pointer is set Update stays idle; afterwards it turns the load's
 * progress into a counter and calls OpenScene when the counter is full.
 */
#include "game/core/LoadingScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progress/DateManager.h"
#include "game/rules/ChannelPolicy.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(LoadingScene);

void LoadingScene::Fields(FieldVisitor& v) {
    v("sliderBar", sliderBar);
    v("loadingText", loadingText);
    v("logo", logo);
    v("realProgress", realProgress);
    v("realProgressPlus", realProgressPlus);
}

std::string LoadingScene::PercentText(float fill) {
    const int percent = std::clamp(static_cast<int>(fill * 100), 0, 100);
    return std::to_string(percent) + "%";
}

void LoadingScene::Start() {
    Progress().LoadDate();
    ChannelSdk* sdk = Services::Channel();
    Log::Info("项目ID：" + (sdk ? sdk->ProjectId() : std::string()));
    // Stored before the logo is decided, because ChannelPolicy is looked up by this name; without
    // an SDK the name is empty.
    GlobalDate::channel = sdk ? sdk->ChannelName() : std::string();
    if (Entity* l = logo.Get())
        l->SetActive(ChannelPolicy::Of(GlobalDate::channel).showsLogo);
    Log::Info("渠道：" + GlobalDate::channel);
    if (CrashReporter* crash = Services::Crash()) {
        crash->SetDebug(true);
        const BuildSettings* build = Services::Build();
        crash->Initialize(build ? build->crashReporterId : std::string());
        crash->EnableExceptionHandler();
    }
    StartCoroutine(LoadYourAsyncScene());
}

Routine LoadingScene::LoadYourAsyncScene() {
    if (Image* bar = sliderBar.Get()) bar->SetFillAmount(0);
    if (Text* label = loadingText.Get()) label->text = "0%";
    co_await WaitForSecondsRealtime(0.5f);
    float elapsed = 0;
    while (elapsed < kDisplaySeconds) {
        const float v = math::Lerp(0, 1, elapsed / kDisplaySeconds);
        if (Image* bar = sliderBar.Get()) bar->SetFillAmount(v);
        if (Text* label = loadingText.Get()) label->text = PercentText(v);
        elapsed += GetWorld().time.deltaTime;
        co_await NextFrame{};
    }
    // The load starts whatever the bar shows last: a long final frame can leave it well short of
    // full, and the player must still reach the game.
    auto op = GetWorld().LoadSceneAsync(kGameScene);
    // Held back before the operation is published, so Update never sees a load that could open by
    // itself.
    op->allowSceneActivation = false;
    async_AsyncMessage = std::move(op);
}

// With no load pending realProgress is 0 and the method returns early. A load at 0.5 gives 50, and
// realProgressPlus climbs towards it by one a frame, so even an instant load needs 100 frames to
// open.
void LoadingScene::Update() {
    if (!async_AsyncMessage)
        realProgress = 0;
    else if (async_AsyncMessage->progress < 0.9f)
        realProgress = static_cast<int>(async_AsyncMessage->progress * 100);
    else
        realProgress = 100;  // a held-back load is complete at 0.9
    if (realProgress == 0) return;
    if (realProgressPlus < realProgress) ++realProgressPlus;
    if (realProgressPlus >= 100) OpenScene();
}

void LoadingScene::OpenScene() {
    if (realProgress < 100) {
        Log::Error("没读取完成就打开了场景");
        return;
    }
    // Taking the operation out of the member makes the next Update set realProgress to 0 and
    // return, so the scene opens once although realProgressPlus stays at 100.
    auto op = std::exchange(async_AsyncMessage, nullptr);
    if (op) op->allowSceneActivation = true;
}

}  // namespace game
