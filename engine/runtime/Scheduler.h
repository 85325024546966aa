#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Task.h"

// The call and routine scheduler: delayed and repeating calls, timed routines and task
// continuations, run in that order in the frame's scheduler step. Everything it holds is bound
// to a component by handle and dies with its object.
namespace qw::engine {

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void ScheduleCall(Component& owner, detail::ComponentMethod method, std::int64_t dueTick,
                      std::int64_t periodTicks, const char* name);
    void CancelCalls(const Component& owner, std::string_view name);  // empty name: all
    bool HasPendingCall(const Component& owner, std::string_view name) const;

    // Runs the routine at once up to its first wait.
    RoutineId StartRoutine(Component& owner, Routine routine, const char* name);
    void StopRoutine(const Component& owner, RoutineId id);
    void StopAllRoutines(const Component& owner);

    void PostContinuation(detail::Continuation continuation);

    // The frame's scheduler step at game time `gameTick` of frame `frame`.
    void RunCalls(std::int64_t gameTick);
    void RunRoutines(std::int64_t gameTick, std::uint64_t frame);
    void RunContinuations();

    // Ends routines that finished, were stopped, or whose object is gone.
    void SweepRoutines();
    // A scene unload: every call goes, and every routine whose object went with the scene.
    void DropCalls() { calls_.clear(); }
    // The end of a run: every routine, call and continuation goes unrun.
    void DropAll();

  private:
    // Delayed and repeating calls: a binary min-heap on (due, seq).
    struct Call {
        std::int64_t due;
        std::uint64_t seq;
        std::uint32_t ownerIndex, ownerGeneration;
        Component* owner;
        detail::ComponentMethod method;
        std::int64_t period;  // 0: one shot
        const char* name;
    };
    struct RoutineEntry {
        Routine::Handle handle;
        std::uint32_t ownerIndex, ownerGeneration;
        RoutineId id;
        bool stopped;
    };
    static bool CallLater(const Call& a, const Call& b);
    static bool Matches(const Call& c, const Component& owner, std::string_view name);
    void Push(const Call& call);

    std::vector<Call> calls_;
    std::uint64_t callSeq_ = 0;
    const Call* runningCall_ = nullptr;
    bool runningCallCancelled_ = false;

    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutineId_ = 1;

    std::vector<detail::Continuation> continuations_;
    std::vector<detail::Continuation> continuationsRunning_;
};

}  // namespace qw::engine
