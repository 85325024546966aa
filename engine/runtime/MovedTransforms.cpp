#include "engine/runtime/MovedTransforms.h"

#include <stdexcept>

#include "engine/runtime/ObjectAccess.h"
#include "platform/SceneObject.h"

namespace qw::engine {
namespace {

// One followed transform. A slot whose transform was destroyed while followed stays taken (with
// no transform) until its followers let it go, so a follower never lets go of a stranger's.
struct Slot {
    Transform* transform = nullptr;
    std::uint8_t followers = 0;  // bits of the followers that follow it
    std::uint8_t listed = 0;     // bits of the followers whose list holds it
    std::uint16_t uses[MovedTransforms::kMaxFollowers] = {};
};

std::vector<Slot> slots(1);  // slot 0 stands for "not followed"
std::vector<std::uint32_t> freeSlots;
std::vector<std::uint32_t>* lists[MovedTransforms::kMaxFollowers] = {};
std::uint8_t takenBits = 0;

void List(Slot& slot, std::uint32_t number, std::uint8_t bits) {
    const std::uint8_t add = bits & static_cast<std::uint8_t>(~slot.listed);
    if (!add) return;
    slot.listed |= add;
    for (int b = 0; b < MovedTransforms::kMaxFollowers; ++b)
        if (add & (1u << b)) lists[b]->push_back(number);
}

}  // namespace

MovedTransforms::MovedTransforms() : bit_(-1) {
    for (int b = 0; b < kMaxFollowers; ++b)
        if (!(takenBits & (1u << b))) {
            bit_ = b;
            break;
        }
    if (bit_ < 0) throw std::logic_error("too many systems follow transforms at once");
    takenBits |= static_cast<std::uint8_t>(1u << bit_);
    lists[bit_] = &moved_;
}

MovedTransforms::~MovedTransforms() {
    const auto bit = static_cast<std::uint8_t>(1u << bit_);
    for (std::uint32_t s = 1; s < slots.size(); ++s) {
        slots[s].listed &= static_cast<std::uint8_t>(~bit);
        if (!(slots[s].followers & bit)) continue;
        slots[s].uses[bit_] = 1;
        Unfollow(s);
    }
    lists[bit_] = nullptr;
    takenBits &= static_cast<std::uint8_t>(~bit);
}

std::uint32_t MovedTransforms::Follow(Transform& t) {
    std::uint32_t& number = detail::SceneAccess::followSlot(t);
    if (!number) {
        if (freeSlots.empty()) {
            slots.emplace_back();
            number = static_cast<std::uint32_t>(slots.size() - 1);
        } else {
            number = freeSlots.back();
            freeSlots.pop_back();
        }
        // A reused slot may still be on a follower's list: harmless, it reads as moved once.
        const std::uint8_t listed = slots[number].listed;
        slots[number] = Slot{};
        slots[number].listed = listed;
        slots[number].transform = &t;
    }
    Slot& slot = slots[number];
    ++slot.uses[bit_];
    const auto bit = static_cast<std::uint8_t>(1u << bit_);
    slot.followers |= bit;
    // Its world values have to be read once for its moves to be listed from then on.
    List(slot, number, bit);
    return number;
}

void MovedTransforms::Unfollow(std::uint32_t number) noexcept {
    if (number == 0 || number >= slots.size()) return;
    Slot& slot = slots[number];
    if (slot.uses[bit_] == 0 || --slot.uses[bit_] > 0) return;
    slot.followers &= static_cast<std::uint8_t>(~(1u << bit_));
    if (slot.followers) return;
    if (slot.transform) detail::SceneAccess::followSlot(*slot.transform) = 0;
    slot.transform = nullptr;
    freeSlots.push_back(number);
}

bool MovedTransforms::Reached(std::uint32_t number) noexcept {
    Slot& slot = slots[number];
    slot.listed &= static_cast<std::uint8_t>(~(1u << bit_));
    if (!slot.transform || !(slot.followers & (1u << bit_))) return false;
    slot.transform->poseRevision();
    return true;
}

void NoteFollowedMove(std::uint32_t number) noexcept {
    Slot& slot = slots[number];
    List(slot, number, slot.followers);
}

void ForgetFollowed(std::uint32_t number) noexcept {
    slots[number].transform = nullptr;
}

}  // namespace qw::engine
