#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A physics world's bookkeeping for its registered components, one entry each, in the order
// they registered. Entries stay at one address (Box2D and Bullet objects point back at them).
// Beside them, side by side, each one's component and the slot of the transform it follows
// (MovedTransforms), so finding an entry or the moved ones reads no entry. Shared by the 2D and
// the 3D world.
namespace qw::engine {

template <class Entry>
class Entries {
  public:
    template <class C>
    Entry* Find(const C& component) const {
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (components_[i] == &component) return list_[i].get();
        return nullptr;
    }
    // The component's entry, made on the first call (with `slot`).
    template <class C>
    Entry& Add(C& component, std::uint32_t slot = 0) {
        if (Entry* known = Find(component)) return *known;
        list_.push_back(std::make_unique<Entry>());
        list_.back()->component = &component;
        components_.push_back(list_.back()->component);
        slots_.push_back(slot);
        return *list_.back();
    }
    // Gives the slot the entry was added with.
    std::uint32_t Erase(const Entry& entry) {
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (list_[i].get() != &entry) continue;
            const std::uint32_t slot = slots_[i];
            list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
            components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(i));
            slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
            return slot;
        }
        return 0;
    }
    // Calls `f(entry)` for each entry whose slot `marked(slot)` holds, in the order they
    // registered.
    template <class Marked, class F>
    void ForEachMarked(const Marked& marked, F&& f) const {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (marked(slots_[i])) f(*list_[i]);
    }

    bool empty() const noexcept { return list_.empty(); }
    auto begin() const noexcept { return list_.begin(); }
    auto end() const noexcept { return list_.end(); }

  private:
    std::vector<std::unique_ptr<Entry>> list_;
    std::vector<decltype(Entry::component)> components_;
    std::vector<std::uint32_t> slots_;
};

}  // namespace qw::engine
