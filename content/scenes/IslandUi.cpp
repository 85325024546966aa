/*
 * Builds interface objects from definition structs. MakeUi creates the child with its rectangle,
 * picture and optional markers; the label, button, panel and input builders call it first and then
 * add their own parts. Pictures come through Art::Get, and where it returns null the object shows
 * its plain colour instead. Text sizes are worked out once, from the player's text scale at the
 * time of building.
 */
#include <algorithm>
#include <memory>
#include <system_error>

#include "content/scenes/IslandBuilders.h"
#include "platform/Settings.h"

namespace qw::island {

namespace {
constexpr Color kLabelColor = Color::White();

Sprite Load(const Art& art, const Picture& p) {
    Sprite sprite = art.Get(p.file, p.width, p.height);
    if (!sprite || p.border == 0) return sprite;
    // Get hands out a const asset, so the border goes on a copy.
    auto sliced = std::make_shared<SpriteAsset>(*sprite);
    sliced->border = p.border;
    return sliced;
}

void SetLook(Image& image, const Look& look, const Art& art) {
    Sprite picture = look.picture ? Load(art, *look.picture) : nullptr;
    // The colour is chosen before the move below empties `picture`.
    image.SetColor(picture ? look.tint : look.plain);
    image.SetSprite(std::move(picture));
}

void SetStyle(SceneObject& object, const TextDef& text) {
    // The size as drawn: the layout left room for the text at the player's scale.
    const float scale = std::min(TextScale(), text.maxScale);
    const float landscape = std::min(scale, text.landscapeMaxScale);
    TextStyle& style = object.AddComponent<TextStyle>(text.size * landscape, text.align, text.bold);
    // With size 20, a player scale of 1.5, maxScale 1.4 and landscapeMaxScale 1.2, landscape gets
    // 24 and portrait 28. When the scales agree and no portraitSize is given, one size serves
    // both.
    if (text.portraitSize || landscape != scale)
        style.portraitFontSize = text.portraitSize.value_or(text.size) * scale;
}

void SetText(SceneObject& object, const TextDef& text, bool onBox) {
    SetStyle(object, text);
    // SetStyle has to run first, since it adds the TextStyle fetched here.
    object.GetComponent<TextStyle>()->padding =
        text.padding.value_or(onBox ? TextStyle::kBoxPadding : Vector2{});
    if (TextLabel* label = object.GetComponent<TextLabel>(); label && text.color)
        label->SetColor(*text.color);
}
}  // namespace

float TextScale() {
    return Settings::GetNumber("ui.text_scale", 1.0f, 1.0f, 1.5f);
}

// An empty `dir` leaves both folders empty, so Get and Sound return null without looking in the
// working directory.
Art::Art(std::filesystem::path dir) : dir_(std::move(dir)) {
    // "content/art" and "content/art/" both have their sounds in "content/audio".
    if (!dir_.empty()) audioDir_ = (dir_ / "..").lexically_normal() / "audio";
}

// The size is the caller's word: the file is checked for existence but not opened to measure it.
Sprite Art::Get(const std::string& relative, int width, int height) const {
    if (dir_.empty()) return nullptr;
    const std::filesystem::path file = (dir_ / relative).lexically_normal();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    return std::make_shared<const SpriteAsset>(SpriteAsset{file.generic_string(), width, height});
}

SceneObject& MakeUi(SceneObject& parent, std::string name, const UiDef& def, const Art& art) {
    SceneObject& object = parent.CreateChild(std::move(name));
    object.AddComponent<UiRect>(def.place, def.portrait);
    if (def.image) SetLook(object.AddComponent<Image>(), *def.image, art);
    if (def.modal) object.AddComponent<UiModal>();
    if (def.aboveModal) object.AddComponent<UiAboveModal>();
    if (def.scroll) object.AddComponent<ScrollView>(*def.scroll, def.portraitScroll);
    if (def.pinned) object.AddComponent<UiPinned>();
    return object;
}

TextLabel& MakeLabel(SceneObject& parent, std::string name, std::string text, const UiDef& def,
                     const Art& art) {
    SceneObject& object = MakeUi(parent, std::move(name), def, art);
    TextLabel& label = object.AddComponent<TextLabel>(std::move(text), kLabelColor);
    if (def.text) SetText(object, *def.text, def.image.has_value());
    return label;
}

Button& MakeButton(SceneObject& parent, std::string name, std::string caption, const ButtonDef& def,
                   const Art& art) {
    SceneObject& object = MakeUi(parent, std::move(name), def.box, art);
    Button& button = object.AddComponent<Button>();
    // A press needs something to land on: a button always has an image.
    if (!object.GetComponent<Image>()) object.AddComponent<Image>();
    // The caption covers the button and keeps its padding clear of the button's edges.
    TextDef text = def.caption;
    // The caption object has no image of its own, so SetText would otherwise give it zero padding.
    if (!text.padding) text.padding = TextStyle::kBoxPadding;
    MakeLabel(object, "Text", std::move(caption), {UiPlacement::Fill(), std::nullopt, text}, art);
    return button;
}

SceneObject& MakePanel(SceneObject& parent, std::string name, bool shown, const UiDef& def,
                       const Art& art) {
    SceneObject& panel = MakeUi(parent, std::move(name), def, art);
    panel.SetActive(shown);
    return panel;
}

InputField& MakeInput(SceneObject& parent, std::string name, const UiDef& def, const Art& art) {
    SceneObject& object = MakeUi(parent, std::move(name), def, art);
    InputField& field = object.AddComponent<InputField>();
    // SetStyle alone is used, so the padding and colour in `def.text` have no effect on an input.
    if (def.text) SetStyle(object, *def.text);
    return field;
}

}  // namespace qw::island
