/*
 * Gives the scene manager a static function to call, so the switch-off needs no LoggerManager
 * object in the scene.
 */
#include "menus/LoggerManager.h"

#include "platform/Log.h"
#include "platform/Scene.h"

namespace qw {

void LoggerManager::DisableLoggerOutsideOfEditor() {
    Log::SetOutputEnabled(false);
}

void LoggerManager::RegisterStartupStep() {
    SceneManager::RunOnceAfterFirstLoad(&LoggerManager::DisableLoggerOutsideOfEditor);
}

}  // namespace qw
