#pragma once

namespace qw {

// Switches the engine log's output off for the rest of the run; the game registers it to run
// once, right after the first scene has loaded.
class LoggerManager {
  public:
    static void DisableLoggerOutsideOfEditor();
    // Asks the scene manager to run the switch once after the first scene load.
    static void RegisterStartupStep();
};

}  // namespace qw
