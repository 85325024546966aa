/*
 * Runs the main menu. The first frame hides both panels, shows their two buttons and reads the
 * reachability; after that the button handlers do the work. Opening either panel hides both
 * buttons, and closing it brings both back. A scene button refreshes the connection state before
 * it decides whether to load.
 */
#include "menus/Play.h"

#include "menus/Links.h"
#include "platform/Network.h"
#include "platform/Scene.h"

namespace qw {

namespace {
// Skips an unassigned reference. The open and close handlers reach the other panel's button this
// way but use their own button directly, so that one must be assigned.
void ShowIfSet(const Ref<SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void Play::OnFirstFrame() {
    ShowIfSet(Credit, false);
    ShowIfSet(Explore, false);
    buttonCredit->SetActive(true);
    buttonExplore->SetActive(true);
    CheckInternetConnection();
}

void Play::CheckInternetConnection() {
    // Carrier data and local networks both count; nothing is sent to any server.
    isInternetConnected = Reachability() != NetworkReachability::NotReachable;
    UpdateInternetStatus(isInternetConnected ? kConnected : kNoConnection);
}

void Play::UpdateInternetStatus(const std::string& message) {
    if (internetStatusText) internetStatusText->SetText(message);
}

void Play::OnbuttonScene(std::string sceneName) {
    // Reads the reachability again because the stored flag may date from the first frame; the
    // label is updated with it.
    CheckInternetConnection();
    if (isInternetConnected) {
        SceneManager::LoadScene(sceneName);
    } else {
        UpdateInternetStatus(kNoConnection);
    }
}

void Play::OnbuttonCredit() {
    ShowIfSet(Credit, true);
    ShowIfSet(buttonExplore, false);
    buttonCredit->SetActive(false);
}

void Play::CloseCredit() {
    ShowIfSet(Credit, false);
    ShowIfSet(buttonExplore, true);
    buttonCredit->SetActive(true);
}

void Play::OnbuttonExplore() {
    ShowIfSet(Explore, true);
    ShowIfSet(buttonCredit, false);
    buttonExplore->SetActive(false);
}

void Play::CloseExplore() {
    ShowIfSet(Explore, false);
    ShowIfSet(buttonCredit, true);
    buttonExplore->SetActive(true);
}

void Play::OpenInstagram() {
    Browser::OpenLinkSetting(links::kInstagram);
}
void Play::OpenTikTok() {
    Browser::OpenLinkSetting(links::kTikTok);
}
void Play::OpenPlaystore() {
    Browser::OpenLinkSetting(links::kStore1);
}
void Play::OpenPlaystore2() {
    Browser::OpenLinkSetting(links::kStore2);
}

}  // namespace qw
