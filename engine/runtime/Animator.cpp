/*
 * Runs an animation state machine: each late frame it advances the time in the current state,
 * follows at most one transition, shows a sprite frame and calls the state's behaviours. Parameter
 * values live in values_ by name, and Index resolves the controller's transitions and conditions
 * to direct pointers into it, again whenever the controller's revision has moved on. Setting a
 * controller only prepares these tables; the next Advance enters the default state. A behaviour
 * may set another controller from inside a hook, so controllerSets_ is compared around the calls.
 */
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "engine/runtime/Guarded.h"
#include "engine/runtime/ObjectAccess.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Sprites.h"

namespace qw {

namespace {
bool SameKind(const AnimatorController::Value& a, const AnimatorController::Value& b) {
    return a.index() == b.index();
}
// The demangler returns memory from malloc, hence std::free as the deleter; if it fails, the
// mangled name serves.
std::string BehaviourTypeName(const StateBehaviour& behaviour) {
    const char* mangled = typeid(behaviour).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}
std::string_view KindName(const AnimatorController::Value& v) {
    return std::holds_alternative<bool>(v) ? "bool" : "float";
}
// Gives states.size() when no state has the name; of equal names the first wins.
std::size_t StateIndex(const std::deque<AnimatorState>& states, std::string_view name) {
    return static_cast<std::size_t>(
        std::find_if(states.begin(), states.end(), [&](auto& s) { return s.name == name; }) -
        states.begin());
}
}  // namespace

void Animator::SetController(AnimatorControllerRef controller) {
    // Must come first: the exit calls still need the old controller's state and behaviour lists.
    Leave();
    ++controllerSets_;
    controller_ = std::move(controller);
    behaviours_.clear();
    state_ = nullptr;
    stateTime_ = 0;
    if (!controller_) return;
    for (const auto& [name, initial] : controller_->parameters()) {
        // Values outlive a change of controller: a float already set to 3 stays 3 if the new
        // controller declares that name as a float, whatever its initial value. Only a value of
        // the other kind is reset to the initial one.
        auto [it, added] = values_.try_emplace(name, initial);
        if (!added && !SameKind(it->second, initial)) it->second = initial;
    }
    for (const AnimatorState& state : controller_->states()) {
        // A list is added even for a state without behaviours, so that behaviours_ and the
        // controller's states share one index.
        auto& list = behaviours_.emplace_back();
        for (const StateBehaviourFactory& make : state.behaviours) list.emplace_back(make());
    }
    Index();
}

// Fills slots_, conditionSlots_ and exits_ with pointers into values_ and into the controller's
// transitions. Entries of values_ must therefore keep their address while other names are
// inserted.
void Animator::Index() {
    static std::uint64_t settings = 0;
    // The counter is shared by all animators, so no two indexings get the same number. An
    // AnimatorParameter last used with another animator, or before a new indexing, is thus seen to
    // be out of date.
    setting_ = ++settings;
    slots_.clear();
    conditionSlots_.clear();
    exits_.clear();
    if (!controller_) return;
    indexedRevision_ = controller_->revision();
    auto valueOf = [this](std::string_view name) -> AnimatorController::Value* {
        // Null for an undeclared name, or for a declared one that has no value yet; readers and
        // setters then go by name.
        if (controller_->ParameterIndex(name) < 0) return nullptr;
        auto it = values_.find(name);
        return it == values_.end() ? nullptr : &it->second;
    };
    for (const std::string& name : controller_->parameterNames()) slots_.push_back(valueOf(name));
    const auto& states = controller_->states();
    for (const AnimatorState& state : states) {
        auto& exits = exits_.emplace_back();
        auto add = [&](const AnimatorTransition& t) {
            // Conditions of all transitions lie end to end in conditionSlots_. If the first
            // transition has two, its firstSlot is 0 and the next one's is 2, so the size must be
            // read before the slots are pushed.
            exits.push_back(
                {&t, StateIndex(states, t.to), conditionSlots_.size(), t.conditions.size()});
            for (const AnimatorCondition& c : t.conditions)
                conditionSlots_.push_back(valueOf(c.parameter));
        };
        for (const AnimatorTransition& t : controller_->transitions())
            if (t.from == state.name) add(t);
        // A transition from any state is left out for its own target, which would otherwise be
        // restarted on each frame the conditions hold.
        for (const AnimatorTransition& t : controller_->transitions())
            if (t.from.empty() && t.to != state.name) add(t);
    }
}

std::string Animator::Describe() const {
    auto* self = const_cast<Animator*>(this);
    SceneObject* object = detail::ComponentAccess::object(*self);
    std::string text =
        "animator on " + (object ? "\"" + object->name() + "\"" : std::string("no object"));
    if (controller_) text += " (controller \"" + controller_->name() + "\")";
    return text;
}

bool Animator::Acceptable(std::string_view name, const AnimatorController::Value* declared,
                          const AnimatorController::Value& value) const {
    // NaN compares false with every threshold, so it would fail Above and Below alike.
    if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f)) {
        Log::Error(Describe() + ": parameter \"" + std::string(name) +
                   "\" set to a value that is not finite; ignored");
        return false;
    }
    if (declared && !SameKind(*declared, value)) {
        Log::Error(Describe() + ": parameter \"" + std::string(name) + "\" is a " +
                   std::string(KindName(*declared)) + ", not a " + std::string(KindName(value)) +
                   "; ignored");
        return false;
    }
    return true;
}

