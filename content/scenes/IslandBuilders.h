#pragma once

#include <filesystem>
#include <string>

#include "economy/CharacterSwitcher.h"
#include "platform/Assets.h"
#include "platform/Joystick.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Types.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"
#include "quiz/Health.h"
#include "world/PlayerController.h"

// The builders the "Island" scene is made of, shared by its source files: UI helpers, the
// island's art, the world (terrain, player, pickups) and the economy's zones and panels.
namespace qw {
class QuizGameUI;
}

namespace qw::island {

// Layer of the terrain colliders: the player's height ray hits only this one.
inline constexpr int kTerrainLayer = 8;

// Pictures under the art folder, and sounds under the folder "audio" beside it (content/audio
// beside content/art); a file that is not there leaves its sprite or clip unset, so the object
// is drawn in its plain colour and the sound is skipped.
class Art {
  public:
    Art() = default;
    explicit Art(std::filesystem::path dir);
    Sprite Get(const std::string& relative, int width, int height) const;
    // A PCM WAV clip with the length its header states. A file that is not a readable PCM WAV
    // logs an error naming it and what is wrong, and leaves the clip unset too.
    AudioClip Sound(const std::string& relative) const;

  private:
    std::filesystem::path dir_;
    std::filesystem::path audioDir_;
};

TextLabel& MakeLabel(SceneObject& parent, std::string name, std::string text);
// A button with an image and its caption on a child "Text".
Button& MakeButton(SceneObject& parent, std::string name, std::string caption);
// The same on the art's button picture (or, without it, a plain blue that the white caption
// reads on).
Button& MakeButton(SceneObject& parent, std::string name, std::string caption, const Art& art);
SceneObject& MakePanel(SceneObject& parent, std::string name, bool shown);
// Places a UI object inside its parent.
SceneObject& Place(SceneObject& object, const UiPlacement& placement);

struct Player {
    SceneObject* object = nullptr;
    Health* health = nullptr;
    CharacterSwitcher* switcher = nullptr;
    PlayerController* controller = nullptr;
};

void BuildTerrain(Scene& scene);
// The player character: tag "Player", health, the 3D body over the terrain with the 2D capsule
// that the zones see, sprite, animator, the two skins and the controller (its joystick is set by
// BuildJoystick).
Player BuildPlayer(Scene& scene, const Art& art);
// The on-screen joystick on its own panel under the canvas; returns the panel.
SceneObject& BuildJoystick(SceneObject& canvas, const Art& art, PlayerController& controller);
void BuildHealthPickups(Scene& scene);
// The shop's zone, controller and panels, the level gate with its character, the badges and the
// chat panel placeholder. Created after the quiz manager: the shop's load must follow its own.
void BuildEconomy(Scene& scene, SceneObject& canvas, const Art& art, const Player& player,
                  SceneObject& joystickPanel, QuizGameUI& quizScreen);

}  // namespace qw::island
