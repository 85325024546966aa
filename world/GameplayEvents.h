#pragma once

#include <memory>

#include "core/PlatformerModel.h"
#include "core/Simulation.h"
#include "platform/Ref.h"

// The world's gameplay events, run by the scheduled-event core. Only the token pick-up has an
// effect; the goal-zone event marks the arrival, and the input and jump events are there for
// scenes that want to hook their OnExecute.
namespace qw {

class PlayerController;
class TokenInstance;
class VictoryZone;

// The player touched a token: plays its pick-up sound once at the token's place in the world.
class PlayerTokenCollision : public Simulation::Event<PlayerTokenCollision> {
  public:
    Ref<PlayerController> player;
    Ref<TokenInstance> token;
    std::shared_ptr<PlatformerModel> model = Simulation::GetModel<PlatformerModel>();

    void Execute() override;
};

class PlayerEnteredVictoryZone : public Simulation::Event<PlayerEnteredVictoryZone> {
  public:
    Ref<VictoryZone> victoryZone;
    std::shared_ptr<PlatformerModel> model = Simulation::GetModel<PlatformerModel>();

    void Execute() override {}
};

class EnablePlayerInput : public Simulation::Event<EnablePlayerInput> {
  public:
    std::shared_ptr<PlatformerModel> model = Simulation::GetModel<PlatformerModel>();

    void Execute() override {}
};

class PlayerJumped : public Simulation::Event<PlayerJumped> {
  public:
    Ref<PlayerController> player;

    void Execute() override {}
};

class PlayerLanded : public Simulation::Event<PlayerLanded> {
  public:
    Ref<PlayerController> player;

    void Execute() override {}
};

class PlayerStopJump : public Simulation::Event<PlayerStopJump> {
  public:
    Ref<PlayerController> player;

    void Execute() override {}
};

}  // namespace qw
