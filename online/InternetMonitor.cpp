/*
 * Repeats the check without a loop in the routine: OnFrame starts a new wait-and-check round
 * whenever none is running.
 */
#include "online/InternetMonitor.h"

#include "platform/Network.h"
#include "platform/Scene.h"

namespace qw {

void InternetMonitor::OnFirstFrame() {
    CheckInternetConnection();
}

void InternetMonitor::OnFrame() {
    if (!isCheckingConnection)
        StartRoutine(CheckConnectionPeriodically(), "CheckConnectionPeriodically");
}

Routine InternetMonitor::CheckConnectionPeriodically() {
    // Raised before the wait, so later frames start no second routine; lowering it after the check
    // lets OnFrame begin the next round.
    isCheckingConnection = true;
    co_await WaitSeconds(kCheckInterval);
    CheckInternetConnection();
    isCheckingConnection = false;
}

void InternetMonitor::CheckInternetConnection() {
    if (Reachability() != NetworkReachability::NotReachable) return;
    if (connectionStatusText) connectionStatusText->SetText(kLostText);
    Invoke(QW_METHOD(ReturnToScene1), kReturnDelay);
}

void InternetMonitor::ReturnToScene1() {
    SceneManager::LoadScene(kMenuScene);
}

}  // namespace qw
