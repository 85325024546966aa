#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/Component.h"

namespace qw {

// The failure of an asynchronous operation; its message is what the game logs.
class TaskError : public std::runtime_error {
  public:
    explicit TaskError(const std::string& message) : std::runtime_error(message) {}
};

// The message of a failure caught as an exception_ptr; `unknown` for one that is no std::exception.
inline std::string ErrorMessage(std::exception_ptr error, const char* unknown = "unknown error") {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return unknown;
    }
}

namespace detail {
struct Continuation {
    std::coroutine_handle<> handle;
    std::weak_ptr<int> alive;  // set when the waiter may be ended first (a routine, a task)
    bool guarded = false;
};
// Queues a continuation; the engine resumes it on the main thread inside the frame loop.
void PostContinuation(Continuation continuation) noexcept;
void ReportUnobservedTaskError(std::exception_ptr error) noexcept;

struct TaskStateBase {
    bool done = false;
    std::exception_ptr error;
    std::optional<Continuation> waiter;
    void Finish() {
        done = true;
        if (waiter) PostContinuation(*std::exchange(waiter, std::nullopt));
    }
};
template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

// Every task coroutine that has not ended, in a list, so that the runtime can free the ones still
// waiting when it shuts down (an answer that never comes would keep them, and the component
// they keep alive, for ever).
struct TaskFrameLink {
    TaskFrameLink* prev = nullptr;
    TaskFrameLink* next = nullptr;
    std::coroutine_handle<> frame;

    TaskFrameLink() = default;
    TaskFrameLink(const TaskFrameLink&) = delete;
    TaskFrameLink& operator=(const TaskFrameLink&) = delete;
    ~TaskFrameLink() { Unlink(); }

    static TaskFrameLink& Pending() noexcept {
        static TaskFrameLink head;
        if (!head.next) head.prev = head.next = &head;
        return head;
    }
    void Link(std::coroutine_handle<> handle) noexcept {
        TaskFrameLink& head = Pending();
        frame = handle;
        prev = head.prev;
        next = &head;
        head.prev->next = this;
        head.prev = this;
    }
    void Unlink() noexcept {
        if (!next || next == this) return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

// Destroys every task coroutine still waiting. Only for the runtime's shut-down and reset, when
// no frame runs: nothing can resume them any more.
inline void DestroyPendingTasks() noexcept {
    TaskFrameLink& head = TaskFrameLink::Pending();
    while (head.next != &head) head.next->frame.destroy();  // the promise unlinks itself
}

// What the promises of Task<T> and Task<void> share: the task's state, the owner kept alive,
// and how a failure is recorded.
template <class T>
struct TaskPromiseBase : TaskFrameLink {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    std::shared_ptr<Component> keepOwnerAlive;
    // Observed weakly by the continuations of tasks this one awaits, so a task destroyed at
    // shut-down is never resumed.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    TaskPromiseBase() = default;
    // A member coroutine of a component keeps that component's memory alive until it ends.
    template <class First, class... Rest>
    TaskPromiseBase(First& first, Rest&...) {
        if constexpr (std::is_base_of_v<Component, std::remove_cv_t<First>>) {
            keepOwnerAlive = std::const_pointer_cast<Component>(
                static_cast<const Component&>(first).shared_from_this());
        }
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept {
        state->error = std::current_exception();
        if (!state->waiter && state.use_count() == 1) ReportUnobservedTaskError(state->error);
        state->Finish();
    }
};
}  // namespace detail

// An asynchronous operation. A coroutine returning Task starts at once and runs on the main
// thread; awaiting a Task resumes the awaiting coroutine in a later step of the frame loop.
// Awaiting a failed Task rethrows its error.
template <class T = void>
class Task {
  public:
    using State = detail::TaskState<T>;

    struct promise_type;

    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool IsDone() const noexcept { return state_->done; }
    bool Failed() const noexcept { return state_->done && state_->error; }

    // Never ready: a task that has finished already still resumes its awaiter in a later step,
    // so the code after co_await never runs inside the call that started it.
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> waiter) {
        detail::Continuation c{waiter, {}, false};
        if constexpr (requires { waiter.promise().state.alive; }) {
            c.alive = waiter.promise().state.alive;
            c.guarded = true;
            waiter.promise().state.wait = detail::RoutineWaitKind::External;
        } else if constexpr (requires { waiter.promise().alive; }) {
            c.alive = waiter.promise().alive;
            c.guarded = true;
        }
        if (state_->done) {
            detail::PostContinuation(std::move(c));
        } else if (state_->waiter) {
            // One waiter per task: a second one would never be resumed, so it fails at once.
            throw std::logic_error("a task is already awaited by another coroutine");
        } else {
            state_->waiter = std::move(c);
        }
    }
    T await_resume() {
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state_->value);
    }

  private:
    std::shared_ptr<State> state_;
};

template <class T>
struct Task<T>::promise_type : detail::TaskPromiseBase<T> {
    using detail::TaskPromiseBase<T>::TaskPromiseBase;

    Task get_return_object() {
        this->Link(std::coroutine_handle<promise_type>::from_promise(*this));
        return Task(this->state);
    }
    template <class V>
    void return_value(V&& v) {
        this->state->value.emplace(std::forward<V>(v));
        this->state->Finish();
    }
};

template <>
struct Task<void>::promise_type : detail::TaskPromiseBase<void> {
    using detail::TaskPromiseBase<void>::TaskPromiseBase;

    Task get_return_object() {
        Link(std::coroutine_handle<promise_type>::from_promise(*this));
        return Task(state);
    }
    void return_void() { state->Finish(); }
};

// The producer side of a Task, for services that answer later (a network reply, a fake's timer).
template <class T = void>
class TaskSource {
  public:
    using State = detail::TaskState<T>;
    TaskSource() : state_(std::make_shared<State>()) {}

    Task<T> GetTask() const { return Task<T>(state_); }
    bool IsDone() const noexcept { return state_->done; }

    template <class V = T>
    requires(!std::is_void_v<V>) void SetResult(V value) {
        if (state_->done) return;
        state_->value.emplace(std::move(value));
        state_->Finish();
    }
    void SetResult() requires std::is_void_v<T> {
        if (state_->done) return;
        state_->Finish();
    }
    void SetError(std::exception_ptr error) {
        if (state_->done) return;
        state_->error = std::move(error);
        state_->Finish();
    }
    void SetError(const std::string& message) {
        SetError(std::make_exception_ptr(TaskError(message)));
    }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace qw
