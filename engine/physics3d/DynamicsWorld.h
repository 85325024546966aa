#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

// Bullet's discrete dynamics world for a scene whose collision objects are nearly all static:
// the colliders' own objects (solids and trigger volumes) never move in the step, sleep, and have
// their bounds set where their transforms move. Bullet's step visits every collision object
// several times (bounds, kinematic state, simulation islands) to find the few bodies among them;
// this one visits the bodies only, in the order the object array holds them, and does for them
// what Bullet's own passes do, so the step's results are Bullet's.
namespace qw::engine {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
  public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* configuration);
    DynamicsWorld(const DynamicsWorld&) = delete;
    DynamicsWorld& operator=(const DynamicsWorld&) = delete;

    // Adds a static, sleeping collision object as the island pass leaves such objects, so the
    // step need not visit it again.
    void AddStaticObject(btCollisionObject& object, int group, int mask);
    // The rigid bodies in the order of the collision object array.
    const std::vector<btRigidBody*>& BodiesInOrder();

  protected:
    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;

  private:
    // Bullet's island pass over the bodies only; a static object keeps what AddStaticObject set.
    class Islands final : public btSimulationIslandManager {
      public:
        explicit Islands(DynamicsWorld& world) : world_(world) {}
        void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
        void storeIslandActivationState(btCollisionWorld* world) override;

      private:
        DynamicsWorld& world_;
    };

    Islands islands_{*this};
    std::vector<btRigidBody*> ordered_;
};

}  // namespace qw::engine
