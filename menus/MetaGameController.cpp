/*
 * Polls both inputs each frame; pressing both together logs one line.
 */
#include "menus/MetaGameController.h"

#include "platform/Input.h"
#include "platform/Log.h"

namespace qw {

void MetaGameController::OnFrame() {
    if (Input::GetButtonDown("Menu") || Input::GetKeyDown(Key::Escape)) Log::Info(kPressedLine);
}

}  // namespace qw
