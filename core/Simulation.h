#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/HeapQueue.h"
#include "platform/Clock.h"

namespace qw {

// The scheduled-event core: gameplay reactions are queued as event objects ordered by the game
// time at which they fall due, and one pass per frame runs every event that is due. Event
// objects are pooled per run-time class, so steady play allocates nothing for them. Beside the
// queue it keeps one shared instance per model class. Everything is process-wide and lives on
// the main thread.
class Simulation {
  public:
    // `Event<>` is the abstract base of every event; `Event<T>` is what event classes derive from
    // (T being the event class itself).
    template <class T = void>
    class Event;
    // One shared instance of T, made with T's parameterless constructor when first touched.
    template <class T>
    class InstanceRegister;

    Simulation() = delete;

    // An idle T from T's pool, or a new one. The event is owned by the core for the process.
    template <class T>
    requires std::derived_from<T, Event<>> && std::default_initializable<T>
    static T& New();

    // Queues a T (from New) due `tick` seconds of game time from now; the caller fills in its
    // fields after this returns, since it runs no earlier than the next pass.
    template <class T>
    requires std::derived_from<T, Event<>> && std::default_initializable<T>
    static T& Schedule(float tick = 0);

    // Queues `ev` again, due `tick` seconds from now. An event that was not made by New stays
    // owned by its maker, who keeps it alive while the core may hold it (queued, or pooled if its
    // class has a pool).
    template <class T>
    requires std::derived_from<T, Event<>>
    static T& Reschedule(T& ev, float tick);

    template <class T>
    static std::shared_ptr<T> GetModel();
    template <class T>
    static void SetModel(std::shared_ptr<T> instance);
    template <class T>
    static void DestroyModel();

    // Empties the queue; the pools are untouched.
    static void Clear();

    // One pass: runs every event due by the game time read at its start, earliest first,
    // including those scheduled during the pass that are due by then. An exception from an event
    // ends the pass and propagates; the events still due run at the next pass. Returns the number
    // of events still queued.
    static int Tick();

    // Diagnostics: whether T's class has a pool, and how many idle events it holds.
    template <class T>
    static bool HasPool() noexcept {
        return FindPool(typeid(T)) != nullptr;
    }
    template <class T>
    static std::size_t IdleCount() noexcept;

    // For tests only: a state as if the process had just started (empty queue, no pools, fresh
    // models, no execution hooks). Events and models handed out before become invalid.
    static void ResetForTests();

    // Queue capacity reserved when the first event class gets its pool.
    static constexpr std::size_t kInitialQueueCapacity = 4096;

    // The queue's order: exactly that of CompareTo, without its virtual call for the events that
    // New made of a class that keeps the base's CompareTo (every event class of the game), whose
    // answer is known: ticks as floats, a NaN first.
    struct QueueOrder {
        static bool NotAfter(const Event<>* a, const Event<>* b);
    };

    // Whether T keeps the base's CompareTo; false when it or a base between declares its own.
    template <class T>
    static constexpr bool OrdersByTick() {
        if constexpr (requires { &T::CompareTo; })
            return std::is_same_v<decltype(&T::CompareTo), int (Event<>::*)(const Event<>&) const>;
        else
            return false;
    }

  private:
    struct Pool;

    template <class T>
    static std::unique_ptr<Event<>> Make();

    static Pool* FindPool(const std::type_info& type) noexcept;
    static Pool& AddPool(const std::type_info& type);
    static Event<>& Adopt(Pool& pool, std::unique_ptr<Event<>> ev);
    static void Enqueue(Event<>& ev);
    static void AddResetStep(void (*step)());

    // All scheduled, not yet executed events, smallest tick first.
    static HeapQueue<Event<>*, QueueOrder> eventQueue;
    // Idle events per run-time event class; a handful of classes, so a flat list.
    static std::vector<Pool> eventPools;
    // What ResetForTests does besides the queue and pools: renew models, clear hooks.
    static std::vector<void (*)()> resetSteps;
};

template <>
class Simulation::Event<void> {
  public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event() = default;

    // Game time (seconds) at which the event is due; written by scheduling.
    float tick = 0;