// False means the value was refused and the old one stands. An undeclared name is still stored,
// with one warning per name.
bool Animator::Set(std::string_view name, AnimatorController::Value value) {
    const AnimatorController::Value* declared = nullptr;
    if (controller_) {
        auto it = controller_->parameters().find(name);
        if (it != controller_->parameters().end()) declared = &it->second;
    }
    if (!Acceptable(name, declared, value)) return false;
    if (!declared && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.emplace_back(name);
        Log::Warning(Describe() + ": parameter \"" + std::string(name) +
                     "\" is not declared by the controller");
    }
    auto it = values_.find(name);
    if (it == values_.end()) {
        values_.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
    return true;
}

void Animator::SetBool(std::string_view name, bool value) {
    Set(name, value);
}
void Animator::SetFloat(std::string_view name, float value) {
    Set(name, value);
}

void Animator::Set(AnimatorParameter& parameter, AnimatorController::Value value) {
    if (controller_ && controller_->revision() != indexedRevision_) Index();
    // The index is looked up by name once per indexing; later calls go straight to the slot.
    if (parameter.setting_ != setting_) {
        parameter.index_ = controller_ ? controller_->ParameterIndex(parameter.name_) : -1;
        parameter.setting_ = setting_;
    }
    // A declared parameter's value has the declared kind: SetController gives it that, and a
    // value of another kind is refused.
    AnimatorController::Value* slot =
        parameter.index_ >= 0 ? slots_[static_cast<std::size_t>(parameter.index_)] : nullptr;
    // The call by name stores the value and gives the warning for an undeclared parameter.
    if (!slot) {
        Set(parameter.name_, value);
        return;
    }
    if (Acceptable(parameter.name_, slot, value)) *slot = value;
}

void Animator::SetBool(AnimatorParameter& parameter, bool value) {
    Set(parameter, value);
}
void Animator::SetFloat(AnimatorParameter& parameter, float value) {
    Set(parameter, value);
}

// A missing parameter, or one that holds a float, reads as false.
bool Animator::GetBool(std::string_view name) const {
    auto it = values_.find(name);
    const bool* b = it == values_.end() ? nullptr : std::get_if<bool>(&it->second);
    return b && *b;
}

float Animator::GetFloat(std::string_view name) const {
    auto it = values_.find(name);
    const float* f = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return f ? *f : 0.0f;
}

std::string_view Animator::currentStateName() const noexcept {
    return state_ ? std::string_view(state_->name) : std::string_view();
}

// Counted in cycles and not clamped: 3 seconds into a cycle of 2 gives 1.5.
float Animator::normalisedTime() const noexcept {
    return state_ ? stateTime_ / state_->CycleLength() : 0.0f;
}

void Animator::OnLateFrame() {
    Advance(Clock::DeltaTime());
}

// Calls the hook on the behaviours at stateIndex_, which must still be the index of `state`; Leave
// clears state_ but keeps the index for this. An exception is reported and the next behaviour
// still gets its call.
template <class Call>
void Animator::CallBehaviours(const char* hook, const AnimatorState& state, float time, Call call) {
    if (behaviours_[stateIndex_].empty()) return;
    const std::uint64_t sets = controllerSets_;
    // A copy: a behaviour may set the controller, which replaces the lists.
    const auto list = behaviours_[stateIndex_];
    for (const auto& behaviour : list) {
        try {
            call(*behaviour, state, time);
        } catch (...) {
            const std::string where = std::string(hook) + " of behaviour " +
                                      BehaviourTypeName(*behaviour) + " in state \"" + state.name +
                                      "\"";
            engine::ReportHookException(*this, where.c_str(), std::current_exception());
        }
        // The remaining behaviours belong to the replaced controller.
        if (controllerSets_ != sets) return;
    }
}

void Animator::Enter(std::size_t stateIndex) {
    stateIndex_ = stateIndex;
    // Points into the controller's deque, where appending further states does not move this one.
    state_ = &controller_->states()[stateIndex];
    stateTime_ = 0;
    CallBehaviours(
        "OnEnter", *state_, 0,
        [this](StateBehaviour& b, const AnimatorState& s, float t) { b.OnEnter(*this, s, t); });
}

// Clears the state before the exit calls, so that one which sets the controller does not leave
// the state a second time.
void Animator::Leave() {
    if (!state_) return;
    // Taken before state_ is cleared, as without a state the time reads 0.
    const float time = normalisedTime();
    const AnimatorState& state = *std::exchange(state_, nullptr);
    CallBehaviours(
        "OnExit", state, time,
        [this](StateBehaviour& b, const AnimatorState& s, float t) { b.OnExit(*this, s, t); });
}

// Every condition must hold, and a transition without any holds at once or from its exit time on.
// With an exit time of 0.75 and a cycle of 2 seconds, it is held back for 1.5 seconds.
bool Animator::Holds(const Exit& exit) const {
    const AnimatorTransition& transition = *exit.transition;
    if (transition.exitTime && normalisedTime() < *transition.exitTime) return false;
    for (std::size_t i = 0; i < transition.conditions.size(); ++i) {
        const AnimatorCondition& c = transition.conditions[i];
        // Conditions beyond those counted at indexing have no slot and are read by name. Both ways
        // give the same answer, a value of the wrong kind reading as false or 0.
        const AnimatorController::Value* slot =
            i < exit.slotCount ? conditionSlots_[exit.firstSlot + i] : nullptr;
        auto boolean = [&] {
            const bool* b = slot ? std::get_if<bool>(slot) : nullptr;
            return slot ? b && *b : GetBool(c.parameter);
        };
        auto number = [&] {
            const float* f = slot ? std::get_if<float>(slot) : nullptr;
            return slot ? (f ? *f : 0.0f) : GetFloat(c.parameter);
        };
        bool holds = false;
        switch (c.test) {
            case AnimatorCondition::Test::IsTrue:
                holds = boolean();
                break;
            case AnimatorCondition::Test::IsFalse:
                holds = !boolean();
                break;
            case AnimatorCondition::Test::Above:
                // Strict, as is Below: a value equal to the threshold meets neither.
                holds = number() > c.threshold;
                break;
            case AnimatorCondition::Test::Below:
                holds = number() < c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::ShowFrame() {
    const auto& frames = state_->frames;
    if (frames.empty()) return;
    SpriteRenderer* renderer = renderer_.get();
    // The renderer found earlier is kept until it is gone or about to be destroyed, then looked
    // for again.
    if (!renderer || renderer->destroyPending()) {
        renderer = GetComponent<SpriteRenderer>();
        renderer_ = Ref<SpriteRenderer>(renderer);
        if (!renderer) return;
    }
    const auto count = static_cast<long long>(frames.size());
    // With 4 frames and a time of 1.5 the index is 6: a looping state shows frame 6 % 4 = 2,
    // another stays on its last, 3. A negative time ends up at frame 0.
    auto index = static_cast<long long>(std::floor(normalisedTime() * static_cast<float>(count)));
    index = state_->loop ? index % count : std::min(index, count - 1);
    // Set only when it differs: a copy of the same sprite would write to its shared count.
    const Sprite& frame = frames[static_cast<std::size_t>(std::max(index, 0LL))];
    if (renderer->sprite() != frame) renderer->SetSprite(frame);
}

void Animator::Advance(float dt) {
    if (!controller_) return;
    if (!state_) {
        const AnimatorState* first = controller_->defaultState();
        if (!first) return;
        // The first advance adds no time and tests no transition; the default state is shown at
        // time 0.
        Enter(StateIndex(controller_->states(), first->name));
    } else {
        // Time moves before the exits are tested, so an exit time reached in this frame counts
        // now.
        stateTime_ += dt * state_->speed;
        if (controller_->revision() != indexedRevision_) Index();
        // The state's own transitions in the order they were added, then those from any state.
        const Exit* fired = nullptr;
        for (const Exit& exit : exits_[stateIndex_])
            if (Holds(exit)) {
                fired = &exit;
                break;
            }
        if (fired) {
            const std::uint64_t sets = controllerSets_;
            // Copied out because an exit behaviour can cause a new indexing, which rebuilds exits_
            // and leaves `fired` dangling.
            const std::size_t target = fired->target;
            Leave();
            if (controllerSets_ != sets) return;  // an exit behaviour set the controller
            Enter(target);
        }
    }
    if (!state_) return;  // an enter behaviour set the controller
    ShowFrame();
    // Runs in the frame of entry too, and after the sprite is set, so a behaviour can still
    // replace it.
    CallBehaviours(
        "OnUpdate", *state_, normalisedTime(),
        [this](StateBehaviour& b, const AnimatorState& s, float t) { b.OnUpdate(*this, s, t); });
}

}  // namespace qw
