#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Ui.h"

namespace qw {

// Watches the network reachability while its scene runs: every 2 s of game time (and once at
// the start) it reads the platform's status, and when the network cannot be reached it shows
// "Connection Lost!!" and loads "MainMenu" 2 s later. Nothing cancels that return; nothing is
// sent to any server.
class InternetMonitor : public Component {
  public:
    Ref<TextLabel> connectionStatusText;  // may be unassigned

    static constexpr float kCheckInterval = 2;
    static constexpr float kReturnDelay = 2;
    static constexpr const char* kLostText = "Connection Lost!!";
    static constexpr const char* kMenuScene = "MainMenu";

    void OnFirstFrame() override;
    void OnFrame() override;

    Routine CheckConnectionPeriodically();
    void CheckInternetConnection();
    void ReturnToScene1();

  private:
    bool isCheckingConnection = false;
};

}  // namespace qw
