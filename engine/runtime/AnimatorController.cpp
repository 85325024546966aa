/*
 * Builds an animation state machine step by step and rejects bad definitions as they are made.
 * Parameters and states come first, because a transition may only name states that already exist
 * and a condition may only read a declared parameter of the matching type. AddTransition hands
 * back a transition that points to its controller, and the chained When and AfterTime calls use
 * that pointer to look up parameters and report errors. Failed checks throw before the controller
 * is changed, while each successful edit raises revision_, including edits made through a
 * transition.
 */
#include <cmath>
#include <stdexcept>

#include "platform/Sprites.h"

namespace qw {

namespace {
std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Being noreturn lets callers use it as a guard: the code after a failed check can rely on the
// condition, with no else or return.
[[noreturn]] void Fault(const std::string& controller, const std::string& what) {
    throw std::invalid_argument("animator controller " + Quoted(controller) + ": " + what);
}

std::string_view KindName(ParameterKind kind) {
    return kind == ParameterKind::Bool ? "bool" : "float";
}
}  // namespace

// The type held by initial fixes the parameter's kind for good, since conditions are later checked
// against it.
void AnimatorController::AddParameter(std::string name, Value initial) {
    if (name.empty()) Fault(name_, "a parameter has an empty name");
    if (parameters_.contains(name))
        Fault(name_, "parameter " + Quoted(name) + " is declared twice");
    // get_if gives null for a bool, so the finite check applies to floats alone.
    if (const float* f = std::get_if<float>(&initial); f && !std::isfinite(*f))
        Fault(name_, "parameter " + Quoted(name) + " starts at a value that is not finite");
    // The list keeps declaration order for ParameterIndex, while the map serves lookup by name.
    // The name is copied here first because the next line moves it away.
    parameterNames_.push_back(name);
    parameters_.emplace(std::move(name), initial);
    ++revision_;
}

// The index is the position in declaration order, found by a linear search; -1 means the name was
// not declared.
int AnimatorController::ParameterIndex(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < parameterNames_.size(); ++i)
        if (parameterNames_[i] == name) return static_cast<int>(i);
    return -1;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool initial) {
    AddParameter(std::move(name), initial);
    return *this;
}

AnimatorController& AnimatorController::AddFloat(std::string name, float initial) {
    AddParameter(std::move(name), initial);
    return *this;
}

// The other two overloads fill in a state and end here, so the checks live in one place. The first
// state added becomes the default until SetDefaultState picks another.
AnimatorState& AnimatorController::AddState(AnimatorState state) {
    const std::string& n = state.name;
    if (n.empty()) Fault(name_, "a state has an empty name");
    if (FindState(n)) Fault(name_, "state " + Quoted(n) + " is defined twice");
    // The test is written as a negated >= because NaN fails every comparison and would slip past
    // speed < 0. Zero is accepted.
    if (!(state.speed >= 0) || !std::isfinite(state.speed))
        Fault(name_, "state " + Quoted(n) + " has a speed that is negative or not finite");
    // Frames decide how a state is timed: without them its length must be valid, with them its
    // frame rate must be. The value that does not apply is left unchecked, so an empty frame list
    // passed to the sprite overload is judged by the default length.
    if (state.frames.empty()) {
        if (!(state.length > 0) || !std::isfinite(state.length))
            Fault(name_, "state " + Quoted(n) + " has a length that is not a positive number");
    } else {
        if (!(state.frameRate > 0) || !std::isfinite(state.frameRate))
            Fault(name_, "state " + Quoted(n) + " has a frame rate that is not a positive number");
        for (std::size_t i = 0; i < state.frames.size(); ++i)
            if (!state.frames[i])
                Fault(name_,
                      "state " + Quoted(n) + ": frame " + std::to_string(i) + " has no sprite");
    }
    // n refers to state.name, so it has to be read before the state is moved into the list below.
    if (states_.empty()) defaultState_ = n;
    ++revision_;
    return states_.emplace_back(std::move(state));
}

AnimatorState& AnimatorController::AddState(std::string name, float length, bool loop) {
    AnimatorState state;
    state.name = std::move(name);
    state.length = length;
    state.loop = loop;
    return AddState(std::move(state));
}

AnimatorState& AnimatorController::AddState(std::string name, std::vector<Sprite> frames,
                                            float frameRate, bool loop) {
    AnimatorState state;
    state.name = std::move(name);
    state.frames = std::move(frames);
    state.frameRate = frameRate;
    state.loop = loop;
    return AddState(std::move(state));
}

