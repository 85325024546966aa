#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

// The main menu: the connection label, the credits and explore panels, the four links, and the
// scene buttons, which load their scene only while the network is reachable. The connection is
// checked on the first frame and at a scene button, never in between.
class Play : public Component {
  public:
    Ref<SceneObject> buttonExplore;
    Ref<SceneObject> buttonCredit;
    Ref<SceneObject> Credit;            // may be unassigned
    Ref<SceneObject> Explore;           // may be unassigned
    Ref<TextLabel> internetStatusText;  // may be unassigned

    static constexpr const char* kConnected = "Connected";
    static constexpr const char* kNoConnection = "No Internet Connection";

    void OnFirstFrame() override;

    void CheckInternetConnection();
    void OnbuttonScene(std::string sceneName);
    void OnbuttonCredit();
    void CloseCredit();
    void OnbuttonExplore();
    void CloseExplore();
    void OpenInstagram();
    void OpenTikTok();
    void OpenPlaystore();
    void OpenPlaystore2();

  private:
    void UpdateInternetStatus(const std::string& message);

    bool isInternetConnected = false;
};

}  // namespace qw
