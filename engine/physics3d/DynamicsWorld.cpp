/*
 * Narrows three passes of Bullet's step to the rigid bodies, each walking the list that
 * BodiesInOrder() sorts anew. For islands, updateActivationState numbers the dynamic bodies and
 * joins those whose pairs overlap, then storeIslandActivationState counts through the same list to
 * write the results back, so the set of bodies must not change between the two.
 */
#include "engine/physics3d/DynamicsWorld.h"

namespace qw::engine {

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    // The base made an island manager of its own; ours takes its place (and is not the base's to
    // free).
    m_islandManager->~btSimulationIslandManager();
    // Bullet built the manager in place in btAlignedAlloc memory, so destroying and freeing it are
    // separate steps; a plain delete would go to the wrong heap.
    btAlignedFree(m_islandManager);
    m_islandManager = &islands_;
    m_ownsIslandManager = false;
}

void DynamicsWorld::AddStaticObject(btCollisionObject& object, int group, int mask) {
    addCollisionObject(&object, group, mask);
    object.setIslandTag(-1);
    object.setCompanionId(-2);
    object.setHitFraction(1);
}

// Insertion sort by world array index: 7, 3, 5 becomes 3, 5, 7. The result is one shared buffer,
// overwritten by the next call.
const std::vector<btRigidBody*>& DynamicsWorld::BodiesInOrder() {
    ordered_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        auto at = ordered_.end();
        while (at != ordered_.begin() &&
               (*(at - 1))->getWorldArrayIndex() > body->getWorldArrayIndex())
            --at;
        ordered_.insert(at, body);
    }
    return ordered_;
}

void DynamicsWorld::updateAabbs() {
    for (btRigidBody* body : BodiesInOrder())
        if (m_forceUpdateAllAabbs || body->isActive()) updateSingleAabb(body);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (btRigidBody* body : BodiesInOrder())
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
}

void DynamicsWorld::Islands::updateActivationState(btCollisionWorld* world,
                                                   btDispatcher* dispatcher) {
    int index = 0;
    for (btRigidBody* body : world_.BodiesInOrder()) {
        if (!body->isStaticOrKinematicObject()) body->setIslandTag(index++);
        body->setCompanionId(-1);
        body->setHitFraction(1);
    }
    // Needs the final count: dynamic, kinematic, dynamic gives tags 0 and 1 and so two elements,
    // the kinematic body taking none.
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void DynamicsWorld::Islands::storeIslandActivationState(btCollisionWorld*) {
    int index = 0;
    for (btRigidBody* body : world_.BodiesInOrder()) {
        if (!body->isStaticOrKinematicObject()) {
            // Joined bodies share a root and so get the same tag. The index advances for dynamic
            // bodies only, to match the numbering in updateActivationState.
            body->setIslandTag(getUnionFind().find(index));
            // Where buildIslands finds the object in the world's array.
            getUnionFind().getElement(index).m_sz = body->getWorldArrayIndex();
            body->setCompanionId(-1);
            ++index;
        } else {
            body->setIslandTag(-1);
            body->setCompanionId(-2);
        }
    }
}

}  // namespace qw::engine
