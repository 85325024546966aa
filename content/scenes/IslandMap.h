#pragma once

#include <vector>

#include "platform/Types.h"
#include "platform/WorldLook.h"

// The island's geography: the line of its coast, the height of its ground and the paths from the
// start to the places of the game. The builders place what stands on the island from here, so
// paths lead where the characters are, nothing blocks a path and nothing stands in the sea.
// Positions are world (x, z): x east, z north (away from the camera).
namespace qw::island {

inline constexpr float kSeaLevel = -0.4f;

// The places of the game; the characters, zones and buildings stand here.
inline constexpr Vector3 kStartPosition{0, 0, 0};
inline constexpr Vector3 kGuidePosition{1.5f, 0, 0.5f};
inline constexpr Vector3 kTeacherPosition{3, 0, 4.5f};
inline constexpr Vector3 kShopPosition{8, 0, 0};  // its zone's middle
inline constexpr Vector3 kGatePosition{-8, 0, 0};
// The shop's hut and the gate's arch stand behind their zones, at the far end of their paths.
inline constexpr Vector3 kHutPosition{8, 0, 3.1f};
inline constexpr Vector3 kArchPosition{-8, 0, 2.9f};
// A hill in the south-west with a view over the island.
inline constexpr Vector2 kHillTop{-6.5f, -6.5f};
inline constexpr float kHillHeight = 1.5f;

// How far (x, z) lies inland from the water's line, in world units (negative: out at sea).
float Inland(float x, float z);
// The ground's height at (x, z): flat at 0 inland, the hill, a sandy beach sloping into the sea.
float GroundHeight(float x, float z);
// Ground lower than this is sand.
inline constexpr float kSandLevel = -0.06f;
// The player walks no closer to the water than this (Inland): walls stand along it, so the
// beach stays walkable down to its wet edge.
inline constexpr float kWalkableInland = 0.9f;
// The point `inland` units inside the water's line in the direction `angle` (radians, from +x
// towards +z) seen from the origin.
Vector2 CoastPoint(float angle, float inland);

// The paths, from the start to: the shop's hut, the gate's arch, the teacher and on to the
// north-east shore, the north beach, and the hill. Plaza is the round place at the start.
enum class Path { Shop, Gate, Teacher, North, Hill, Plaza };
inline constexpr int kPathCount = 6;
// Each as drawn on the ground: a smooth line through its waypoints.
const std::vector<GroundPath>& Paths();
// The point a `fraction` of its length along a path (0 its start, 1 its end).
Vector2 AlongPath(Path path, float fraction);
// How far (x, z) is from the nearest path's edge (negative: on a path).
float DistanceFromPaths(float x, float z);

}  // namespace qw::island
