#pragma once

#include <cstdint>
#include <vector>

namespace qw {
class Transform;
}

// For systems that follow transforms (the physics worlds: the objects their bodies and colliders
// are on): which of the followed transforms moved since the system last asked. A transform that
// changes lists itself with each system that follows it, and so does every followed transform
// below it, so a system looks at the few that moved instead of at every one it follows.
namespace qw::engine {

class MovedTransforms {
  public:
    // At most kMaxFollowers at once; throws beyond.
    MovedTransforms();
    ~MovedTransforms();
    MovedTransforms(const MovedTransforms&) = delete;
    MovedTransforms& operator=(const MovedTransforms&) = delete;

    static constexpr int kMaxFollowers = 4;

    // Starts following `t` (counted: a transform followed twice is let go by the second Unfollow)
    // and lists it as moved. Gives the transform's slot: a small number, the same for every
    // follower while anyone follows it, reused once no one does.
    std::uint32_t Follow(Transform& t);
    // Lets go of the slot Follow gave (before its transform is destroyed, or after).
    void Unfollow(std::uint32_t slot) noexcept;

    // Whether a followed transform moved since the last Take.
    bool Any() const noexcept { return !moved_.empty(); }
    // Calls `f(slot)` for every followed transform that moved since the last call, each once, with
    // its world values brought up to date, then forgets them.
    template <class F>
    void Take(F&& f) {
        for (std::size_t i = 0; i < moved_.size(); ++i)
            if (Reached(moved_[i])) f(moved_[i]);
        moved_.clear();
    }

  private:
    // Takes the slot off this follower's list; false when its transform is gone.
    bool Reached(std::uint32_t slot) noexcept;

    int bit_;
    std::vector<std::uint32_t> moved_;
};

// The slots one Take gave, as marks that a follower's entries are checked against.
class MovedMarks {
  public:
    // Marks what `moved` lists; false when nothing moved.
    bool TakeFrom(MovedTransforms& moved) {
        moved.Take([this](std::uint32_t slot) {
            if (slot >= marks_.size()) marks_.resize(slot + 1);
            if (marks_[slot]) return;
            marks_[slot] = 1;
            taken_.push_back(slot);
        });
        return !taken_.empty();
    }
    bool operator()(std::uint32_t slot) const noexcept {
        return slot < marks_.size() && marks_[slot];
    }
    void Clear() noexcept {
        for (std::uint32_t slot : taken_) marks_[slot] = 0;
        taken_.clear();
    }

  private:
    std::vector<std::uint8_t> marks_;
    std::vector<std::uint32_t> taken_;
};

// What Transform calls when it changes (or a parent does), with its slot.
void NoteFollowedMove(std::uint32_t slot) noexcept;
// What ~Transform calls for a transform that is still followed.
void ForgetFollowed(std::uint32_t slot) noexcept;

// Grows with every change of any scene object's layer.
std::uint64_t LayerChanges() noexcept;

}  // namespace qw::engine
