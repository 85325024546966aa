#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Task.h"
#include "platform/Ui.h"

namespace qw {

// The name screen: brings up the online services, signs the player in anonymously, restores the
// name registered in an earlier run, and registers a new name the player types and confirms.
class TeksInput : public Component {
  public:
    Ref<InputField> inputField;
    Ref<TextLabel> Resulttext;   // outcome of the last confirmation
    Ref<TextLabel> displayText;  // the input without spaces, every frame
    Ref<TextLabel> printvalid;   // the registered name
    Ref<TextLabel> printvalid2;  // a second place that shows the registered name
    Ref<SceneObject> InputNama;  // the name-entry panel; hidden while a name is registered

    // The confirm control: checks the typed name and, once accepted, stores and registers it.
    // Returns at once; two confirmations in flight each write their own outcome.
    void ValidateInput();
    Task<> UpdateKelvoPlayerName(std::string playerName);
    // Forgets the stored name (without saving the store) and opens the name entry again.
    void ResetName();

    bool isLoggingIn() const noexcept { return isLoggingIn_; }

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    Task<> Start();
    Task<> ValidateInputAsync();
    Task<bool> IsNameTaken(std::string playerName);
    void ShowResult(const char* message, Color color);
    void ShowName(const std::string& name);

    bool isLoggingIn_ = false;
};

}  // namespace qw