// The default is stored by name and looked up again on each defaultState() call, so no pointer
// into the state list has to stay valid.
void AnimatorController::SetDefaultState(std::string_view name) {
    if (!FindState(name)) Fault(name_, "default state " + Quoted(name) + " is not defined");
    defaultState_ = std::string(name);
    ++revision_;
}

// Only the source may be kAnyState; the target must be a real state. A state may have several
// transitions, even to the same target, as duplicates are not rejected.
AnimatorTransition& AnimatorController::AddTransition(std::string_view from, std::string_view to) {
    if (from != kAnyState && !FindState(from))
        Fault(name_, "transition from state " + Quoted(from) + ", which is not defined");
    if (!FindState(to))
        Fault(name_, "transition to state " + Quoted(to) + ", which is not defined");
    AnimatorTransition& t = transitions_.emplace_back();
    t.from = std::string(from);
    t.to = std::string(to);
    // Without this link the transition's own builder methods throw logic_error, since they could
    // not reach the declared parameters.
    t.owner_ = this;
    ++revision_;
    return t;
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const noexcept {
    for (const AnimatorState& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

AnimatorState* AnimatorController::FindState(std::string_view name) noexcept {
    for (AnimatorState& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// Null while the controller has no states.
const AnimatorState* AnimatorController::defaultState() const noexcept {
    return FindState(defaultState_);
}

// Shared by the four When methods, which supply the kind their test needs. Each call appends one
// more condition, so chained calls add up and do not replace each other.
AnimatorTransition& AnimatorTransition::Add(std::string_view parameter, ParameterKind kind,
                                            AnimatorCondition::Test test, float threshold) {
    if (!owner_) throw std::logic_error("an animator transition was not made by AddTransition");
    const auto& params = owner_->parameters();
    // Built before the checks so that all three error messages name the transition in the same
    // way.
    const std::string where = "condition of the transition from " +
                              (from.empty() ? std::string("any state") : Quoted(from)) + " to " +
                              Quoted(to);
    auto it = params.find(parameter);
    if (it == params.end())
        Fault(owner_->name(),
              where + " reads parameter " + Quoted(parameter) + ", which is not declared");
    // A parameter holds either a bool or a float, so whatever is not a bool counts as a float.
    const ParameterKind declared =
        std::holds_alternative<bool>(it->second) ? ParameterKind::Bool : ParameterKind::Float;
    if (declared != kind)
        Fault(owner_->name(), where + " tests " + Quoted(parameter) + " as a " +
                                  std::string(KindName(kind)) + ", but it is a " +
                                  std::string(KindName(declared)));
    if (!std::isfinite(threshold))
        Fault(owner_->name(), where + " has a threshold that is not finite");
    conditions.push_back({std::string(parameter), test, threshold});
    ++owner_->revision_;
    return *this;
}

AnimatorTransition& AnimatorTransition::WhenTrue(std::string_view parameter) {
    // Bool tests have no threshold; the 0 only fills the argument and passes the finite check.
    return Add(parameter, ParameterKind::Bool, AnimatorCondition::Test::IsTrue, 0);
}
AnimatorTransition& AnimatorTransition::WhenFalse(std::string_view parameter) {
    return Add(parameter, ParameterKind::Bool, AnimatorCondition::Test::IsFalse, 0);
}
AnimatorTransition& AnimatorTransition::WhenAbove(std::string_view parameter, float threshold) {
    return Add(parameter, ParameterKind::Float, AnimatorCondition::Test::Above, threshold);
}
AnimatorTransition& AnimatorTransition::WhenBelow(std::string_view parameter, float threshold) {
    return Add(parameter, ParameterKind::Float, AnimatorCondition::Test::Below, threshold);
}
// Unlike the conditions, the exit time is a single value: a second call overwrites the first. Zero
// is allowed, while negative numbers, NaN and infinity throw.
AnimatorTransition& AnimatorTransition::AfterTime(float normalisedTime) {
    if (!owner_) throw std::logic_error("an animator transition was not made by AddTransition");
    if (!(normalisedTime >= 0) || !std::isfinite(normalisedTime))
        Fault(owner_->name(),
              "transition to " + Quoted(to) + " has an exit time that is negative or not finite");
    exitTime = normalisedTime;
    ++owner_->revision_;
    return *this;
}

}  // namespace qw
