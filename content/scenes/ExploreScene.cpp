/*
 * Builds a side-view platform level, object by object, each time the scene manager runs the
 * registered builder. The constants at the top fix the course in world units, and the Build
 * functions turn them into colliders, sprites and components, sharing one Art for pictures and
 * sounds. BuildExploreScene calls them in a fixed order: course, tokens, goal and crab, then the
 * player, the camera that follows it, the background and last the canvas. The player's parts and
 * the follow camera are handed on as return values to the game model and the buttons.
 */
#include "content/scenes/ExploreScene.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/IslandBuilders.h"
#include "content/scenes/IslandScene.h"
#include "content/scenes/UiDefs.h"
#include "core/GameController.h"
#include "menus/FPSDisplay.h"
#include "menus/MetaGameController.h"
#include "menus/Pause.h"
#include "online/InternetMonitor.h"
#include "platform/Camera.h"
#include "platform/Physics2D.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"
#include "world/AnimatedTile.h"
#include "world/AnimationController.h"
#include "world/ButtonHandler.h"
#include "world/ParallaxLayer.h"
#include "world/PatrolPath.h"
#include "world/PatrolWalker.h"
#include "world/PlatformerInput.h"
#include "world/PlayAudioClip.h"
#include "world/PlayerController.h"
#include "world/RespawnZone.h"
#include "world/SpawnPoint.h"
#include "world/TokenController.h"
#include "world/TokenInstance.h"
#include "world/VictoryBanner.h"
#include "world/VictoryZone.h"

