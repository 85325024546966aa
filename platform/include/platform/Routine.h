#pragma once

// Timed routines: coroutines a component starts, which wait game seconds or a frame between
// their steps (WaitSeconds, NextFrame) and end with their component.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace qw {

class Component;

namespace detail {
enum class RoutineWaitKind : std::uint8_t { Running, Seconds, Frame, External };

struct RoutineState {
    RoutineWaitKind wait = RoutineWaitKind::Running;
    std::int64_t dueTick = 0;          // game-time tick at which a timed wait ends
    std::uint64_t suspendFrame = 0;    // frame in which the routine last suspended
    const Component* owner = nullptr;  // for diagnostics only
    const char* name = "routine";
    // Observed weakly by task continuations, so a routine ended with its object is never resumed.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

std::int64_t CurrentTick() noexcept;
std::uint64_t CurrentFrame() noexcept;
std::int64_t DelayTicks(float seconds) noexcept;
void ReportRoutineException(const RoutineState& state, std::exception_ptr error) noexcept;
}  // namespace detail

// A timed routine: a coroutine that waits a number of game seconds (WaitSeconds) or one frame
// (NextFrame) between its steps. Started with Component::StartRoutine, which runs it at once up
// to its first wait; owned by the component's object and ended with it.
class Routine {
  public:
    struct promise_type {
        detail::RoutineState state;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {
            detail::ReportRoutineException(state, std::current_exception());
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Hands the coroutine over to the engine's scheduler.
    Handle Release() noexcept { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// co_await WaitSeconds(s): resume once s seconds of game time have passed (never in the same
// frame).
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& s = h.promise().state;
        s.wait = detail::RoutineWaitKind::Seconds;
        s.dueTick = detail::CurrentTick() + detail::DelayTicks(seconds);
        s.suspendFrame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& s = h.promise().state;
        s.wait = detail::RoutineWaitKind::Frame;
        s.suspendFrame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

}  // namespace qw
