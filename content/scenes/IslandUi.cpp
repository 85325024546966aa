#include <system_error>

#include "content/scenes/IslandBuilders.h"

namespace qw::island {

namespace {
constexpr Color kNormalColor{0.93f, 0.95f, 1.0f, 1.0f};
constexpr Color kPanelColor{0.10f, 0.16f, 0.28f, 0.92f};
constexpr Color kLabelColor = Color::White();
constexpr Color kButtonColor{0.25f, 0.55f, 0.85f, 1.0f};
}  // namespace

Art::Art(std::filesystem::path dir) : dir_(std::move(dir)) {
    // "content/art" and "content/art/" both have their sounds in "content/audio".
    if (!dir_.empty()) audioDir_ = (dir_ / "..").lexically_normal() / "audio";
}

Sprite Art::Get(const std::string& relative, int width, int height) const {
    if (dir_.empty()) return nullptr;
    const std::filesystem::path file = (dir_ / relative).lexically_normal();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    return std::make_shared<const SpriteAsset>(SpriteAsset{file.generic_string(), width, height});
}

TextLabel& MakeLabel(SceneObject& parent, std::string name, std::string text) {
    return parent.CreateChild(std::move(name))
        .AddComponent<TextLabel>(std::move(text), kLabelColor);
}

Button& MakeButton(SceneObject& parent, std::string name, std::string caption) {
    SceneObject& object = parent.CreateChild(std::move(name));
    Button& button = object.AddComponent<Button>();
    object.AddComponent<Image>(kNormalColor);
    MakeLabel(object, "Text", std::move(caption));
    return button;
}

Button& MakeButton(SceneObject& parent, std::string name, std::string caption, const Art& art) {
    Button& button = MakeButton(parent, std::move(name), std::move(caption));
    Image& image = *button.GetComponent<Image>();
    if (Sprite picture = art.Get("ui/button_normal.png", 128, 64)) {
        image.SetSprite(std::move(picture));
        image.SetColor(Color::White());
    } else {
        image.SetColor(kButtonColor);
    }
    return button;
}

SceneObject& MakePanel(SceneObject& parent, std::string name, bool shown) {
    SceneObject& panel = parent.CreateChild(std::move(name));
    panel.AddComponent<Image>(kPanelColor);
    panel.SetActive(shown);
    return panel;
}

SceneObject& Place(SceneObject& object, const UiPlacement& placement) {
    object.AddComponent<UiRect>(placement);
    return object;
}

}  // namespace qw::island