namespace qw {

namespace {

using island::Art;
using P = UiPlacement;

// The course is drawn in tiles of half a unit; the player is half a unit tall, so the follow
// camera's size of 2 (what the close-up's back button returns to) shows eight of them.
constexpr float kTile = 0.5f;
// Pixels along the edge of a tile's picture. Divided by kTile it gives 128 / 0.5 = 256 pixels per
// unit, so one picture fills exactly one tile.
constexpr float kTilePixels = 128;
constexpr float kCameraSize = 2;
constexpr float kCameraDistance = 10;
constexpr Vector3 kFraming{0, 0.6f, 0};

// Layers: the crab and the player walk through each other.
constexpr int kCrabLayer = 9;
constexpr int kPlayerLayer = 10;

// Slightly above the top of "Start" at y 0. The SpawnPoint object and the player's first position
// both use it.
constexpr Vector3 kSpawn{0, 0.05f, 0};

// The course, left to right: tops of the ground pieces (x from, x to, top y).
struct Ground {
    const char* name;
    // `top` is the height walked on and the body hangs `depth` below it. Widths and depths must be
    // whole multiples of kTile: the tile counts are rounded, while the collider takes the exact
    // size.
    float from, to, top, depth;
};
constexpr float kGroundDepth = 4;
// "Start" and "Middle" leave the gap from 6 to 7, "Middle" and "High" leave 12 to 15 for the
// slope; the slope and gap constants below repeat these edges and have to move with them. "High"
// is one unit deeper so that its underside, 1 - 5 = -4, lines up with its neighbours'. "Ledge"
// floats over "End" with its underside at 1.1.
constexpr Ground kGrounds[] = {
    {"Start", -8, 6, 0, kGroundDepth},     {"Middle", 7, 12, 0, kGroundDepth},
    {"High", 15, 20, 1, kGroundDepth + 1}, {"End", 20, 36, 0, kGroundDepth},
    {"Ledge", 21.5f, 23.5f, 1.6f, 0.5f},
};
// The slope from the end of "Middle" up to "High".
constexpr Vector2 kSlopeFoot{12, 0}, kSlopeTop{15, 1};
// The water in the gap between "Start" and "Middle".
constexpr float kGapFrom = 6, kGapTo = 7;

// Five of them hang 0.45 above what is under them: at x 13.5 the slope is 0.5 high, so y is 0.95.
// The one at 6.5 hangs over the middle of the gap, to be taken in a jump.
const Vector2 kTokens[] = {{2.5f, 0.45f}, {6.5f, 0.95f},  {13.5f, 0.95f},
                           {17, 1.45f},   {22.5f, 2.05f}, {26, 0.45f}};
// Beyond the crab's beat, which ends at x 29, and short of the end wall, whose face is at 35.
constexpr float kGoalX = 31;

constexpr float kPlayerMaxSpeed = 2.6f;
constexpr float kPlayerJumpSpeed = 3;  // × 1.5 of the model: about 1 unit high
constexpr float kFallingGravity = 1.5f;
constexpr float kCrabSpeed = 0.8f;
// The jump sound's moment in the one-frame "Jump" state (8 per second): 1/16 s in the air, so
// that a frame off the ground on a bump stays silent.
constexpr float kHopAt = 0.5f;

constexpr Color kHudText = Color::White();
const island::Look kButtonLook{
    island::Picture{"ui/button_normal.png", 128, 64, 24}, Color::White(), {0.30f, 0.71f, 0.91f, 1}};
const island::Look kPanelLook{
    island::Picture{"ui/panel_dark.png", 96, 96, 24}, Color::White(), {0.17f, 0.22f, 0.33f, 0.92f}};
const island::TextDef kCaption{26, TextAlign::Center, true, kHudText};
const island::TextDef kTitle{40, TextAlign::Center, true, kHudText};

// The button's own text stays empty, because the caption is a separate definition that MakeButton
// puts on a child.
island::ButtonDef ButtonAt(const P& place) {
    return {{place, kButtonLook, std::nullopt}, kCaption};
}

Sprite Tile(const Art& art, const std::string& name) {
    return art.Get("explore/" + name + ".png", static_cast<int>(kTilePixels),
                   static_cast<int>(kTilePixels));
}

// With the default pivot, the middle of the picture's bottom edge, an object's position is its
// foot, so ground heights serve directly as y values. The renderer is returned so that a caller
// can set the colour in the same expression.
SpriteRenderer& Picture(SceneObject& object, Sprite sprite, float pixelsPerUnit,
                        Vector2 pivot = {0.5f, 0}) {
    SpriteRenderer& renderer = object.AddComponent<SpriteRenderer>(std::move(sprite));
    SpriteLook& look = object.AddComponent<SpriteLook>();
    look.pixelsPerUnit = pixelsPerUnit;
    look.pivot = pivot;
    return renderer;
}

// A tile whose top left corner is at (x, y), standing in the plane.
void PlaceTile(SceneObject& parent, const std::string& name, Sprite sprite, float x, float y) {
    SceneObject& tile = parent.CreateChild(name);
    // The pivot is at the bottom centre, hence half a tile right and a whole tile down from the
    // corner: (-8, 0) becomes (-7.75, -0.5). This is a world position, so the parent must already
    // be in its place; moving it afterwards would carry the tile along.
    tile.transform().SetPosition({x + kTile / 2, y - kTile, 0});
    Picture(tile, std::move(sprite), kTilePixels / kTile);
}

// One box collides for the whole piece and the tiles are only pictures, so there are no seams for
// a body to catch on. "Start", 14 wide and 4 deep, gets a box centred at (-1, -2) under 28 columns
// and 8 rows of tiles.
void BuildGround(SceneObject& course, const Art& art, const Ground& g) {
    SceneObject& ground = course.CreateChild(g.name);
    const float width = g.to - g.from;
    ground.transform().SetPosition({(g.from + g.to) / 2, g.top - g.depth / 2, 0});
    ground.AddComponent<BoxCollider2D>().SetSize({width, g.depth});
    const Sprite top = Tile(art, "ground_top"), fill = Tile(art, "ground_fill");
    // Rounded rather than cut off, since a float division that lands just under a whole number
    // would lose a column.
    const int columns = static_cast<int>(std::lround(width / kTile));
    const int rows = static_cast<int>(std::lround(g.depth / kTile));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            PlaceTile(ground, "Tile" + std::to_string(row) + "_" + std::to_string(column),
                      row == 0 ? top : fill, g.from + column * kTile, g.top - row * kTile);
}

// The slope: a turned box whose top runs from the foot to the top, drawn with tiles that stand in
// its turned plane, and plain dirt below it down to the ground's depth.
void BuildSlope(SceneObject& course, const Art& art) {
    SceneObject& slope = course.CreateChild("Slope");
    // From (12, 0) to (15, 1) this is (3, 1): a length of about 3.16 and an angle of about 18.4
    // degrees.
    const Vector2 along = kSlopeTop - kSlopeFoot;
    const float length = along.Length();
    const float degrees = std::atan2(along.y, along.x) * 180 / 3.14159265f;
    const Quaternion turn = Quaternion::Euler(0, 0, degrees);
    const Vector3 normal = turn.Rotate({0, 1, 0});
    const Vector2 middle = (kSlopeFoot + kSlopeTop) * 0.5f;
    // The centre lies half the depth below the middle of the top edge, measured along the turned
    // normal: from (13.5, 0.5) to about (14.13, -1.40). Going straight down instead would shift
    // the walkable edge away from the foot and the top.
    slope.transform().SetPosition(Vector3{middle.x, middle.y, 0} - normal * (kGroundDepth / 2));
    slope.transform().SetRotation(turn);
    slope.AddComponent<BoxCollider2D>().SetSize({length, kGroundDepth});

    const Sprite top = Tile(art, "ground_top"), fill = Tile(art, "ground_fill");
    // Rounded up so that the pictures cover the whole edge: 3.16 / 0.5 = 6.3 gives 7 columns, the
    // last running about 0.34 past the upper end. The collider keeps the exact length.
    const int columns = static_cast<int>(std::ceil(length / kTile));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < columns; ++column) {
            SceneObject& tile =
                slope.CreateChild("Tile" + std::to_string(row) + "_" + std::to_string(column));
            // Local to the turned box: its top edge is at half its depth.
            tile.transform().SetLocalPosition(
                {-length / 2 + (column + 0.5f) * kTile, kGroundDepth / 2 - (row + 1) * kTile, 0});
            // In the box's own turned plane: the picture's up along the slope's normal.
            Picture(tile, row == 0 ? top : fill, kTilePixels / kTile);
            tile.GetComponent<SpriteLook>()->inPlane = true;
        }
    // A child of the course, not of the slope, so these tiles stand upright. The 1e-3 keeps
    // rounding in x from adding a column at 15, and the names use x * 2 because x moves in halves:
    // 12 and 12.5 become 24 and 25.
    SceneObject& under = course.CreateChild("UnderSlope");
    for (int row = 0; row < static_cast<int>(kGroundDepth / kTile); ++row)
        for (float x = kSlopeFoot.x; x < kSlopeTop.x - 1e-3f; x += kTile)
            PlaceTile(under, "Fill" + std::to_string(row) + "_" + std::to_string(int(x * 2)), fill,
                      x, kSlopeFoot.y - row * kTile);
}

// Two columns of eight tiles fill the gap from y -0.15 down to -4.15. They have no collider, so a
// player who misses the jump drops through them into the FallZone trigger.
void BuildWater(SceneObject& course, const Art& art) {
    SceneObject& water = course.CreateChild("Water");
    std::vector<Sprite> frames;
    // A frame whose picture is missing is left out, so the list may hold fewer than four or none,
    // which the uses below check for.
    for (int i = 0; i < 4; ++i)
        if (Sprite s = Tile(art, "water_" + std::to_string(i))) frames.push_back(s);
    int n = 0;
    for (float x = kGapFrom; x < kGapTo - 1e-3f; x += kTile)
        for (int row = 0; row < 8; ++row) {
            SceneObject& tile = water.CreateChild("Tile" + std::to_string(n++));
            tile.transform().SetPosition({x + kTile / 2, -0.15f - (row + 1) * kTile, 0});
            Picture(tile, frames.empty() ? nullptr : frames[0], kTilePixels / kTile)
                .SetColor(frames.empty() ? Color{0.25f, 0.6f, 0.85f, 1} : Color::White());
            AnimatedTile& animated = tile.AddComponent<AnimatedTile>();
            // Just the surface row gets the frames. The rows below get an empty list and keep one
            // still picture: the third loaded frame if there are more than two, otherwise the
            // first.
            animated.animatedSprites = row == 0 ? frames : std::vector<Sprite>{};
            animated.minSpeed = 3;
            animated.maxSpeed = 5;
            if (row > 0 && frames.size() > 2)
                tile.GetComponent<SpriteRenderer>()->SetSprite(frames[2]);
        }
}

// The background: the sky fixed on the screen, two bands of hills that move slower than the
// course. Created after the follow camera, so they follow where it went this frame.
void BuildBackground(Scene& scene, const Art& art) {
    SceneObject& sky = scene.CreateObject("Sky");
    // A scale of 1 in x and y takes over the camera's whole movement; 0 in z leaves the depth
    // alone.
    sky.AddComponent<ParallaxLayer>().movementScale = {1, 1, 0};
    SceneObject& skyPicture = sky.CreateChild("Picture");
    skyPicture.transform().SetLocalPosition({0, -12, 40});
    // At 512 / 26 pixels per unit the picture is 26 units wide and high, far more than the 4 units
    // of height the camera shows, and its foot is set 12 down to surround the view.
    Picture(skyPicture, art.Get("explore/sky.png", 512, 512), 512 / 26.0f);

    struct Band {
        const char* name;
        const char* file;
        const char* fill;
        Vector3 scale;
        float y, z;
    };
    // Stretched twice as tall as drawn, and low enough that no view sees below them.
    const Band bands[] = {{"HillsFar",
                           "explore/hills_far.png",
                           "explore/hills_far_fill.png",
                           {0.8f, 0.9f, 0},
                           -2.6f,
                           30},
                          {"HillsNear",
                           "explore/hills_near.png",
                           "explore/hills_near_fill.png",
                           {0.5f, 0.7f, 0},
                           -3.0f,
                           20}};
    for (const Band& band : bands) {
        SceneObject& layer = scene.CreateObject(band.name);
        // The share of the camera's movement that the layer takes over. When the camera moves 10
        // to the right, the far hills go 8 with it and slide 2 across the screen, while the near
        // ones slide 5 and so look closer.
        layer.AddComponent<ParallaxLayer>().movementScale = band.scale;
        const Sprite picture = art.Get(band.file, 1024, 256);
        const Sprite fill = art.Get(band.fill, 32, 32);
        // Nine pieces centred from -24 to 40 cover the layer from -28 to 44. The step of 8 has to
        // equal a piece's width, 1024 pixels at 128 per unit, or gaps would show.
        for (int i = -3; i < 6; ++i) {
            SceneObject& piece = layer.CreateChild("Piece" + std::to_string(i + 3));
            piece.transform().SetLocalPosition({i * 8.0f, band.y, band.z});
            piece.transform().SetLocalScale({1, 2, 1});
            Picture(piece, picture, 1024 / 8.0f);
            // Below the band, down past the lowest view.
            SceneObject& under = layer.CreateChild("Under" + std::to_string(i + 3));
            under.transform().SetLocalPosition({i * 8.0f, band.y - 10, band.z});
            // At 4 pixels per unit the fill is 8 units square; stretched by 10 / 8 it is 10 tall,
            // and its top meets the band's foot exactly. Without its picture it would be a plain
            // block, so it is made clear.
            Picture(under, fill, 32 / 8.0f).SetColor(fill ? Color::White() : Color::Clear());
            under.transform().SetLocalScale({1, 10.0f / 8, 1});
        }
    }
}

// Losing the ground leads to "Jump" from any state, and "Jump" leads back only to "Idle", so a
// player who lands running passes through "Idle" on the way to "Walk". Missing pictures shorten a
// state's frame list, but the states and transitions stay.
std::shared_ptr<AnimatorController> ExplorerController(const Art& art) {
    auto controller = std::make_shared<AnimatorController>("Explorer");
    controller->AddBool("grounded");
    controller->AddFloat("velocityX");
    auto frame = [&](const std::string& name) {
        return art.Get("player/alpha1_" + name + ".png", 128, 192);
    };
    std::vector<Sprite> idle, walk, jump;
    if (Sprite s = frame("idle")) idle.push_back(s);
    for (int i = 0; i < 4; ++i)
        if (Sprite s = frame("walk_" + std::to_string(i))) walk.push_back(s);
    if (Sprite s = frame("walk_1")) jump.push_back(s);
    controller->AddState("Idle", idle, 8);
    controller->AddState("Walk", walk, 10);
    // A hop as the feet leave the ground, once per time in the air (a jump or a fall).
    controller->AddState("Jump", jump, 8)
        .AddBehaviour<PlayAudioClip>([clip = art.Sound("jump.wav")](PlayAudioClip& hop) {
            // The clip is captured by value, so it does not depend on `art`, which is gone once
            // the scene is built. A missing jump.wav leaves it unset silently; a broken one is
            // logged by Art::Sound.
            hop.clip = clip;
            hop.t = kHopAt;
        });
    // Without the test for the ground, this transition and the one to "Jump" could both hold while
    // the player moves through the air.
    controller->AddTransition("Idle", "Walk").WhenAbove("velocityX", 0.05f).WhenTrue("grounded");
    controller->AddTransition("Walk", "Idle").WhenBelow("velocityX", 0.05f);
    controller->AddTransition(AnimatorController::kAnyState, "Jump").WhenFalse("grounded");
    controller->AddTransition("Jump", "Idle").WhenTrue("grounded");
    return controller;
}

// The parts of the player that later steps wire up. The pointers own nothing, and BuildExplorer
// sets all four before it returns, so its callers use them unchecked.
struct ExplorePlayer {
    SceneObject* object = nullptr;
    PlatformerInput* input = nullptr;
    AnimationController* character = nullptr;
    PlayerController* controller = nullptr;
};

ExplorePlayer BuildExplorer(Scene& scene, const Art& art) {
    ExplorePlayer player;
    SceneObject& o = scene.CreateObject("Player");
    player.object = &o;
    o.SetTag("Player");
    o.SetLayer(kPlayerLayer);
    o.transform().SetPosition(kSpawn);
    o.AddComponent<Body2D>();
    CapsuleCollider2D& capsule = o.AddComponent<CapsuleCollider2D>();
    capsule.SetSize({0.26f, 0.46f});
    // Half the capsule's height, which puts its lower end at the object's position, where the
    // picture's foot is too. The picture is 192 / 384 = 0.5 units tall.
    capsule.SetOffset({0, 0.23f});
    Picture(o, art.Get("player/alpha1_idle.png", 128, 192), 384);
    o.AddComponent<Animator>(ExplorerController(art));
    // Before the character, so its frame hook reads this frame's input.
    player.input = &o.AddComponent<PlatformerInput>();
    AnimationController& character = o.AddComponent<AnimationController>();
    character.maxSpeed = kPlayerMaxSpeed;
    character.jumpTakeOffSpeed = kPlayerJumpSpeed;
    character.gravityModifier = kFallingGravity;
    player.character = &character;
    // The input had to be added first, so it can be given its character only now.
    player.input->character = character;
    // Marks the player for the tokens and the goal; the side view moves it by its character.
    PlayerController& controller = o.AddComponent<PlayerController>();
    controller.SetEnabled(false);
    player.controller = &controller;
    return player;
}

void BuildCrab(Scene& scene, const Art& art) {
    SceneObject& path = scene.CreateObject("CrabPath");
    path.transform().SetPosition({27, 0, 0});
    PatrolPath& patrol = path.AddComponent<PatrolPath>();
    // Both ends are relative to the path object at x 27, so the beat runs from 24 to 29 on "End",
    // and the crab is placed at its left end.
    patrol.startPosition = {-3, 0};
    patrol.endPosition = {2, 0};

    SceneObject& crab = scene.CreateObject("Crab");
    crab.SetLayer(kCrabLayer);
    crab.transform().SetPosition({24, 0.05f, 0});
    crab.AddComponent<Body2D>();
    BoxCollider2D& box = crab.AddComponent<BoxCollider2D>();
    box.SetSize({0.4f, 0.26f});
    box.SetOffset({0, 0.13f});
    Picture(crab, art.Get("explore/crab_walk_0.png", 128, 96), 256);
    auto controller = std::make_shared<AnimatorController>("Crab");
    // The same two parameters as the explorer's, though the crab's single state has no transition
    // that tests them.
    controller->AddBool("grounded");
    controller->AddFloat("velocityX");
    std::vector<Sprite> walk;
    for (int i = 0; i < 4; ++i)
        if (Sprite s = art.Get("explore/crab_walk_" + std::to_string(i) + ".png", 128, 96))
            walk.push_back(s);
    controller->AddState("Walk", walk, 8);
    crab.AddComponent<Animator>(controller);
    PatrolWalker& walker = crab.AddComponent<PatrolWalker>();
    AnimationController& character = crab.AddComponent<AnimationController>();
    // The limit is 1.2 against a walking speed of 0.8, so it stays above what the walker asks for.
    character.maxSpeed = kCrabSpeed * 1.5f;
    walker.character = character;
    walker.path = patrol;
    walker.speed = kCrabSpeed;
}

void BuildTokens(Scene& scene, const Art& art) {
    SceneObject& root = scene.CreateObject("Tokens");
    // Made once and shared, so the pictures and the sound are not fetched again for each token.
    const island::TokenLook look{art, 200, 0.16f};
    int number = 0;
    for (const Vector2& at : kTokens)
        island::MakeToken(root, "Token" + std::to_string(++number), {at.x, at.y, 0}, look);
    scene.CreateObject("TokenController").AddComponent<TokenController>();
}

void BuildGoal(Scene& scene, const Art& art) {
    SceneObject& goal = scene.CreateObject("Goal");
    goal.transform().SetPosition({kGoalX, 0, 0});
    Picture(goal, art.Get("explore/goal_flag.png", 96, 192), 192);
    BoxCollider2D& zone = goal.AddComponent<BoxCollider2D>();
    zone.SetTrigger(true);
    // With the offset of half its height, the zone reaches from the ground to 1.2, so a player at
    // the top of a jump of about 1 unit still touches it.
    zone.SetSize({0.6f, 1.2f});
    zone.SetOffset({0, 0.6f});
    goal.AddComponent<VictoryZone>();
}

FollowCamera& BuildSideCamera(Scene& scene, SceneObject& player) {
    SceneObject& rig = scene.CreateObject("MainCamera");
    Camera& camera = rig.AddComponent<Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kCameraSize);
    FollowCamera& follow = rig.AddComponent<FollowCamera>();
    // The size is set on the follow camera as well as on the camera, because the follow camera's
    // value is the one the look-ahead view returns to.
    follow.SetOrthographicSize(kCameraSize);
    follow.followOffset = {0, 0, -kCameraDistance};
    follow.follow = player;
    rig.AddComponent<CameraFraming>().SetFramingOffset(kFraming);
    // Starts the camera where following will hold it, here (0, 0.65, -10), so that the first frame
    // does not have to travel to the player.
    rig.transform().SetPosition(player.transform().position() + kFraming + follow.followOffset);
    return follow;
}

