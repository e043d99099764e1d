/*
 * Steps coroutines that pause at waits and belong to an owner object. Each wait writes its kind
 * and its deadline, condition or target into the promise of the routine it suspends, and the
 * scheduler's passes read it there. An entry holds the outermost routine; awaited children hang
 * below it through the promises, and the innermost one is tested and resumed. Ended entries stay
 * listed, marked finished, until no routine is being stepped, so that references held by outer
 * calls stay valid.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Waits measured in seconds resume on the first frame whose clock reaches the deadline; the slack
// absorbs the rounding of summed frame lengths (15 frames of 1/30 s are 0.5 s, not a hair less).
constexpr double kClockSlack = 1e-6;

// The generation fills the upper 32 bits: generation 2, index 5 gives 2 * 2^32 + 5, and the same
// index under another generation counts as another owner.
uint64_t OwnerKey(ObjectId id) { return (uint64_t{id.generation} << 32) | id.index; }

void SetWait(Routine::Handle h, WaitKind kind, double until) {
    h.promise().wait = kind;
    h.promise().until = until;
}
}  // namespace

// The rethrow recovers the exception's type for the log. Nothing leaves the coroutine: it counts
// as done, so a parent awaiting it resumes as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

// Runs the child up to its first wait. True means the parent goes on without suspending, because
// the routine was empty or the child has already finished; the awaiter's destructor then frees a
// finished child.
bool Routine::ChildAwaiter::await_ready() {
    if (!child) return true;
    child.resume();
    return child.done();
}

void Routine::ChildAwaiter::await_suspend(Handle parent) {
    child.promise().parent = parent;
    // Ownership passes from the awaiter to the parent's promise. The awaiter's handle must be
    // emptied, since both destructors destroy what they hold.
    parent.promise().child = std::exchange(child, {});
    parent.promise().wait = WaitKind::Child;
}

void WaitForSeconds::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::Seconds, Time::Get().time + seconds - kClockSlack);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::Realtime, Time::Get().unscaledTime + seconds - kClockSlack);
}

void NextFrame::await_suspend(Routine::Handle h) {
    // A wait begun in frame 10 stores 11, so no later pass of frame 10 can satisfy it.
    SetWait(h, WaitKind::NextFrame, static_cast<double>(Time::Get().frameCount + 1));
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) { SetWait(h, WaitKind::EndOfFrame, 0); }

void WaitUntil::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::Condition, 0);
    h.promise().condition = std::move(condition);
}

bool WaitForRoutine::await_ready() { return !World::Current().Routines().IsRunning(routine); }

void WaitForRoutine::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::Routine, 0);
    h.promise().awaited = routine.id;
}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(ObjectId owner, Routine routine, const Time&) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto entry = std::make_unique<Entry>(Entry{nextId_++, owner, h});
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    // Counted before the first step, because that step may call StopAll for this same owner.
    ++entriesByOwner_[OwnerKey(owner)];
    Drive(e);
    return {e.id};
}

void RoutineScheduler::Drive(Entry& e) {
    e.running = true;
    ++depth_;
    Routine::Handle leaf = e.top;
    while (leaf.promise().child) leaf = leaf.promise().child;
    leaf.promise().wait = WaitKind::None;
    leaf.resume();
    // A finished child hands control back to its parent within the same frame.
    while (!e.stopRequested) {
        leaf = e.top;
        while (leaf.promise().child) leaf = leaf.promise().child;
        if (!leaf.done()) break;
        if (leaf == e.top) {
            e.finished = true;
            break;
        }
        Routine::Handle parent = leaf.promise().parent;
        // Unlinked before the destroy, or the parent's promise would later destroy the same frame
        // again.
        parent.promise().child = {};
        leaf.destroy();
        parent.promise().wait = WaitKind::None;
        parent.resume();
    }
    --depth_;
    e.running = false;
    // The coroutine is suspended by now, which destroying it requires. Destroying the outermost
    // one also frees any children still linked, through the promise destructors.
    if (e.finished || e.stopRequested) {
        e.finished = true;
        if (e.top) e.top.destroy();
        e.top = {};
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : entries_) {
        if (e->id != handle.id || e->finished) continue;
        if (e->running) {
            e->stopRequested = true;  // destroyed once its current step returns
        } else {
            e->top.destroy();
            e->top = {};
            e->finished = true;
        }
    }
}

void RoutineScheduler::StopAll(ObjectId owner) {
    if (!entriesByOwner_.contains(OwnerKey(owner))) return;
    for (auto& e : entries_) {
        if (e->owner != owner || e->finished) continue;
        if (e->running) {
            e->stopRequested = true;  // destroyed once its current step returns
        } else {
            e->top.destroy();
            e->top = {};
            e->finished = true;
        }
    }
}

// When called from inside a routine, this leaves the entries being stepped to Drive, which still
// holds references to them; the list is then kept for a later pass to compact.
void RoutineScheduler::StopEverything() {
    for (auto& e : entries_) {
        if (e->top && !e->running) e->top.destroy();
        if (!e->running) e->top = {};
        e->stopRequested = true;
        e->finished = !e->running;
    }
    if (depth_ == 0) {
        entries_.clear();
        entriesByOwner_.clear();
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (const auto& e : entries_)
        if (e->id == handle.id) return !e->finished;
    return false;
}

size_t RoutineScheduler::RunningCount() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->finished; });
}

void RoutineScheduler::ResumeFrame(const Time& time) { Resume(false, time); }
void RoutineScheduler::ResumeEndOfFrame(const Time& time) { Resume(true, time); }

void RoutineScheduler::Resume(bool endOfFrame, const Time& time) {
    // Routines started while this pass runs have already had their first step; they wait for the
    // next pass, which is why the count is taken once.
    const size_t count = entries_.size();
    // A step may start routines and grow the vector, so entries are reached by index, and the
    // reference below survives because each Entry has its own allocation.
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.finished || e.running) continue;
        if (!ObjectTable::Find(e.owner)) {  // owner gone: the routine goes with it
            Stop({e.id});
            continue;
        }
        Routine::Handle leaf = e.top;
        while (leaf.promise().child) leaf = leaf.promise().child;
        const auto& p = leaf.promise();
        bool ready = false;
        switch (p.wait) {
            case WaitKind::None: ready = !endOfFrame; break;
            case WaitKind::Seconds: ready = !endOfFrame && time.time >= p.until; break;
            case WaitKind::Realtime: ready = !endOfFrame && time.unscaledTime >= p.until; break;
            case WaitKind::NextFrame: ready = !endOfFrame && static_cast<double>(time.frameCount) >= p.until; break;
            case WaitKind::EndOfFrame: ready = endOfFrame; break;
            case WaitKind::Condition: ready = !endOfFrame && p.condition && p.condition(); break;
            case WaitKind::Routine: ready = !endOfFrame && !IsRunning({p.awaited}); break;
            case WaitKind::Child: break;
        }
        if (ready) Drive(e);
    }
    if (depth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(entries_, [&](const auto& e) {
        if (!e->finished || e->running) return false;
        auto it = entriesByOwner_.find(OwnerKey(e->owner));
        // With two entries for an owner, removing one leaves a count of 1; removing the second
        // drops the owner from the map.
        if (it != entriesByOwner_.end() && --it->second <= 0) entriesByOwner_.erase(it);
        return true;
    });
}

}  // namespace engine
