/*
 * Checks that world positions, rotations and scales stay right while a small object tree changes,
 * and that followers are told which transforms moved. The fixture builds root, child and
 * grandchild in a line, with a separate object beside them. Fresh works out the expected world
 * values from local ones alone, and ExpectFresh compares them with what the transforms report. The
 * second fixture adds engine::MovedTransforms, whose Take hands over the slots that moved since
 * the last Take and empties the list. Cases in a table run on one tree, each starting from what
 * the one before left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/MovedTransforms.h"
#include "platform/Scene.h"

namespace qw::test {
namespace {

// A transform keeps its world values between changes. These cases change a branch of a small
// tree after its world values were read and check every object against the values worked out
// from the local ones afresh, through the parents, and that the revision of each object whose
// world values depend on the change moves on (and of no other).
class TransformTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadScene([this](Scene& s) {
            root_ = &s.CreateObject("root");
            child_ = &root_->CreateChild("child");
            grandchild_ = &child_->CreateChild("grandchild");
            other_ = &s.CreateObject("other");
        });
        // Turns and uneven scales are mixed on purpose: with plain values, applying scale,
        // rotation and position in the wrong order could still give the right answer.
        root_->transform().SetLocalPosition({1, 2, 3});
        root_->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
        root_->transform().SetLocalScale({2, 2, 2});
        child_->transform().SetLocalPosition({0, 1, 4});
        child_->transform().SetLocalRotation(Quaternion::Euler(30, 0, 0));
        grandchild_->transform().SetLocalPosition({-1, 0, 0.5f});
        grandchild_->transform().SetLocalScale({1, 3, 1});
    }

    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    // The world values from the local ones, each read through every parent.
    static Pose Fresh(const SceneObject& o) {
        // Reads local values only, so working out the expected pose does not bring any kept world
        // values up to date and cannot hide a stale one.
        const Transform& t = o.transform();
        if (!o.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
        const Pose up = Fresh(*o.parent());
        // The parent's scale applies first, then its rotation, then its position. With the values
        // from SetUp the child's (0, 1, 4) is scaled to (0, 2, 8), turned 90 degrees about y to
        // (8, 2, 0), and moved by (1, 2, 3) to (9, 4, 3), rounding aside.
        return {up.position + up.rotation.Rotate(Vector3::Scale(up.scale, t.localPosition())),
                up.rotation * t.localRotation(), Vector3::Scale(up.scale, t.localScale())};
    }
    // The case tables rely on this order: entry i of `moves` speaks of object i here.
    std::vector<SceneObject*> All() const { return {root_, child_, grandchild_, other_}; }
    void ExpectFresh(const std::string& when) const {
        for (const SceneObject* o : All()) {
            const Pose fresh = Fresh(*o);
            EXPECT_EQ(o->transform().position(), fresh.position) << o->name() << ", " << when;
            EXPECT_EQ(o->transform().rotation(), fresh.rotation) << o->name() << ", " << when;
            EXPECT_EQ(o->transform().lossyScale(), fresh.scale) << o->name() << ", " << when;
        }
    }

    SceneObject* root_ = nullptr;
    SceneObject* child_ = nullptr;
    SceneObject* grandchild_ = nullptr;
    SceneObject* other_ = nullptr;
};

TEST_F(TransformTest, WorldValuesFollowEveryChangeAboveThem) {
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::vector<bool> moves;  // root, child, grandchild, other
    };
    const std::vector<Case> cases = {
        {"root moved",
         [this] {
             root_->transform().SetLocalPosition({5, 0, 0});
         },
         {true, true, true, false}},
        {"root turned",
         [this] { root_->transform().SetLocalRotation(Quaternion::Euler(0, 0, 45)); },
         {true, true, true, false}},
        {"root scaled",
         [this] {
             root_->transform().SetLocalScale({1, 0.5f, 1});
         },
         {true, true, true, false}},
        {"child placed in the world",
         [this] {
             // A world position is turned into a local one through the parent, so the root stays
             // as it is while the child and what hangs below it move.
             child_->transform().SetPosition({-3, 7, 2});
         },
         {false, true, true, false}},
        {"child turned in the world",
         [this] { child_->transform().SetRotation(Quaternion::Euler(10, 20, 30)); },
         {false, true, true, false}},
        {"grandchild moved",
         [this] {
             grandchild_->transform().SetLocalPosition({0, 0, 9});
         },
         {false, false, true, false}},
        {"other moved",
         [this] {
             other_->transform().SetLocalPosition({1, 1, 1});
         },
         {false, false, false, true}},
        {"root set to what it has",
         [this] { root_->transform().SetLocalPosition(root_->transform().localPosition()); },
         {false, false, false, false}},
    };
    // The changes add up: the child is placed in the world under a root already moved, turned and
    // scaled by the cases above.
    for (const Case& c : cases) {
        // Every object read before the change, so each has world values to forget.
        std::vector<std::uint64_t> before;
        for (const SceneObject* o : All()) before.push_back(o->transform().poseRevision());
        c.apply();
        // Checks both directions: a revision that should move on must differ, and one that should
        // not must be equal. The last case writes an equal value and expects no revision to
        // change.
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(All()[i]->transform().poseRevision() != before[i], c.moves[i])
                << All()[i]->name() << ", " << c.change;
        // Reading all the world values here also leaves them up to date for the next case.
        ExpectFresh(c.change);
    }
}

TEST_F(TransformTest, TwoChangesBeforeAReadAreBothSeen) {
    const std::uint64_t seen = grandchild_->transform().poseRevision();
    // The first forgets the branch; the second finds it forgotten already.
    root_->transform().SetLocalPosition({0, 0, 0});
    // No world value is read between the two changes, so this one meets a branch that is already
    // out of date.
    child_->transform().SetLocalPosition({2, 2, 2});
    EXPECT_NE(grandchild_->transform().poseRevision(), seen);
    ExpectFresh("two changes");
    // Read in the middle of a branch only: the parent's values come up to date with it.
    root_->transform().SetLocalScale({3, 3, 3});
    const Pose fresh = Fresh(*child_);
    EXPECT_EQ(child_->transform().position(), fresh.position);
    // The root and child are up to date again but the grandchild has not been read since the
    // scaling. This change must still reach it.
    child_->transform().SetLocalPosition({1, 0, 0});
    ExpectFresh("a change below a read");
}

TEST_F(TransformTest, ObjectsMadeUnderAMovedParentStartFromIt) {
    root_->transform().SetLocalPosition({10, 0, 0});
    // Created while the child's world values are out of date, since nothing has read them after
    // the root moved.
    SceneObject& late = child_->CreateChild("late");
    late.transform().SetLocalPosition({1, 0, 0});
    const Pose fresh = Fresh(late);
    EXPECT_EQ(late.transform().position(), fresh.position);
    // A point goes through the full pose: the scale of 2 that comes down from the root makes (0,
    // 1, 0) into (0, 2, 0) before it is turned and moved.
    EXPECT_EQ(late.transform().TransformPoint({0, 1, 0}),
              fresh.position + fresh.rotation.Rotate(Vector3::Scale(fresh.scale, {0, 1, 0})));
}

// A system that follows transforms hears of each one that moved, itself or through a parent, once
// however often it moved, and of no other.
class MovedTransformsTest : public TransformTest {
  protected:
    void Follow(engine::MovedTransforms& moved, std::vector<SceneObject*> objects) {
        // Follow returns the slot by which Take later reports the transform. Following the same
        // transform again, even from another list, gives the same slot, so one map serves them
        // all.
        for (SceneObject* o : objects) names_[moved.Follow(o->transform())] = o->name();
    }
    std::vector<std::string> Take(engine::MovedTransforms& moved) {
        std::vector<std::string> names;
        moved.Take([&](std::uint32_t slot) { names.push_back(names_[slot]); });
        // Sorted so that the tests do not depend on the order in which slots are handed over.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::map<std::uint32_t, std::string> names_;
};

TEST_F(MovedTransformsTest, EachFollowedTransformThatMovedIsListedOnce) {
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> listed;
    };
    // The root is not followed, so it never appears in a list; its changes show only through the
    // child and grandchild.
    const std::vector<Case> cases = {
        {"root moved twice",
         [this] {
             // Two moves with no Take between them must still list each follower once.
             root_->transform().SetLocalPosition({5, 0, 0});
             root_->transform().SetLocalPosition({6, 0, 0});
         },
         {"child", "grandchild"}},
        {"grandchild, then root moved",
         [this] {
             // The grandchild is already waiting in the list when the root's change reaches it
             // through the child, and must not be added a second time.
             grandchild_->transform().SetLocalPosition({0, 0, 9});
             root_->transform().SetLocalScale({1, 0.5f, 1});
         },
         {"child", "grandchild"}},
        {"child placed in the world",
         [this] {
             child_->transform().SetPosition({-3, 7, 2});
         },
         {"child", "grandchild"}},
        {"grandchild turned",
         [this] { grandchild_->transform().SetLocalRotation(Quaternion::Euler(0, 10, 0)); },
         {"grandchild"}},
        {"other moved",
         [this] {
             other_->transform().SetLocalPosition({1, 1, 1});
         },
         {"other"}},
        {"child set to what it has",
         [this] { child_->transform().SetLocalPosition(child_->transform().localPosition()); },
         {}},
        {"root moved back",
         [this] {
             root_->transform().SetLocalPosition({0, 0, 0});
         },
         {"child", "grandchild"}},
    };
    engine::MovedTransforms moved;
    Follow(moved, {child_, grandchild_, other_});
    // A transform counts as moved from the moment it is followed, so a new follower gets all its
    // starting values from the first Take. It also empties the list before the cases begin.
    EXPECT_EQ(Take(moved), (std::vector<std::string>{"child", "grandchild", "other"}));
    for (const Case& c : cases) {
        c.apply();
        EXPECT_EQ(Take(moved), c.listed) << c.change;
        // Take must leave nothing behind, or a move would be reported again in the next case.
        EXPECT_FALSE(moved.Any()) << c.change;
    }
}

TEST_F(MovedTransformsTest, FollowersTakeTheirListsEachInTheirOwnTime) {
    engine::MovedTransforms first, second;
    Follow(first, {grandchild_});
    // Following twice needs two calls of Unfollow to end, but does not list the transform twice.
    Follow(second, {grandchild_, grandchild_});
    // Clears the entries that come from following, so that what is listed later comes from moves
    // alone.
    Take(first);
    Take(second);
    root_->transform().SetLocalPosition({2, 0, 0});
    EXPECT_EQ(Take(first), std::vector<std::string>{"grandchild"});
    // Moved again after the first looked, before the second did: the second hears of it once.
    child_->transform().SetLocalPosition({0, 3, 0});
    EXPECT_EQ(Take(first), std::vector<std::string>{"grandchild"});
    EXPECT_EQ(Take(second), std::vector<std::string>{"grandchild"});
    // Followed twice by the second: let go once, it still hears; let go by the first, it does not.
    std::uint32_t number = 0;
    // The slot belongs to the transform and not to one list, so the number found here serves both
    // followers below.
    for (const auto& [s, name] : names_)
        if (name == "grandchild") number = s;
    second.Unfollow(number);
    first.Unfollow(number);
    grandchild_->transform().SetLocalPosition({1, 1, 1});
    EXPECT_TRUE(Take(first).empty());
    EXPECT_EQ(Take(second), std::vector<std::string>{"grandchild"});
}

TEST_F(MovedTransformsTest, ADestroyedTransformIsNotListedAndItsSlotWaitsForItsFollower) {
    engine::MovedTransforms moved;
    // Called directly, not through the helper, to keep the slot. It has no entry in names_, so if
    // it were listed, Take would return an empty name and the check for an empty list would fail.
    const std::uint32_t gone = moved.Follow(grandchild_->transform());
    Follow(moved, {other_});
    Take(moved);
    // The move is waiting in the list when the object is destroyed, and must be dropped with it.
    grandchild_->transform().SetLocalPosition({0, 2, 0});
    grandchild_->Destroy();
    // Lets a frame pass so that the destruction has taken effect before the list is read.
    Frames(1);
    EXPECT_TRUE(Take(moved).empty());
    SceneObject& late = root_->CreateChild("late");
    const std::uint32_t slot = moved.Follow(late.transform());
    names_[slot] = "late";
    // The follower has not let go of the old slot yet. Were it given to the new transform now, the
    // Unfollow below would end the wrong one.
    EXPECT_NE(slot, gone);
    // Letting go of a slot whose transform is gone is allowed, and must leave the other followed
    // transforms alone.
    moved.Unfollow(gone);
    other_->transform().SetLocalPosition({4, 0, 0});
    // "late" is listed because it was newly followed, "other" because it moved.
    EXPECT_EQ(Take(moved), (std::vector<std::string>{"late", "other"}));
}

}  // namespace
}  // namespace qw::test
