#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "TriggerLog.h"
#include "platform/Physics2D.h"
#include "platform/Physics3D.h"
#include "platform/SceneObject.h"

// The same trigger arrangement in either physics world: a static trigger zone two units wide
// ("Zone") and a gravity-free player body with a capsule ("Player"), each logging its trigger
// calls into one list, so the 2D and the 3D world are held to the same promises.
namespace qw::test {

struct TriggerScene {
    SceneObject* zone = nullptr;
    SceneObject* player = nullptr;
    Component* zoneCollider = nullptr;
    Component* playerCollider = nullptr;
    Body2D* body2d = nullptr;  // the player's body in the 2D world
    Body3D* body3d = nullptr;  // or in the 3D world

    void Walk(float speedX) {
        if (body2d) body2d->SetVelocity({speedX, 0});
        if (body3d) body3d->SetVelocity({speedX, 0, 0});
    }
    float SpeedX() const { return body2d ? body2d->velocity().x : body3d->velocity().x; }
};

struct TriggerWorld {
    const char* name;
    Vector3 zoneCentre;  // the player on its way through the zone passes here
    void (*build)(Scene&, std::vector<std::string>& log, Vector3 start, TriggerScene& made);
};

// The island's arrangement on the 2D ground plane: a kinematic player whose capsule (a box and
// two circles inside Box2D) walks along x; the zone also holds a switched-off log.
inline void BuildGround2D(Scene& s, std::vector<std::string>& log, Vector3 start,
                          TriggerScene& made) {
    Physics2DSettings::SetPlane(Plane2D::Ground);
    made.zone = &s.CreateObject("Zone");
    auto& area = made.zone->AddComponent<BoxCollider2D>();
    area.SetSize({2, 2});
    area.SetTrigger(true);
    made.zoneCollider = &area;
    made.zone->AddComponent<TriggerLog>(&log);
    made.zone->AddComponent<TriggerLog>(&log).SetEnabled(false);

    made.player = &s.CreateObject("Player");
    made.player->SetTag("Player");
    made.player->transform().SetPosition(start);
    made.body2d = &made.player->AddComponent<Body2D>();
    made.body2d->SetKinematic(true);
    auto& capsule = made.player->AddComponent<CapsuleCollider2D>();
    capsule.SetSize({0.87f, 1.553379f});
    capsule.SetOffset({0, 0.02331018f});
    made.playerCollider = &capsule;
    made.player->AddComponent<TriggerLog>(&log);
}

// A character's trigger volume in the 3D world and the player's body, a capsule without gravity.
inline void BuildSpace3D(Scene& s, std::vector<std::string>& log, Vector3 start,
                         TriggerScene& made) {
    made.zone = &s.CreateObject("Zone");
    made.zone->transform().SetPosition({0, 1, 0});
    auto& volume = made.zone->AddComponent<BoxCollider3D>();
    volume.SetSize({2, 2, 2});
    volume.SetTrigger(true);
    made.zoneCollider = &volume;
    made.zone->AddComponent<TriggerLog>(&log);

    made.player = &s.CreateObject("Player");
    made.player->SetTag("Player");
    made.player->transform().SetPosition(start);
    made.body3d = &made.player->AddComponent<Body3D>();
    made.body3d->SetUseGravity(false);
    auto& capsule = made.player->AddComponent<CapsuleCollider3D>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.5f);
    made.playerCollider = &capsule;
    made.player->AddComponent<TriggerLog>(&log);
}

inline void PrintTo(const TriggerWorld& world, std::ostream* out) {
    *out << world.name;
}

inline constexpr TriggerWorld kGround2D{"Ground2D", {0, 1.5f, 0}, BuildGround2D};
inline constexpr TriggerWorld kSpace3D{"Space3D", {0, 1, 0}, BuildSpace3D};

// Each case starts a fresh engine, whose 2D world starts with its settings at their defaults.
class TriggerTest : public EngineTest {
  protected:
    void Build(const TriggerWorld& world, Vector3 start) {
        LoadScene([&, start](Scene& s) { world.build(s, log, start, made); });
    }

    std::vector<std::string> log;
    TriggerScene made;
};

}  // namespace qw::test
