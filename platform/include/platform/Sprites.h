#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Types.h"

// Flat sprites in the world and the animation state machine that drives them.
namespace qw {

class SpriteRenderer : public Component {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite sprite) : sprite_(std::move(sprite)) {}

    const Sprite& sprite() const noexcept { return sprite_; }
    void SetSprite(Sprite sprite) { sprite_ = std::move(sprite); }
    // Drawn mirrored horizontally.
    bool flipX() const noexcept { return flipX_; }
    void SetFlipX(bool flip) noexcept { flipX_ = flip; }
    Color color() const noexcept { return color_; }
    void SetColor(Color color) noexcept { color_ = color; }

  private:
    Sprite sprite_;
    bool flipX_ = false;
    Color color_ = Color::White();
};

class Animator;
struct AnimatorState;

// Game code attached to one state of a controller. Every animator that runs the controller gets
// its own instance (made by the state's factory), so fields such as a last-seen time are per
// animator. Called in the animator's update: enter when the state starts, update on every update
// of the state (the entering one included), exit when it ends.
class StateBehaviour {
  public:
    virtual ~StateBehaviour() = default;
    // `normalisedTime` is 1 per completed cycle of the state, counting up across loops.
    virtual void OnEnter(Animator& /*animator*/, const AnimatorState& /*state*/,
                         float /*normalisedTime*/) {}
    virtual void OnUpdate(Animator& /*animator*/, const AnimatorState& /*state*/,
                          float /*normalisedTime*/) {}
    virtual void OnExit(Animator& /*animator*/, const AnimatorState& /*state*/,
                        float /*normalisedTime*/) {}
};

using StateBehaviourFactory = std::function<std::unique_ptr<StateBehaviour>()>;

struct AnimatorState {
    std::string name;
    // Seconds for one cycle; with frames, the number of frames ÷ `frameRate`.
    float length = 1;
    bool loop = true;
    // Playback speed multiplier of the state.
    float speed = 1;
    // Sprites shown on the object's SpriteRenderer over one cycle (none: the sprite is left alone).
    std::vector<Sprite> frames;
    float frameRate = 12;
    std::vector<StateBehaviourFactory> behaviours;

    // Attaches a behaviour of type T, set up by `configure` for each animator's instance.
    template <class T>
    AnimatorState& AddBehaviour(std::function<void(T&)> configure = {}) {
        behaviours.push_back([configure]() -> std::unique_ptr<StateBehaviour> {
            auto b = std::make_unique<T>();
            if (configure) configure(*b);
            return b;
        });
        return *this;
    }
    float CycleLength() const noexcept {
        return frames.empty() ? length : static_cast<float>(frames.size()) / frameRate;
    }
};

enum class ParameterKind { Bool, Float };

struct AnimatorCondition {
    enum class Test { IsTrue, IsFalse, Above, Below };
    std::string parameter;
    Test test = Test::IsTrue;
    float threshold = 0;  // Above / Below: strictly greater / strictly less than this
};

class AnimatorController;

// A change of state that fires when every condition holds (and, with an exit time, once the
// state's normalised time has reached it). Transitions are tried in the order they were added,
// those of the current state before those from any state; at most one fires per update, and one
// from any state never restarts the state it leads to. One without conditions or exit time fires
// on the first update after its state was entered.
struct AnimatorTransition {
    std::string from;  // empty: any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;

    // Each checks that the parameter is declared with the right kind; throws
    // std::invalid_argument naming the controller and the parameter otherwise.
    AnimatorTransition& WhenTrue(std::string_view parameter);
    AnimatorTransition& WhenFalse(std::string_view parameter);
    AnimatorTransition& WhenAbove(std::string_view parameter, float threshold);
    AnimatorTransition& WhenBelow(std::string_view parameter, float threshold);
    AnimatorTransition& AfterTime(float normalisedTime);

  private:
    friend class AnimatorController;
    AnimatorTransition& Add(std::string_view parameter, ParameterKind kind,
                            AnimatorCondition::Test test, float threshold);
    const AnimatorController* owner_ = nullptr;
};

// The state machine an animator runs: parameters with defaults, states and transitions. Built
// once by scene data and shared between animators (never copied); definition faults throw
// std::invalid_argument with the controller's and the offending name.
class AnimatorController {
  public:
    using Value = std::variant<bool, float>;
    static constexpr std::string_view kAnyState = "";

    explicit AnimatorController(std::string name) : name_(std::move(name)) {}
    AnimatorController(const AnimatorController&) = delete;
    AnimatorController& operator=(const AnimatorController&) = delete;

    const std::string& name() const noexcept { return name_; }

    AnimatorController& AddBool(std::string name, bool initial = false);
    AnimatorController& AddFloat(std::string name, float initial = 0);
    // The first state added is the default state unless SetDefaultState says otherwise.
    AnimatorState& AddState(AnimatorState state);
    AnimatorState& AddState(std::string name, float length = 1, bool loop = true);
    // A state that shows `frames` at `frameRate` per second on the object's SpriteRenderer.
    AnimatorState& AddState(std::string name, std::vector<Sprite> frames, float frameRate,
                            bool loop = true);
    void SetDefaultState(std::string_view name);
    // `from` is a state's name or kAnyState.
    AnimatorTransition& AddTransition(std::string_view from, std::string_view to);

