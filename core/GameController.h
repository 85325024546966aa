#pragma once

#include <memory>

#include "core/PlatformerModel.h"
#include "core/Simulation.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace qw {

// Drives the scheduled-event core: one pass every frame while it is the current instance. With
// several controllers, the one enabled last drives it.
class GameController : public Component {
  public:
    // The controller that drives the core; empty when none is enabled.
    static Ref<GameController> Instance() noexcept { return instance_; }

    // The registry's shared model, taken at construction; the scene builder may fill it in.
    std::shared_ptr<PlatformerModel> model = Simulation::GetModel<PlatformerModel>();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

  private:
    static void SetInstance(Ref<GameController> controller) noexcept { instance_ = controller; }

    static inline Ref<GameController> instance_;
};

}  // namespace qw
