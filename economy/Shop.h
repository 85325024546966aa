#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// The shop's zone in the world: while the player stands in it, its caption and the buttons that
// open the shop panel and the chat panel are shown.
class Shop : public Component {
  public:
    Ref<SceneObject> ShopText;
    Ref<SceneObject> ShopButton;
    Ref<SceneObject> ChatShopButton;

    void OnFirstFrame() override;
    void OnTriggerEntered2D(Collider2D& other) override;
    void OnTriggerLeft2D(Collider2D& other) override;

  private:
    void SetButtonsShown(bool shown);
};

}  // namespace qw