    const std::map<std::string, Value, std::less<>>& parameters() const noexcept {
        return parameters_;
    }
    // The declared parameters' names in the order they were declared; -1 for a name not declared.
    const std::vector<std::string>& parameterNames() const noexcept { return parameterNames_; }
    int ParameterIndex(std::string_view name) const noexcept;
    const AnimatorState* FindState(std::string_view name) const noexcept;
    // For the scene data that attaches behaviours to a state defined earlier.
    AnimatorState* FindState(std::string_view name) noexcept;
    const AnimatorState* defaultState() const noexcept;
    const std::deque<AnimatorState>& states() const noexcept { return states_; }
    const std::deque<AnimatorTransition>& transitions() const noexcept { return transitions_; }
    // Grows with every parameter, state, transition, condition and exit time added, and with
    // every change of the default state.
    std::uint64_t revision() const noexcept { return revision_; }

  private:
    friend struct AnimatorTransition;
    void AddParameter(std::string name, Value initial);
    mutable std::uint64_t revision_ = 0;  // a transition's conditions belong to it too
    std::string name_;
    std::map<std::string, Value, std::less<>> parameters_;
    std::vector<std::string> parameterNames_;
    std::deque<AnimatorState> states_;  // a deque keeps references to states valid
    std::deque<AnimatorTransition> transitions_;
    std::string defaultState_;
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// A parameter's name for game code that sets it every frame: it remembers where the animator it
// was last set on keeps the value, so the name is looked up again only after that animator got a
// controller (or when it is set on another animator).
class AnimatorParameter {
  public:
    explicit AnimatorParameter(std::string name) : name_(std::move(name)) {}
    const std::string& name() const noexcept { return name_; }

  private:
    friend class Animator;
    std::string name_;
    std::uint64_t setting_ = 0;  // the animator's controller setting the index belongs to
    int index_ = -1;             // in the controller's declaration order; -1: not declared
};

// Animation state machine on a scene object. Advances late in every frame by the game delta (so
// it stands still at time scale 0 and while hidden or disabled), after the frame hooks that set
// its parameters.
class Animator : public Component {
  public:
    Animator() = default;
    explicit Animator(AnimatorControllerRef controller) { SetController(std::move(controller)); }

    // Shares the controller (never copies it) and restarts at its default state on the next
    // update, leaving the current state's behaviours. Parameters already set keep their values;
    // those the controller declares and the animator does not have yet start at its defaults.
    void SetController(AnimatorControllerRef controller);
    const AnimatorControllerRef& controller() const noexcept { return controller_; }

    // Parameters. Setting a name the controller does not declare keeps the value and logs a
    // warning once per name; setting a declared parameter with the wrong kind logs an error and
    // changes nothing. Unknown names read false / 0.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // The same as by name, without looking the name up while the controller stays.
    void SetBool(AnimatorParameter& parameter, bool value);
    void SetFloat(AnimatorParameter& parameter, float value);
    const std::map<std::string, AnimatorController::Value, std::less<>>& parameters()
        const noexcept {
        return values_;
    }

    // The state now running; nullptr before the first update of a controller.
    const AnimatorState* currentState() const noexcept { return state_; }
    std::string_view currentStateName() const noexcept;
    float normalisedTime() const noexcept;

    void OnLateFrame() override;

  private:
    void Advance(float dt);
    void Enter(std::size_t stateIndex);
    void Leave();
    void ShowFrame();
    template <class Call>
    void CallBehaviours(const char* hook, const AnimatorState& state, float normalisedTime,
                        Call call);
    bool Set(std::string_view name, AnimatorController::Value value);
    void Set(AnimatorParameter& parameter, AnimatorController::Value value);
    // Reports a value that is not finite or not of the declared kind; false then.
    bool Acceptable(std::string_view name, const AnimatorController::Value* declared,
                    const AnimatorController::Value& value) const;
    // The controller's states, transitions and parameters by index; made again when it changed.
    void Index();
    std::string Describe() const;

    AnimatorControllerRef controller_;
    std::map<std::string, AnimatorController::Value, std::less<>> values_;
    std::vector<std::string> warned_;
    const AnimatorState* state_ = nullptr;
    std::size_t stateIndex_ = 0;
    float stateTime_ = 0;               // seconds in the current state, scaled by its speed
    std::uint64_t controllerSets_ = 0;  // tells a behaviour call that the controller was set anew
    // This animator's latest controller setting, unique among all animators' (AnimatorParameter).
    std::uint64_t setting_ = 0;
    // Made by Index from the controller: the value of each declared parameter in `values_` (whose
    // entries stay where they are), and per state the transitions that may leave it (its own,
    // then those from any state) with the index of the state each leads to and where the values
    // its conditions read are (`conditionSlots_` from `firstSlot` on; null: not declared, read by
    // name).
    struct Exit {
        const AnimatorTransition* transition;
        std::size_t target;
        std::size_t firstSlot, slotCount;
    };
    bool Holds(const Exit& exit) const;
    std::vector<AnimatorController::Value*> slots_;
    std::vector<const AnimatorController::Value*> conditionSlots_;
    std::vector<std::vector<Exit>> exits_;
    std::uint64_t indexedRevision_ = 0;
    // Per-animator behaviour instances, one list per state of the controller, in its order; shared
    // so that a behaviour that swaps the controller outlives its own call.
    std::vector<std::vector<std::shared_ptr<StateBehaviour>>> behaviours_;
    // The object's renderer as last found: the first SpriteRenderer stays the first until it
    // goes, so it is looked for again only then.
    Ref<SpriteRenderer> renderer_;
};

}  // namespace qw
