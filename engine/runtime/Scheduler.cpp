/*
 * Holds work put off until later and runs it when the frame reaches it: calls from a heap ordered
 * by due tick, coroutines whose wait is over, and continuations of tasks. Calls and routines carry
 * their owner's handle, which is resolved before they run, so work whose owner has gone is
 * dropped. Whatever runs may schedule, cancel or start more, so the passes hold copies, indexes or
 * a swapped-out list instead of references into the live ones. The detail functions at the end
 * forward the platform's requests to the running engine and turn seconds into ticks.
 */
#include "engine/runtime/Scheduler.h"

#include <algorithm>
#include <string>

#include "engine/runtime/Guarded.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "platform/Log.h"
#include "platform/Ref.h"

namespace qw {
namespace engine {

// Room for the usual load, so the lists seldom move while a frame runs. These are no limits; the
// lists grow past them.
Scheduler::Scheduler() {
    calls_.reserve(1024);
    routines_.reserve(1024);
    continuations_.reserve(64);
    continuationsRunning_.reserve(64);
}

Scheduler::~Scheduler() {
    DropAll();
}

// A coroutine handle does not own its frame, so each must be destroyed by hand before the list is
// cleared. That also runs the destructors of the routine's locals.
void Scheduler::DropAll() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    calls_.clear();
    continuations_.clear();
}

// The standard heap keeps its largest element in front, so "later" stands in for "less" to bring
// the earliest call there. Of two calls due at tick 500 with seq 7 and 8, the one with 7 runs
// first.
bool Scheduler::CallLater(const Call& a, const Call& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

// Index and generation must both agree, so a handle with the same index but another generation is
// a different owner. Names are compared by their text.
bool Scheduler::Matches(const Call& c, const Component& owner, std::string_view name) {
    return c.ownerIndex == owner.HandleIndex() && c.ownerGeneration == owner.HandleGeneration() &&
           (name.empty() || name == c.name);
}

void Scheduler::Push(const Call& call) {
    calls_.push_back(call);
    std::push_heap(calls_.begin(), calls_.end(), CallLater);
}

void Scheduler::ScheduleCall(Component& owner, detail::ComponentMethod method, std::int64_t dueTick,
                             std::int64_t periodTicks, const char* name) {
    Call call{};
    call.due = dueTick;
    call.seq = callSeq_++;
    call.ownerIndex = owner.HandleIndex();
    call.ownerGeneration = owner.HandleGeneration();
    call.owner = &owner;
    call.method = method;
    call.period = periodTicks;
    // Only the pointer is kept, so the text must live as long as the call does, as a string
    // literal would.
    call.name = name ? name : "delayed call";
    Push(call);
}

// A running call has already left the heap, so a method that cancels itself is caught by the flag,
// which RunCalls checks before it queues the next repeat. Erasing breaks the heap order, hence the
// rebuild when anything went.
void Scheduler::CancelCalls(const Component& owner, std::string_view name) {
    if (runningCall_ && Matches(*runningCall_, owner, name)) runningCallCancelled_ = true;
    if (std::erase_if(calls_, [&](const Call& c) { return Matches(c, owner, name); }) > 0)
        std::make_heap(calls_.begin(), calls_.end(), CallLater);
}

// A call that is running is not counted, since it is off the heap until its next repeat is pushed.
bool Scheduler::HasPendingCall(const Component& owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return Matches(c, owner, name); });
}

// Returns 0 for an empty routine; real ids start at 1. The entry is listed before the first
// resume, so the routine can already be stopped during its first stretch. The caller gets the id
// only after that stretch has run.
RoutineId Scheduler::StartRoutine(Component& owner, Routine routine, const char* name) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    auto& state = h.promise().state;
    state.owner = &owner;
    state.name = name ? name : "routine";
    const RoutineId id = nextRoutineId_++;
    routines_.push_back({h, owner.HandleIndex(), owner.HandleGeneration(), id, false});
    state.wait = detail::RoutineWaitKind::Running;
    h.resume();
    return id;
}

// Only marks the entry, because the routine may be the one now running and its frame must not be
// destroyed under it. It runs on to its next wait, and the sweep frees it.
void Scheduler::StopRoutine(const Component& owner, RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id && r.ownerIndex == owner.HandleIndex()) r.stopped = true;
}

void Scheduler::StopAllRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.ownerIndex == owner.HandleIndex() && r.ownerGeneration == owner.HandleGeneration())
            r.stopped = true;
}

void Scheduler::PostContinuation(detail::Continuation continuation) {
    continuations_.push_back(std::move(continuation));
}

void Scheduler::RunCalls(std::int64_t gameTick) {
    // Calls added during the pass get this number or a higher one and wait for the next pass, so a
    // method that schedules itself with no delay cannot keep the loop going.
    const std::uint64_t passSeq = callSeq_;
    while (!calls_.empty()) {
        // A copy, because the pop below and any push by the called method change the list. The
        // pointer to the running call refers to this copy.
        const Call top = calls_.front();
        if (top.due > gameTick || top.seq >= passSeq) break;
        std::pop_heap(calls_.begin(), calls_.end(), CallLater);
        calls_.pop_back();
        // Must come before the raw owner pointer is used, as that pointer alone does not tell
        // whether the owner still exists.
        if (!detail::ResolveHandle(top.ownerIndex, top.ownerGeneration)) continue;
        runningCall_ = &top;
        runningCallCancelled_ = false;
        Guarded(*top.owner, top.name, [&] { (top.owner->*top.method)(); });
        runningCall_ = nullptr;
        if (top.period > 0 && !runningCallCancelled_ &&
            detail::ResolveHandle(top.ownerIndex, top.ownerGeneration)) {
            Call next = top;
            // Keeps the beat when on time and runs missed beats as one. With due 100 and period
            // 30, a pass at tick 105 gives 130; a pass at tick 175 gives 176, not 130.
            next.due = std::max(top.due + top.period, gameTick + 1);
            next.seq = callSeq_++;
            Push(next);
        }
    }
}

