#pragma once

#include <algorithm>
#include <vector>

#include "platform/SceneObject.h"

// The scene objects a physics world's registered bodies are on, as a sorted list: most objects
// carry no body, and knowing that spares a look through their components. Shared by the 2D and
// the 3D world.
namespace qw::engine {

class BodyObjects {
  public:
    void Add(const SceneObject& object) {
        objects_.insert(std::lower_bound(objects_.begin(), objects_.end(), &object), &object);
    }
    // One entry of the object's, should it carry several bodies.
    void Remove(const SceneObject& object) {
        const auto at = std::lower_bound(objects_.begin(), objects_.end(), &object);
        if (at != objects_.end() && *at == &object) objects_.erase(at);
    }
    // Whether a registered body may be on `object`.
    bool Has(const SceneObject& object) const noexcept {
        return std::binary_search(objects_.begin(), objects_.end(), &object);
    }

  private:
    std::vector<const SceneObject*> objects_;
};

}  // namespace qw::engine
