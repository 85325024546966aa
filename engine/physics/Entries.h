#pragma once

#include <algorithm>
#include <memory>
#include <vector>

// A physics world's bookkeeping for its registered components, one entry each, in the order
// they registered. Entries stay at one address (Box2D and Bullet objects point back at them).
// Shared by the 2D and the 3D world.
namespace qw::engine {

template <class Entry>
class Entries {
  public:
    template <class C>
    Entry* Find(const C& component) const {
        for (const auto& e : list_)
            if (e->component == &component) return e.get();
        return nullptr;
    }
    // The component's entry, made on the first call.
    template <class C>
    Entry& Add(C& component) {
        if (Entry* known = Find(component)) return *known;
        list_.push_back(std::make_unique<Entry>());
        list_.back()->component = &component;
        return *list_.back();
    }
    void Erase(const Entry& entry) {
        std::erase_if(list_, [&](const auto& e) { return e.get() == &entry; });
    }

    bool empty() const noexcept { return list_.empty(); }
    auto begin() const noexcept { return list_.begin(); }
    auto end() const noexcept { return list_.end(); }

  private:
    std::vector<std::unique_ptr<Entry>> list_;
};

}  // namespace qw::engine