    // Orders by tick as floats: negative, zero or positive. A NaN tick sorts first, so that a
    // bad delay cannot break the heap order of the other events.
    virtual int CompareTo(const Event& other) const {
        if (tick < other.tick) return -1;
        if (tick > other.tick) return 1;
        if (tick == other.tick) return 0;
        if (std::isnan(tick)) return std::isnan(other.tick) ? 0 : -1;
        return 1;
    }
    // The event's effect.
    virtual void Execute() = 0;
    // An event class may veto its own execution.
    virtual bool Precondition() { return true; }
    // The step a pass calls.
    virtual void ExecuteEvent() {
        if (Precondition()) Execute();
    }
    // Called before an executed event goes back to its pool; clears nothing by default, so a
    // reused event keeps its previous field values until its scheduler overwrites them.
    virtual void Cleanup() {}

  private:
    friend class Simulation;
    // Queue entries that refer to this event; a pass never pools an event that is still queued.
    std::uint32_t queuedCount_ = 0;
    // Set by New for an event whose run-time class keeps the base's CompareTo.
    bool ordersByTick_ = false;
};

inline bool Simulation::QueueOrder::NotAfter(const Event<>* a, const Event<>* b) {
    // CompareTo(a, b) <= 0 for the base's CompareTo: a before or at b, or a NaN (sorted first).
    // Both tests always run (| rather than ||): one branch less in the sift loops.
    if (a->ordersByTick_) {
        const float x = a->tick, y = b->tick;
        return (x <= y) | (x != x);  // x != x: x is a NaN
    }
    return a->CompareTo(*b) <= 0;
}

template <class T>
class Simulation::Event : public Simulation::Event<void> {
  public:
    // Called after every execution of an event of class T; empty by default.
    static inline std::function<void(T&)> OnExecute;

    Event() {
        static const bool registered = (AddResetStep(&ClearHook), true);
        (void)registered;
    }

    void ExecuteEvent() override {
        if (!this->Precondition()) return;
        this->Execute();
        if (OnExecute) OnExecute(static_cast<T&>(*this));
    }

  private:
    static void ClearHook() { OnExecute = nullptr; }
};

template <class T>
class Simulation::InstanceRegister {
  public:
    // The registry's slot for T: holds the shared instance, or nothing after DestroyModel.
    static std::shared_ptr<T>& instance() {
        static std::shared_ptr<T> slot = Make();
        return slot;
    }

  private:
    static std::shared_ptr<T> Make() {
        AddResetStep(&Renew);
        return std::make_shared<T>();
    }
    static void Renew() { instance() = std::make_shared<T>(); }
};

struct Simulation::Pool {
    const std::type_info* type = nullptr;
    // Idle events ready for reuse, popped from the back.
    std::vector<Event<>*> stack;
    // Every event New made for this class; the pool owns them for the process.
    std::vector<std::unique_ptr<Event<>>> made;
};

template <class T>
requires std::derived_from<T, Simulation::Event<>> && std::default_initializable<T> T&
Simulation::New() {
    Pool* pool = FindPool(typeid(T));
    if (!pool) {
        pool = &AddPool(typeid(T));
        pool->stack.push_back(&Adopt(*pool, Make<T>()));
    }
    if (!pool->stack.empty()) {
        Event<>* ev = pool->stack.back();
        pool->stack.pop_back();
        return static_cast<T&>(*ev);
    }
    // Joins the pool once it has been executed.
    return static_cast<T&>(Adopt(*pool, Make<T>()));
}

// Here the run-time class is T itself, so whether its CompareTo is the base's is known.
template <class T>
std::unique_ptr<Simulation::Event<>> Simulation::Make() {
    auto ev = std::make_unique<T>();
    ev->ordersByTick_ = OrdersByTick<T>();
    return ev;
}

template <class T>
requires std::derived_from<T, Simulation::Event<>> && std::default_initializable<T> T&
Simulation::Schedule(float tick) {
    T& ev = New<T>();
    ev.tick = Clock::Time() + tick;
    Enqueue(ev);
    return ev;
}

template <class T>
requires std::derived_from<T, Simulation::Event<>> T& Simulation::Reschedule(T& ev, float tick) {
    ev.tick = Clock::Time() + tick;
    Enqueue(ev);
    return ev;
}

template <class T>
std::size_t Simulation::IdleCount() noexcept {
    const Pool* pool = FindPool(typeid(T));
    return pool ? pool->stack.size() : 0;
}

template <class T>
std::shared_ptr<T> Simulation::GetModel() {
    return InstanceRegister<T>::instance();
}

template <class T>
void Simulation::SetModel(std::shared_ptr<T> instance) {
    InstanceRegister<T>::instance() = std::move(instance);
}

template <class T>
void Simulation::DestroyModel() {
    InstanceRegister<T>::instance().reset();
}

}  // namespace qw
