/*
 * Fills a loading bar by the clock while the game scene loads behind it. Start records the store
 * channel name and launches one coroutine, which holds the scene back, redraws the bar and its
 * label once a frame and releases the scene when the bar is full. The bar measures elapsed time,
 * not the real progress of the load.
 */
#include "game/core/LoadingPanel.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(LoadingPanel);

void LoadingPanel::Fields(FieldVisitor& v) {
    v("sliderBar", sliderBar);
    v("loadingText", loadingText);
    v("sceneIDToLoad", sceneIDToLoad);
    v("curProgressValue", curProgressValue);
    v("loadingScence", loadingScence);
}

std::string LoadingPanel::ProgressText(float fill) {
    const int percent = std::clamp(static_cast<int>(fill * 100), 0, 100);
    return "正在加载中......(" + std::to_string(percent) + "%)";
}

void LoadingPanel::Start() {
    ChannelSdk* sdk = Services::Channel();
    GlobalDate::channel = sdk ? sdk->ChannelName() : std::string();
    Log::Info("渠道：" + GlobalDate::channel);
    StartCoroutine(LoadYourAsyncScene());
}

Routine LoadingPanel::LoadYourAsyncScene() {
    if (Image* bar = sliderBar.Get()) bar->SetFillAmount(0.05f);
    if (Text* label = loadingText.Get()) label->text = "正在加载中......(5%)";
    // The panel only ever leads to the game scene.
    async_AsyncMessage = GetWorld().LoadSceneAsync(kGameScene);
    // Set before the first wait, so a quick load cannot switch scenes while the bar is still
    // filling.
    async_AsyncMessage->allowSceneActivation = false;
    co_await WaitForSecondsRealtime(0.5f);
    float elapsed = 0;
    for (;;) {
        // Continues from the 5% already on show: after 2.5 s v is 0.05 + 0.95 * 0.5 = 0.525, shown
        // as 52%.
        const float v = math::Lerp(0.05f, 1, elapsed / kDisplaySeconds);
        if (Image* bar = sliderBar.Get()) bar->SetFillAmount(v);
        if (Text* label = loadingText.Get()) label->text = ProgressText(v);
        elapsed += GetWorld().time.deltaTime;
        // Passed after about 4.95 s. The label is then written out, because ProgressText cuts
        // fractions and could still give 99%.
        if (v > 0.99f) {
            async_AsyncMessage->allowSceneActivation = true;
            if (Text* label = loadingText.Get()) label->text = "正在加载中......(100%)";
            co_return;
        }
        co_await NextFrame{};
    }
}

}  // namespace game
