/*
 * Three scene objects are switched together: hidden on the first frame, then toggled by the
 * trigger callbacks, which ignore colliders not tagged as the player.
 */
#include "economy/Shop.h"

#include "economy/SceneRefs.h"

namespace qw {

void Shop::OnFirstFrame() {
    SetButtonsShown(false);
}

void Shop::OnTriggerEntered2D(Collider2D& other) {
    if (IsPlayer(other)) SetButtonsShown(true);
}

void Shop::OnTriggerLeft2D(Collider2D& other) {
    if (IsPlayer(other)) SetButtonsShown(false);
}

void Shop::SetButtonsShown(bool shown) {
    SetShown(ShopText, shown);
    SetShown(ShopButton, shown);
    SetShown(ChatShopButton, shown);
}

}  // namespace qw
