#pragma once
// The analytics service: one initialisation, then progression events (a level started, completed
// or failed, by name). Store builds send them to their analytics back end; the desktop build
// writes them to a file (DesktopAnalyticsSdk).

#include <string_view>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    // Called once per level load by the game; only the first call of a process does anything.
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view name) = 0;
};

}  // namespace engine
