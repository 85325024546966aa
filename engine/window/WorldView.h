#pragma once

#include <array>
#include <optional>
#include <span>

#include "platform/Camera.h"
#include "platform/Scene.h"
#include "platform/Types.h"

// The view of the world through the scene's main camera. World axes: x to the right, y up and z
// away from a camera that is not rotated; the camera's rotation turns that view, its transform
// is the eye's position.
namespace qw::engine {

// A 4 × 4 matrix in the column-major order GL reads.
struct Matrix4 {
    std::array<float, 16> m{};

    static Matrix4 Identity();
    float& At(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float At(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
    Matrix4 operator*(const Matrix4& o) const;
    // The point's clip coordinates (x, y, z, w).
    Vector4 Transform(Vector3 point) const;
};

class WorldView {
  public:
    // The view through `camera` onto a `width` × `height` surface.
    WorldView(const Camera& camera, int width, int height);
    // The view through the scene's main camera: the first enabled camera on a shown object, in
    // creation order (the rule Camera::Main follows); nothing when the scene has none.
    static std::optional<WorldView> OfMainCamera(const Scene& scene, int width, int height);

    Vector3 eye() const noexcept { return eye_; }
    Vector3 right() const noexcept { return right_; }
    Vector3 up() const noexcept { return up_; }
    Vector3 forward() const noexcept { return forward_; }
    // World → clip space.
    const Matrix4& viewProjection() const noexcept { return viewProjection_; }

    // The world may be drawn into a viewport wider and taller than the surface by `marginX` and
    // `marginY` pixels on each side, the surface its middle, through drawProjection(), which puts
    // every point on the pixel viewProjection() puts it on. A triangle that crosses the surface's
    // edge then lies inside the viewport, so the driver's clipper does not cut it into pieces (a
    // software rasteriser sets up and bins every piece on the calling thread); the framebuffer's
    // edge still cuts it, pixel by pixel. Culling keeps to the surface (MayShow).
    void Widen(int marginX, int marginY);
    const Matrix4& drawProjection() const noexcept { return drawProjection_; }
    // The viewport drawProjection() is for: x, y, width, height as glViewport takes them.
    const std::array<int, 4>& drawViewport() const noexcept { return drawViewport_; }
    // The surface's own viewport, which viewProjection() is for.
    std::array<int, 4> surfaceViewport() const noexcept { return {0, 0, width_, height_}; }

    // Distance of `point` in front of the eye, along the view direction.
    float Depth(Vector3 point) const { return Vector3::Dot(point - eye_, forward_); }
    // The surface pixel (from the top left) that `point` is drawn at; nothing when it lies behind
    // the eye or outside the depth range.
    std::optional<Vector2> ToScreen(Vector3 point) const;
    // False when the box from `lo` to `hi` lies wholly outside the view (beyond one side of it,
    // or of the depth range); true when it may show.
    bool MayShow(Vector3 lo, Vector3 hi) const;
    // The same for what lies within the hull of `points`.
    bool MayShow(std::span<const Vector3> points) const;
    // Where a ball lies against the view: wholly beyond one of its sides or of the depth range
    // (so nothing in it may show), wholly inside (all of it may), or across a side, where
    // MayShow tells. Five or six dot products: cheaper than MayShow's corners.
    enum class Ball { Outside, Inside, Across };
    Ball Classify(Vector3 centre, float radius) const;

    static constexpr float kNear = 0.1f, kFar = 600.0f;

  private:
    Vector3 eye_, right_, up_, forward_;
    int width_, height_;
    Matrix4 viewProjection_;
    // The six sides of the view as planes (normal, offset) with unit normals facing inwards.
    std::array<Vector4, 6> sides_;
    Matrix4 drawProjection_;
    std::array<int, 4> drawViewport_;
};

}  // namespace qw::engine
