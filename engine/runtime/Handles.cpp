#include <cstdint>
#include <vector>

#include "platform/Ref.h"

// The handle table behind Ref: one slot per live object. A slot's generation grows when its
// object is destroyed, so old handles stop resolving; freed slots are reused.
namespace qw {
namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: a zero handle never resolves
    std::vector<std::uint32_t> freeSlots;
};

// Never destroyed: objects that outlive other statics (the runtime's scene at exit, components
// kept by tasks) still release their slots.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}
}  // namespace

Object* detail::ResolveHandle(std::uint32_t index, std::uint32_t generation) noexcept {
    const auto& slots = Table().slots;
    if (index == 0 || index >= slots.size()) return nullptr;
    const Slot& s = slots[index];
    return s.generation == generation ? s.object : nullptr;
}

Object::Object() {
    HandleTable& t = Table();
    if (!t.freeSlots.empty()) {
        handleIndex_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        handleIndex_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    Slot& s = t.slots[handleIndex_];
    s.object = this;
    handleGeneration_ = s.generation;
}

// Ends the object's identity: every Ref to it reads as missing from now on.
void ReleaseHandle(Object& object) noexcept {
    HandleTable& t = Table();
    Slot& s = t.slots[object.handleIndex_];
    if (s.object != &object || s.generation != object.handleGeneration_) return;
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    t.freeSlots.push_back(object.handleIndex_);
}

Object::~Object() {
    ReleaseHandle(*this);
}

}  // namespace qw
