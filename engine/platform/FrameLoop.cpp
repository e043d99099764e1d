#include "engine/platform/FrameLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <utility>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
namespace {
std::function<bool()> g_step;
std::function<int()> g_finish;

void BrowserFrame() {
    if (g_step()) return;
    emscripten_cancel_main_loop();
    const int code = g_finish();
    g_step = nullptr;
    g_finish = nullptr;
    emscripten_force_exit(code);
}
}  // namespace

int RunFrameLoop(std::function<bool()> step, std::function<int()> finish) {
    g_step = std::move(step);
    g_finish = std::move(finish);
    // 0 frames a second: the browser's own animation frame; the step paces the game itself.
    emscripten_set_main_loop(BrowserFrame, 0, 1);
    return 0;  // not reached: the call above does not return
}

void SavedFilesChanged() {
    // index.html's copy to IndexedDB (absent when the page could not mount it).
    EM_ASM({
        if (Module.keepSaves) Module.keepSaves();
    });
}
#else
int RunFrameLoop(std::function<bool()> step, std::function<int()> finish) {
    while (step()) {
    }
    return finish();
}

void SavedFilesChanged() {}
#endif

}  // namespace engine
