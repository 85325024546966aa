#pragma once

#include <optional>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Types.h"

// How the world's pieces look when the window draws them. Scene data sets these; game code never
// reads them, and an object without one is drawn with the defaults below.
namespace qw {

// A path drawn on the ground: a line through `points` (world x, z), `width` units wide, with
// round ends and bends.
struct GroundPath {
    std::vector<Vector2> points;
    float width = 1.5f;
    bool operator==(const GroundPath&) const = default;
};

// The look of the ground of a TerrainCollider3D on the same object: a picture tiled over it, a
// second one blended in along the outer edge or below a height (a beach), paths drawn over it,
// and the sea around it.
class TerrainLook : public Component {
  public:
    // Tiled over the ground; empty: the tint alone.
    Sprite ground;
    // Shown along the outer edge of a heightfield, fading out over `shoreWidth`; empty: none.
    Sprite shore;
    float tileSize = 4;    // world units per repeat of the pictures
    float shoreWidth = 3;  // world units
    Color tint = Color::White();
    // Ground lower than this world height shows the shore picture too, fading in over
    // `shoreBlend` of height: a beach that follows any coastline. Empty: only along the edge.
    std::optional<float> shoreLevel;
    float shoreBlend = 0.1f;
    // Paths in their own picture (tiled as the ground is), with a darker rim on the ground
    // beside them; without a picture, no paths are drawn.
    Sprite path;
    std::vector<GroundPath> paths;
    // A flat sea at `seaLevel` (world height) as far as the eye sees; the ground just above it
    // is wet and edged with foam.
    bool sea = true;
    float seaLevel = -0.4f;
    Color seaColor{0.27f, 0.62f, 0.80f, 1.0f};
};

// The look of a SpriteRenderer on the same object: its size in the world, the point of the
// picture that sits at the object's position, whether it stands facing the camera (characters,
// tokens) or lies on the ground (shadows, marks), and a shadow drawn under it.
class SpriteLook : public Component {
  public:
    static constexpr float kDefaultPixelsPerUnit = 100;

    float pixelsPerUnit = kDefaultPixelsPerUnit;
    // A fraction of the picture from its bottom left: (0.5, 0) is the middle of its bottom edge.
    Vector2 pivot{0.5f, 0};
    // Lies flat on the ground, the picture's top towards the object's forward (z) axis.
    bool flat = false;
    // Stands in the object's own x-y plane and turns with it (a slope's tiles in a side view),
    // instead of facing the camera; drawn among the standing pieces.
    bool inPlane = false;
    // World size of a renderer with no picture, drawn as a soft disc in its colour.
    Vector2 plainSize{0.5f, 0.5f};
    // Laid on the ground under the object, `shadowWidth` world units wide; empty: none.
    Sprite shadow;
    float shadowWidth = 1;
    // A plant: its top sways in the wind and bends away from the actor that the global shader
    // values "_ActorPosition", "_InteractionRadius" and "_InteractionStrength" describe, while its
    // bottom edge stays rooted.
    bool foliage = false;
};

// The sun: the world is lit along this object's forward (z) axis. Without one the light comes
// from above, a little from the left and from the viewer's side.
class SunLook : public Component {};

}  // namespace qw