// The joystick at the bottom left, the jump button at the bottom right, the look-ahead button
// with its panel, pause, the frame rate and the connection line; the goal's banner.
void BuildCanvas(Scene& scene, const Art& art, ExplorePlayer& player, FollowCamera& follow) {
    SceneObject& canvas = scene.CreateObject("Canvas");

    // A place is an anchor, an offset and a size, with y growing downwards: {0, 1} is the bottom
    // left corner, and {36, -36} moves in from it to the right and up.
    SceneObject& joystickPanel =
        island::MakeUi(canvas, "JoystickPanel",
                       {P::At({0, 1}, {36, -36}, {200, 200}), std::nullopt, std::nullopt}, art);
    player.input->joystick = island::MakeJoystick(joystickPanel, art);

    Button& jump = island::MakeButton(canvas, "JumpButton", "Jump",
                                      ButtonAt(P::At({1, 1}, {-40, -60}, {170, 110})), art);
    jump.AddListener(player.input->Bind(&PlatformerInput::OnJumpButton));

    Button& lookAhead = island::MakeButton(canvas, "LookAheadButton", "Look ahead",
                                           ButtonAt(P::At({1, 0}, {-24, 24}, {200, 60})), art);
    SceneObject& aheadPanel =
        island::MakePanel(canvas, "LookAheadPanel", false,
                          {P::At({0.5f, 0}, {0, 24}, {360, 70}), kPanelLook, std::nullopt}, art);
    // A child of the panel, so it is shown and hidden together with it.
    Button& back = island::MakeButton(aheadPanel, "BackButton", "Back",
                                      ButtonAt(P::At({1, 0.5f}, {-10, 0}, {130, 50})), art);
    island::MakeLabel(aheadPanel, "Text", "Looking ahead",
                      {P::At({0, 0.5f}, {16, 0}, {200, 50}), std::nullopt, kCaption}, art);
    // Sits on the look-ahead button's own object but also serves the back button, so one handler
    // knows the joystick panel, the camera and the panel for both directions.
    ButtonHandler& handler = lookAhead.sceneObject().AddComponent<ButtonHandler>();
    handler.Joystick = joystickPanel;
    handler.virtualCamera = follow;
    handler.newCanvas = aheadPanel;
    lookAhead.AddListener(handler.Bind(&ButtonHandler::OnButtonClick));
    back.AddListener(handler.Bind(&ButtonHandler::OnBackButtonClick));

    Button& pauseButton = island::MakeButton(canvas, "PauseButton", "Pause",
                                             ButtonAt(P::At({0, 0}, {24, 24}, {150, 60})), art);
    SceneObject& pausePanel =
        island::MakePanel(canvas, "PauseMenu", false,
                          {P::At({0.5f, 0.5f}, {0, 0}, {420, 260}), kPanelLook, std::nullopt}, art);
    island::MakeLabel(pausePanel, "Title", "Paused",
                      {P::At({0.5f, 0}, {0, 30}, {360, 60}), std::nullopt, kTitle}, art);
    Button& resume = island::MakeButton(pausePanel, "ResumeButton", "Resume",
                                        ButtonAt(P::At({0.5f, 1}, {0, -40}, {220, 70})), art);
    // On an object of its own rather than on the panel, which starts hidden while the pause button
    // already has to work.
    Pause& pause = scene.CreateObject("Pause").AddComponent<Pause>();
    pause.pauseMenuUI = pausePanel;
    pauseButton.AddListener(pause.Bind(&Pause::PauseGame));
    resume.AddListener(pause.Bind(&Pause::ResumeGame));

    // Starts at x 190, just right of the pause button, which ends at 24 + 150 = 174. This label
    // and the status one begin empty, and the components that receive them sit on objects outside
    // the canvas.
    TextLabel& fps = island::MakeLabel(canvas, "FPSText", "",
                                       {P::At({0, 0}, {190, 30}, {160, 40}), std::nullopt,
                                        island::TextDef{24, TextAlign::Left, false, kHudText}},
                                       art);
    scene.CreateObject("FPSDisplay").AddComponent<FPSDisplay>().fpsText = fps;
    TextLabel& status =
        island::MakeLabel(canvas, "ConnectionStatusText", "",
                          {P::At({0.5f, 1}, {0, -20}, {400, 40}), std::nullopt,
                           island::TextDef{26, TextAlign::Center, true, Color{1, 0.45f, 0.4f, 1}}},
                          art);
    scene.CreateObject("InternetMonitor").AddComponent<InternetMonitor>().connectionStatusText =
        status;

    // Made last of the canvas's children, so that it lies over the others; the offset of -120 puts
    // it above the middle of the screen.
    SceneObject& banner = island::MakePanel(
        canvas, "GoalBanner", false,
        {P::At({0.5f, 0.5f}, {0, -120}, {420, 90}), kPanelLook, std::nullopt}, art);
    island::MakeLabel(banner, "Text", "Goal reached!", {P::Fill(8), std::nullopt, kTitle}, art);
    scene.CreateObject("VictoryBanner").AddComponent<VictoryBanner>().banner = banner;
}

}  // namespace

