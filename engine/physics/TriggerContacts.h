#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/runtime/Guarded.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

// Trigger contacts of one physics world, counted per pair of objects: the world reports the
// collider pairs that overlap after each step, and this turns them into one enter when a pair
// of objects starts to touch and one leave when it stops. Shared by the 2D and the 3D world
// (header only, so neither library links the other).
namespace qw::engine {

template <class Collider>
struct TriggerEvent {
    Ref<Collider> a, b;
    bool entered;
};

template <class Collider>
class TriggerContacts {
  public:
    using Event = TriggerEvent<Collider>;

    // Starts the collection of this step's overlaps.
    void Begin() { current_.clear(); }

    // `a` and `b` overlap now; repeats, either way round, are ignored.
    void Add(Collider& a, Collider& b) {
        Touch t = MakeTouch(a, b);
        if (t.objectA == t.objectB) return;
        for (const Touch& c : current_)
            if ((c.a == t.a && c.b == t.b) || (c.a == t.b && c.b == t.a)) return;
        current_.push_back(t);
    }

    // Compares this step's overlaps with the last step's and appends the events: leaves first,
    // then enters. A pair that stopped because one of its colliders no longer takes part (switched
    // off, hidden, being destroyed) ends without a leave.
    template <class TakesPart>
    void Finish(std::vector<Event>& events, TakesPart&& takesPart) {
        for (std::size_t i = 0; i < previous_.size(); ++i) {
            const Touch& t = previous_[i];
            if (!FirstOfPair(previous_, i) || HasPair(current_, t)) continue;
            if (takesPart(*t.a) && takesPart(*t.b))
                events.push_back({Ref<Collider>(t.a), Ref<Collider>(t.b), false});
        }
        for (std::size_t i = 0; i < current_.size(); ++i) {
            const Touch& t = current_[i];
            if (!FirstOfPair(current_, i) || HasPair(previous_, t)) continue;
            events.push_back({Ref<Collider>(t.a), Ref<Collider>(t.b), true});
        }
        std::swap(previous_, current_);
        current_.clear();
    }

    // The collider left the world: its contacts end without a leave.
    void Forget(const Collider& c) {
        auto involves = [&](const Touch& t) { return t.a == &c || t.b == &c; };
        std::erase_if(previous_, involves);
        std::erase_if(current_, involves);
    }

    void Clear() {
        previous_.clear();
        current_.clear();
    }

  private:
    struct Touch {
        // The pair's objects in a fixed order, whichever way round the world reported them.
        const SceneObject* objectA;
        const SceneObject* objectB;
        // As reported: events go to `a`'s object first.
        Collider* a;
        Collider* b;
    };

    static Touch MakeTouch(Collider& a, Collider& b) {
        const SceneObject* oa = &a.sceneObject();
        const SceneObject* ob = &b.sceneObject();
        if (std::less<const SceneObject*>{}(ob, oa)) std::swap(oa, ob);
        return {oa, ob, &a, &b};
    }
    static bool SamePair(const Touch& x, const Touch& y) {
        return x.objectA == y.objectA && x.objectB == y.objectB;
    }
    static bool HasPair(const std::vector<Touch>& list, const Touch& t) {
        return std::any_of(list.begin(), list.end(),
                           [&](const Touch& o) { return SamePair(o, t); });
    }
    // The first touch of its object pair in `list` stands for the pair.
    static bool FirstOfPair(const std::vector<Touch>& list, std::size_t index) {
        for (std::size_t i = 0; i < index; ++i)
            if (SamePair(list[i], list[index])) return false;
        return true;
    }

    std::vector<Touch> previous_, current_;
};

// Calls the enter or leave hook of every active component on the objects of both colliders, each
// with the other collider. A collider switched off by an earlier call gets no further calls.
template <class Collider, class TakesPart>
void DeliverTriggerEvents(const std::vector<TriggerEvent<Collider>>& events, TakesPart&& takesPart,
                          void (Component::*enter)(Collider&), void (Component::*leave)(Collider&),
                          const char* enterName, const char* leaveName) {
    for (const auto& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.a : e.b).get();
            Collider* other = (side == 0 ? e.b : e.a).get();
            if (!self || !other || !takesPart(*self) || !takesPart(*other)) break;
            // Copy: a hook may add components to the object.
            const auto components = self->sceneObject().components();
            for (const auto& c : components) {
                if (!c->IsActiveAndEnabled()) continue;
                if (!e.a.get() || !e.b.get() || !takesPart(*self) || !takesPart(*other)) break;
                Guarded(*c, e.entered ? enterName : leaveName,
                        [&] { ((*c).*(e.entered ? enter : leave))(*other); });
            }
        }
    }
}

}  // namespace qw::engine
