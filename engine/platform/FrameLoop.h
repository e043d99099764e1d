#pragma once
// Drives the run loop: the same frame step, called in a loop on the desktop and from the
// browser's animation frame in the web build (which has no blocking loop to give).

#include <functional>

namespace engine {

// Calls step until it returns false, then finish once; returns what finish returned. In the web
// build this never returns: the browser calls step once per animation frame, and the page's
// program ends with finish's code. The caller's stack does not survive the return to the page
// (emcc's exception wrappers put the stack pointer back), so what step and finish read must live
// elsewhere: App keeps it in the frame of its suspended set-up coroutine.
int RunFrameLoop(std::function<bool()> step, std::function<int()> finish);

// Called after a save reached the data folder. The page's data folder lives in memory and is
// copied to the browser's IndexedDB only when asked: this asks at once, so a save made just
// before the page is reloaded or closed is kept. On the desktop the file is on disk already.
void SavedFilesChanged();

}  // namespace engine