void BuildExploreScene(Scene& scene, const std::filesystem::path& artDir) {
    const Art art(artDir);
    // These settings are static and not part of the scene, so they are made here on every build,
    // before the first collider exists.
    Physics2DSettings::SetPlane(Plane2D::Side);
    Physics2DSettings::SetLayersCollide(kCrabLayer, kPlayerLayer, false);

    SceneObject& spawn = scene.CreateObject("SpawnPoint");
    spawn.transform().SetPosition(kSpawn);
    spawn.AddComponent<SpawnPoint>();

    SceneObject& course = scene.CreateObject("Course");
    for (const Ground& g : kGrounds) BuildGround(course, art, g);
    BuildSlope(course, art);
    BuildWater(course, art);
    // The course's ends: walls nobody walks past.
    for (float x : {-7.5f, 35.5f}) {
        // Each wall stands on the outermost unit of "Start" or "End", from y 0 to 6, which leaves
        // x from -7 to 35 to walk in.
        SceneObject& wall = course.CreateChild(x < 0 ? "StartWall" : "EndWall");
        wall.transform().SetPosition({x, 3, 0});
        wall.AddComponent<BoxCollider2D>().SetSize({1, 6});
    }
    SceneObject& fall = course.CreateChild("FallZone");
    fall.transform().SetPosition({15, -4, 0});
    BoxCollider2D& fallArea = fall.AddComponent<BoxCollider2D>();
    fallArea.SetTrigger(true);
    // Covers x from -25 to 55 and y from -5 to -3, wider than the course, so a fall at any point
    // of it ends here. The ground tops are at 0 or higher, so nobody walking touches it.
    fallArea.SetSize({80, 2});
    fall.AddComponent<RespawnZone>();

    BuildTokens(scene, art);
    BuildGoal(scene, art);
    BuildCrab(scene, art);
    // The player comes before the camera, which needs its object to follow and its position to
    // start from.
    ExplorePlayer player = BuildExplorer(scene, art);
    FollowCamera& follow = BuildSideCamera(scene, *player.object);
    BuildBackground(scene, art);

    GameController& game = scene.CreateObject("GameController").AddComponent<GameController>();
    // The model gets the same player, spawn point and camera that were built above; the player is
    // represented by its PlayerController, although that component is disabled.
    game.model->player = *player.controller;
    game.model->spawnPoint = spawn;
    game.model->virtualCamera = follow;
    MetaGameController& meta =
        scene.CreateObject("MetaGameController").AddComponent<MetaGameController>();
    meta.gameController = game;

    // Comes after the player and the camera, because the buttons are bound to the player's input
    // and to a handler that holds the follow camera.
    BuildCanvas(scene, art, player, follow);
}

void RegisterExploreScene(std::filesystem::path artDir) {
    // The default is filled in here, before the capture, so every later build of the scene uses
    // the same folder.
    if (artDir.empty()) artDir = DefaultArtDirectory();
    // The path is copied into the builder, which runs after this function has returned.
    SceneManager::RegisterScene(kExploreSceneName,
                                [artDir](Scene& scene) { BuildExploreScene(scene, artDir); });
}

}  // namespace qw