void Scheduler::RunRoutines(std::int64_t gameTick, std::uint64_t frame) {
    // Goes by index because a resumed routine may start others, which can move the list.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& r = routines_[i];
        if (r.stopped || !r.handle || r.handle.done()) continue;
        if (!detail::ResolveHandle(r.ownerIndex, r.ownerGeneration)) continue;
        auto& state = r.handle.promise().state;
        // A routine that suspended in frame 12 is not looked at again before frame 13, however
        // short its wait.
        if (state.suspendFrame >= frame) continue;
        bool due = false;
        switch (state.wait) {
            case detail::RoutineWaitKind::Seconds:
                due = state.dueTick <= gameTick;
                break;
            case detail::RoutineWaitKind::Frame:
                due = true;
                break;
            default:
                break;
        }
        if (!due) continue;
        state.wait = detail::RoutineWaitKind::Running;
        Routine::Handle h = r.handle;  // the entry may move when the routine starts another
        h.resume();
    }
    // Done after the loop, since erasing entries inside it would shift the indexes.
    SweepRoutines();
}

void Scheduler::SweepRoutines() {
    std::erase_if(routines_, [](RoutineEntry& r) {
        const bool gone = r.stopped || !r.handle || r.handle.done() ||
                          !detail::ResolveHandle(r.ownerIndex, r.ownerGeneration);
        if (gone && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
        return gone;
    });
}

void Scheduler::RunContinuations() {
    // Continuations posted while these run land in the other list and wait for the next run.
    // Swapping also lets both lists keep their memory.
    continuationsRunning_.swap(continuations_);
    for (auto& c : continuationsRunning_) {
        // A guarded continuation is dropped once the object it watches has expired.
        if (c.guarded && c.alive.expired()) continue;
        c.handle.resume();
    }
    continuationsRunning_.clear();
}

}  // namespace engine

// The platform's scheduling calls, on the running engine's scheduler and clock.

void detail::ScheduleCall(Component& owner, ComponentMethod method, float delay, float period,
                          bool repeating, const char* name) {
    auto& runtime = engine::Runtime::Get();
    // A repeating call fires at most once per pass, so a zero period means every frame.
    const std::int64_t periodTicks =
        repeating ? std::max<std::int64_t>(1, engine::TicksFromDelaySeconds(period)) : 0;
    runtime.scheduler().ScheduleCall(
        owner, method, runtime.clock().gameTicks() + engine::TicksFromDelaySeconds(delay),
        periodTicks, name);
}

void detail::CancelCalls(Component& owner, std::string_view name) {
    engine::Runtime::Get().scheduler().CancelCalls(owner, name);
}

bool detail::HasPendingCall(const Component& owner, std::string_view name) {
    return engine::Runtime::Get().scheduler().HasPendingCall(owner, name);
}

RoutineId detail::StartRoutine(Component& owner, Routine routine, const char* name) {
    return engine::Runtime::Get().scheduler().StartRoutine(owner, std::move(routine), name);
}

void detail::StopRoutine(Component& owner, RoutineId id) {
    engine::Runtime::Get().scheduler().StopRoutine(owner, id);
}

void detail::StopAllRoutines(Component& owner) {
    engine::Runtime::Get().scheduler().StopAllRoutines(owner);
}

std::int64_t detail::CurrentTick() noexcept {
    return engine::Runtime::Get().clock().gameTicks();
}
std::uint64_t detail::CurrentFrame() noexcept {
    return engine::Runtime::Get().clock().frame();
}
std::int64_t detail::DelayTicks(float seconds) noexcept {
    return engine::TicksFromDelaySeconds(seconds);
}

void detail::ReportRoutineException(const RoutineState& state, std::exception_ptr error) noexcept {
    std::string hook = std::string("routine ") + state.name;
    if (state.owner) {
        engine::ReportHookException(*state.owner, hook.c_str(), error);
    } else {
        try {
            // The exception behind the pointer can be read only by throwing it again and catching
            // it by type. The pointer must not be null.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Log::Error(hook + " failed: " + e.what());
        } catch (...) {
            Log::Error(hook + " failed");
        }
    }
}

// A task that ends after the engine has stopped has nobody left to resume.
void detail::PostContinuation(Continuation continuation) noexcept {
    // Nothing may leave a noexcept function, or the program ends, so an exception raised while
    // queueing is swallowed here.
    try {
        if (auto* runtime = engine::Runtime::Current())
            runtime->scheduler().PostContinuation(std::move(continuation));
    } catch (...) {
    }
}

void detail::ReportUnobservedTaskError(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("Unobserved task failure: ") + e.what());
    } catch (...) {
        Log::Error("Unobserved task failure");
    }
}

}  // namespace qw
