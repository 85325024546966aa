#pragma once

// Something the frame loop drives besides components: the physics worlds, the HTTP client, the
// audio output. Added to the runtime by whoever makes it (engine::Start for the worlds and the
// client); systems step in the order they were added.
namespace qw::engine {

class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    // After the physics hooks of one fixed step; reports trigger contacts.
    virtual void PhysicsStep(float /*dt*/) {}
    // Drops everything that belonged to the scene that is being unloaded.
    virtual void SceneUnloaded() {}
    // In the scheduler step, just before task continuations run: where finished network work
    // completes its tasks, so their awaiters resume in the same step.
    virtual void BeforeContinuations() {}
};

}  // namespace qw::engine
