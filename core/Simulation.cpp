#include "core/Simulation.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "platform/Log.h"

namespace qw {

HeapQueue<Simulation::Event<>*, Simulation::QueueOrder> Simulation::eventQueue;
std::vector<Simulation::Pool> Simulation::eventPools;
std::vector<void (*)()> Simulation::resetSteps;

namespace {

// The class's full name as written in code, for the log; the raw name if it cannot be read.
std::string ReadableName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace

Simulation::Pool* Simulation::FindPool(const std::type_info& type) noexcept {
    for (Pool& pool : eventPools)
        if (*pool.type == type) return &pool;
    return nullptr;
}

Simulation::Pool& Simulation::AddPool(const std::type_info& type) {
    // The first pool marks the core's first use: room for the queue is made here, once.
    if (eventQueue.Capacity() < kInitialQueueCapacity) eventQueue.Reserve(kInitialQueueCapacity);
    Pool& pool = eventPools.emplace_back();
    pool.type = &type;
    pool.stack.reserve(4);
    return pool;
}

Simulation::Event<>& Simulation::Adopt(Pool& pool, std::unique_ptr<Event<>> ev) {
    Event<>& adopted = *ev;
    pool.made.push_back(std::move(ev));
    // Room for every event of the class, so returning one after its execution never allocates.
    if (pool.stack.capacity() < pool.made.size()) pool.stack.reserve(pool.made.capacity());
    return adopted;
}

void Simulation::Enqueue(Event<>& ev) {
    ++ev.queuedCount_;
    eventQueue.Push(&ev);
}

void Simulation::AddResetStep(void (*step)()) {
    resetSteps.push_back(step);
}

void Simulation::Clear() {
    for (Event<>* ev : eventQueue.Entries()) ev->queuedCount_ = 0;
    eventQueue.Clear();
}

int Simulation::Tick() {
    const float now = Clock::Time();
    while (!eventQueue.IsEmpty() && !(eventQueue.Peek()->tick > now)) {
        Event<>* ev = eventQueue.Pop();
        --ev->queuedCount_;
        const float t0 = ev->tick;
        ev->ExecuteEvent();
        // Rescheduled during its execution (also with a delay that leaves its tick unchanged):
        // the queue holds it again, so it must not be handed out by the pool as well.
        if (ev->tick > t0 || ev->queuedCount_ > 0) continue;
        ev->Cleanup();
        if (Pool* pool = FindPool(typeid(*ev)))
            pool->stack.push_back(ev);
        else
            Log::Error("No Pool for: " + ReadableName(typeid(*ev)));
    }
    return eventQueue.Count();
}

void Simulation::ResetForTests() {
    Clear();
    eventPools.clear();
    for (void (*step)() : resetSteps) step();
}

}  // namespace qw
