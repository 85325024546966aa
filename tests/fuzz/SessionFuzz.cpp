#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/session/SessionRunner.h"
#include "engine/Engine.h"
#include "platform/Scene.h"
#include "platform/Store.h"
#include "platform/Ui.h"

// A session script as anyone may type it, run against a small scene: every line it prints is
// JSON, and a bad line is an error line, never a crash.
namespace {
void BuildScene(qw::Scene& scene) {
    auto& root = scene.CreateObject("Root");
    root.CreateChild("Label").AddComponent<qw::TextLabel>("<color=#FF0000>0</color>");
    auto& panel = root.CreateChild("Panel");
    auto& button = panel.CreateChild("Add/One").AddComponent<qw::Button>();
    button.AddListener([] { qw::Store().SetInt("Count", qw::Store().GetInt("Count") + 1); });
    panel.CreateChild("Name").AddComponent<qw::InputField>();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto engine = qw::engine::Start();
    qw::SceneManager::RegisterScene("Fuzz", BuildScene);
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    // Two seconds a command at most, so that time goes into the parsing, not into frames.
    qw::app::SessionRunner runner(out, 2);
    const int code = runner.Run(script, "fuzz");
    if (code != 0 && code != 2) __builtin_trap();
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);)
        if (!nlohmann::json::accept(line)) __builtin_trap();
    return 0;
}
