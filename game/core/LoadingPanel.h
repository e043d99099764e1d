#pragma once
// A self-contained loader of the game scene with its own progress text: it starts the load at
// once, fills a bar over five seconds and lets the scene in when the bar is full. Unlike the
// start-up loader it leaves the progress record alone.

#include <memory>

#include "engine/core/Component.h"

namespace engine {
class Image;
class Text;
struct AsyncOperation;
}  // namespace engine

namespace game {

class LoadingPanel : public engine::Component {
    STILLCUT_COMPONENT(LoadingPanel)
public:
    engine::Ref<engine::Image> sliderBar;
    engine::Ref<engine::Text> loadingText;
    int sceneIDToLoad = 1;
    int curProgressValue = 0;
    // The load in progress, or none. Not a field: an engine operation.
    std::shared_ptr<engine::AsyncOperation> async_AsyncMessage;
    bool loadingScence = false;

    static constexpr int kGameScene = 1;
    static constexpr float kDisplaySeconds = 5;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Routine LoadYourAsyncScene();

    // "正在加载中......(" + the whole percentage of `fill` within 0..100 + "%)".
    static std::string ProgressText(float fill);
};

}  // namespace game
