#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/scenes/IslandLayout.h"
#include "content/scenes/UiDefs.h"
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
class LeaderboardController;
class QuizGameUI;
class TeksInput;
class QuizManager;
class NPCInteract;
class TokenInstance;
}  // namespace qw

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

// A UI object with its place and look: a UiRect, an Image when the def has a look, a TextStyle
// when it has a text.
SceneObject& MakeUi(SceneObject& parent, std::string name, const UiDef& def, const Art& art);
TextLabel& MakeLabel(SceneObject& parent, std::string name, std::string text, const UiDef& def,
                     const Art& art);
// A button with its image and its caption on a child "Text".
Button& MakeButton(SceneObject& parent, std::string name, std::string caption, const ButtonDef& def,
                   const Art& art);
SceneObject& MakePanel(SceneObject& parent, std::string name, bool shown, const UiDef& def,
                       const Art& art);
// A text input field, its text set as the def's text says.
InputField& MakeInput(SceneObject& parent, std::string name, const UiDef& def, const Art& art);

struct Player {
    SceneObject* object = nullptr;
    Health* health = nullptr;
    CharacterSwitcher* switcher = nullptr;
    PlayerController* controller = nullptr;
};

// The island's ground (IslandMap) with its grass, beach and paths, and the walls along the shore
// that keep the player out of the sea.
void BuildTerrain(Scene& scene, const Art& art);
// The player character: tag "Player", health, the 3D body over the terrain with the 2D capsule
// that the zones see, sprite, animator, the two skins and the controller (its joystick is set by
// BuildJoystick).
Player BuildPlayer(Scene& scene, const Art& art);
// The on-screen joystick on its own panel under the canvas; returns the panel.
SceneObject& BuildJoystick(SceneObject& canvas, const Art& art, const IslandLayout& layout,
                           PlayerController& controller);
// The joystick's base and knob, filling `panel`.
Joystick& MakeJoystick(SceneObject& panel, const Art& art);
// A kind of standing scenery: its picture, its size in the world, its shadow, and for what the
// player cannot walk through a capsule standing on the ground (blockRadius) or a box reaching
// back from the picture's foot (blockBox); a plant sways.
struct Standing {
    const char* name = "";
    const char* picture = "";
    int width = 0, height = 0;
    float pixelsPerUnit = 100;
    float shadowWidth = 0;  // 0: none
    float blockRadius = 0;  // 0: no capsule
    float blockHeight = 0;
    Vector3 blockBox{};  // x 0: no box
    bool sways = false;
};
// A piece of standing scenery at `position` (its foot), under `parent`.
SceneObject& MakeStanding(SceneObject& parent, std::string name, Vector3 position,
                          const Standing& kind, const Art& art);
// Trees, palms, rocks and a boat (all in the player's way), signposts and flowers.
void BuildScenery(Scene& scene, const Art& art);
// Hearts that bob and glow; walking over one gives health.
void BuildHealthPickups(Scene& scene, const Art& art);
// The follow camera on the player.
void BuildCamera(Scene& scene, SceneObject& player);
// The token pictures and pick-up sound under the art folder, and a token's size.
struct TokenLook {
    TokenLook(const Art& art, float pixelsPerUnit, float radius, Sprite shadow = nullptr);
    std::vector<Sprite> idle, collected;
    AudioClip sound;
    float pixelsPerUnit;
    float radius;  // of its trigger
    Sprite shadow;
};
// A token centred at `position`, starting its idle turn at a random frame.
TokenInstance& MakeToken(SceneObject& parent, std::string name, Vector3 position,
                         const TokenLook& look);
// The tokens, the grass and bushes that bend around the player, the sun, and the flythrough
// camera on F2 (for looking around). After the camera.
void BuildNature(Scene& scene, const Art& art, const Player& player, Joystick& joystick);
// The shop's zone, controller and panels, the level gate with its character, the badges and the
// chat panel placeholder. Created after the quiz manager: the shop's load must follow its own.
void BuildEconomy(Scene& scene, SceneObject& canvas, const Art& art, const IslandLayout& layout,
                  const Player& player, SceneObject& joystickPanel, QuizGameUI& quizScreen);
// The panel of the badges' toast (made by BuildEconomy): after the status it lies over.
void BuildBadgeToast(Scene& scene, SceneObject& canvas, const Art& art, const IslandLayout& layout);

// The leaderboard controllers in level order: LeaderboardManager (level 1), LeaderboardManager3
// (level 2), LeaderboardManager2 (level 3).
struct LevelLeaderboards {
    LeaderboardController* level[kLevelCount] = {};
};
struct LeaderboardPanels {
    SceneObject* leaderboard[kLevelCount] = {};  // in level order
};
// Each level's leaderboard panel, titled after its level and wired into its controller; the
// teacher's prompt opens them (ConnectLeaderboards).
LeaderboardPanels BuildLeaderboardPanels(SceneObject& canvas, const Art& art,
                                         const IslandLayout& layout,
                                         const LevelLeaderboards& controllers);
// The name screen, hidden until its start routine finds no registered name, and the registered
// name on the HUD. Its field and confirm button take input once `NameEntryGate.introduction`, when
// set, is gone; built before the introduction so that it lies under it.
TeksInput& BuildNameScreen(Scene& scene, SceneObject& canvas, const Art& art,
                           const IslandLayout& layout);
// The registered name and the control that forgets it (ResetName), under `parent`: the place
// for them is the pause panel.
SceneObject& BuildNameSettings(SceneObject& parent, TeksInput& nameScreen, const Art& art,
                               const IslandLayout& layout);

// A character of the island: its sprite "npc/<picture>_idle_N.png" with a two-frame idle loop
// and its shadow, standing 1.5 units north of its parent.
SceneObject& Character(SceneObject& parent, std::string name, const Art& art,
                       const std::string& picture);

// The characters that open the quiz: the guide beside the start with his introduction, and the
// teacher with the leaderboards; the quiz panel's back button; the gate's play buttons opening
// the quiz panel. After the economy.
// Returns the teacher.
NPCInteract& BuildCharacters(Scene& scene, SceneObject& canvas, const Art& art,
                             const IslandLayout& layout, const Player& player,
                             SceneObject& joystickPanel, SceneObject& quizPanel,
                             QuizManager& manager);
// The teacher's leaderboard operations open the leaderboard panels.
void ConnectLeaderboards(NPCInteract& teacher, const LeaderboardPanels& screens);
// The frame-rate label, the connectivity monitor with its label, the pause button and panel
// (with the name settings when there is a name screen) over everything else, and the menu
// keys' handler.
void BuildSceneFlow(Scene& scene, SceneObject& canvas, const Art& art, const IslandLayout& layout,
                    TeksInput* nameScreen);

}  // namespace qw::island
