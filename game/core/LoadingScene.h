#pragma once
// The start-up scene's loader: loads the progress record, learns the store channel, sets up the
// crash reporter, shows a five-second bar and then loads the game scene in the background,
// opening it once the load is complete and a counter has climbed to 100 at one step a frame.

#include <memory>

#include "engine/core/Component.h"

namespace engine {
class Image;
class Text;
struct AsyncOperation;
}  // namespace engine

namespace game {

class LoadingScene : public engine::Component {
    STILLCUT_COMPONENT(LoadingScene)
public:
    engine::Ref<engine::Image> sliderBar;
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Entity> logo;
    // The pending load of the game scene, or none. Not a field: an engine operation.
    std::shared_ptr<engine::AsyncOperation> async_AsyncMessage;
    int realProgress = 0;      // 0..89 while loading, 100 when ready
    int realProgressPlus = 0;  // follows realProgress by at most 1 a frame

    static constexpr int kGameScene = 1;
    static constexpr float kDisplaySeconds = 5;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    engine::Routine LoadYourAsyncScene();
    void OpenScene();

    // The percentage a bar fill shows: its whole part times 100, within 0..100, then "%".
    static std::string PercentText(float fill);
};

}  // namespace game
