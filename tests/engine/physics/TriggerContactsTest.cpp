#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <tuple>

#include "TriggerScenes.h"

// What both physics worlds promise of trigger contacts: one enter and one leave per pair and
// side, none from switched-off colliders or components, and a contact that ends with its
// collider, its object or its component ends without a leave (and starts again with a new enter).
namespace qw {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class TriggerContacts : public test::TriggerTest,
                        public testing::WithParamInterface<test::TriggerWorld> {
  protected:
    // Four units before the zone's centre, on the line through it.
    Vector3 Outside() const { return GetParam().zoneCentre - Vector3{4, 0, 0}; }
};

TEST_P(TriggerContacts, WalkingThroughEntersAndLeavesOncePerPair) {
    Build(GetParam(), Outside());
    made.Walk(4);
    RunSeconds(2);
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone", "Zone left Player",
                                 "Player left Zone"));
    const Vector3 end = made.player->transform().position();
    EXPECT_NEAR(end.x, 4, 0.05f);
    EXPECT_FLOAT_EQ(end.y, Outside().y);
    EXPECT_FLOAT_EQ(end.z, Outside().z);
    EXPECT_FLOAT_EQ(made.SpeedX(), 4);
}

TEST_P(TriggerContacts, ASwitchedOffZoneReportsNothingUntilSwitchedOn) {
    Build(GetParam(), Outside());
    made.zoneCollider->SetEnabled(false);
    made.Walk(4);
    RunSeconds(1);
    EXPECT_THAT(log, IsEmpty());
    // Switched on with the body inside, it reports a new enter.
    made.Walk(0);
    made.zoneCollider->SetEnabled(true);
    Frames(2);
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
}

// Hooks of disabled components are not called; the others on the object still are.
TEST_P(TriggerContacts, DisabledComponentsGetNoCalls) {
    Build(GetParam(), Outside());
    made.zone->GetComponent<test::TriggerLog>()->SetEnabled(false);
    made.Walk(4);
    RunSeconds(2);
    EXPECT_THAT(log, ElementsAre("Player entered Zone", "Player left Zone"));
}

INSTANTIATE_TEST_SUITE_P(Worlds, TriggerContacts, testing::Values(test::kGround2D, test::kSpace3D),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    std::function<void(test::TriggerScene&)> end;
    std::function<void(test::TriggerScene&)> restart;  // empty: none
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

const EndCase kEndCases[] = {
    {"ZoneColliderOff", [](auto& t) { t.zoneCollider->SetEnabled(false); },
     [](auto& t) { t.zoneCollider->SetEnabled(true); }},
    {"PlayerColliderOff", [](auto& t) { t.playerCollider->SetEnabled(false); },
     [](auto& t) { t.playerCollider->SetEnabled(true); }},
    {"ZoneHidden", [](auto& t) { t.zone->SetActive(false); },
     [](auto& t) { t.zone->SetActive(true); }},
    {"PlayerHidden", [](auto& t) { t.player->SetActive(false); },
     [](auto& t) { t.player->SetActive(true); }},
    {"ZoneDestroyed", [](auto& t) { t.zone->Destroy(); }, nullptr},
    {"PlayerColliderDestroyed", [](auto& t) { t.playerCollider->Destroy(); }, nullptr},
};

class EndingContacts : public test::TriggerTest,
                       public testing::WithParamInterface<std::tuple<test::TriggerWorld, EndCase>> {
};

TEST_P(EndingContacts, EndWithoutLeaveAndRestartWithANewEnter) {
    const auto& [world, c] = GetParam();
    Build(world, world.zoneCentre);
    Frames(3);
    ASSERT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
    log.clear();
    c.end(made);
    Frames(5);
    EXPECT_THAT(log, IsEmpty());
    if (!c.restart) return;
    c.restart(made);
    Frames(3);
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
}

INSTANTIATE_TEST_SUITE_P(Cases, EndingContacts,
                         testing::Combine(testing::Values(test::kGround2D, test::kSpace3D),
                                          testing::ValuesIn(kEndCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace qw
