#pragma once
// Resumable routines are C++20 coroutines owned by a component:
//
//   Routine Blink() { co_await WaitForSeconds(0.5f); ... }
//   StartCoroutine(Blink());
//
// Starting one runs its first step at once. Each wait names its clock: scaled seconds (frozen at
// time scale 0), real seconds, the next frame, the end of the frame, a condition, or another
// routine. A routine stops when its owner is destroyed or its entity deactivated.

#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"

namespace engine {

enum class WaitKind { None, Seconds, Realtime, NextFrame, EndOfFrame, Condition, Child, Routine };

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(Handle) noexcept {}
        void await_resume() noexcept {}
    };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;
        std::function<bool()> condition;
        uint64_t awaited = 0;  // WaitKind::Routine
        Handle child;          // owned while this routine awaits it
        Handle parent;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type() {
            if (child) child.destroy();
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // `co_await OtherRoutine()` starts it at once and resumes this routine when it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready();
        void await_suspend(Handle parent);
        void await_resume() {}
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

private:
    Handle handle_;
};

struct WaitForSeconds {  // scaled time
    // Written out so `WaitForSeconds(2)` also builds where aggregates take no parentheses (clang).
    WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() {}
};

struct WaitForSecondsRealtime {
    WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() {}
};

struct NextFrame {
    bool await_ready() { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() {}
};

struct WaitForEndOfFrame {
    bool await_ready() { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() {}
};

// Resumes in the first frame (routine phase) where the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() { return condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() {}
};

// Resumes once a routine started elsewhere has ended (or been stopped).
struct WaitForRoutine {
    RoutineHandle routine;
    bool await_ready();
    void await_suspend(Routine::Handle h);
    void await_resume() {}
};

struct Time;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(ObjectId owner, Routine routine, const Time& time);
    void Stop(RoutineHandle handle);
    void StopAll(ObjectId owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    // Resumes every routine whose wait is over (all but end-of-frame waits).
    void ResumeFrame(const Time& time);
    void ResumeEndOfFrame(const Time& time);

private:
    struct Entry {
        uint64_t id;
        ObjectId owner;
        Routine::Handle top;
        bool running = false;
        bool stopRequested = false;
        bool finished = false;
    };
    // Runs the routine from its innermost awaited child until something waits again or it ends.
    void Drive(Entry& entry);
    void Resume(bool endOfFrame, const Time& time);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    // How many entries each owner has in entries_: StopAll for an owner without routines (nearly
    // every component of a destroyed entity) returns at once instead of scanning them all.
    std::unordered_map<uint64_t, int> entriesByOwner_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
