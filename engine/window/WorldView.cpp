/*
 * Turns a camera into one world-to-clip matrix, from which both drawing and culling follow. The
 * constructor builds that matrix and cuts six side planes out of it. ToScreen and MayShow
 * transform points by it, while Classify measures against the planes. Widen changes only the
 * separate matrix and viewport used for drawing, so culling and screen positions stay tied to the
 * real surface.
 */
#include "engine/window/WorldView.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/KeptComponents.h"
#include "platform/SceneObject.h"

namespace qw::engine {

Matrix4 Matrix4::Identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) r.At(i, i) = 1;
    return r;
}

// On a point, `o` acts first and this matrix second.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, column);
            r.At(row, column) = sum;
        }
    return r;
}

Vector4 Matrix4::Transform(Vector3 p) const {
    auto row = [&](int r) { return At(r, 0) * p.x + At(r, 1) * p.y + At(r, 2) * p.z + At(r, 3); };
    return {row(0), row(1), row(2), row(3)};
}

// Sizes below 1 become 1, so the aspect ratio never divides by zero.
WorldView::WorldView(const Camera& camera, int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
    const Transform& t = camera.transform();
    const Quaternion rotation = t.rotation();
    eye_ = t.position();
    right_ = rotation.Rotate({1, 0, 0});
    up_ = rotation.Rotate({0, 1, 0});
    forward_ = rotation.Rotate({0, 0, 1});

    // World → eye space (x right, y up, z forward).
    Matrix4 view = Matrix4::Identity();
    const Vector3 axes[] = {right_, up_, forward_};
    for (int r = 0; r < 3; ++r) {
        view.At(r, 0) = axes[r].x;
        view.At(r, 1) = axes[r].y;
        view.At(r, 2) = axes[r].z;
        // Moves the eye to the origin: with an unrotated camera at z = -10, the world origin gets
        // eye-space z = 10.
        view.At(r, 3) = -Vector3::Dot(axes[r], eye_);
    }
    // Eye space → clip space; the forward axis maps onto GL's depth, near at -1.
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    Matrix4 projection;
    if (camera.orthographic()) {
        const float size = std::max(1e-3f, camera.orthographicSize());
        // The size is half the view's height: at size 5, a point 5 units up lands on clip y = 1,
        // the top edge.
        projection.At(0, 0) = 1 / (size * aspect);
        projection.At(1, 1) = 1 / size;
        projection.At(2, 2) = 2 / (kFar - kNear);
        projection.At(2, 3) = -(kFar + kNear) / (kFar - kNear);
        projection.At(3, 3) = 1;
    } else {
        // At 0 degrees the tangent below would be zero and at 180 it would blow up; 90 degrees
        // gives f = 1.
        const float degrees = std::clamp(camera.fieldOfView(), 1.0f, 179.0f);
        const float f = 1 / std::tan(degrees * 3.14159265f / 360.0f);
        projection.At(0, 0) = f / aspect;
        projection.At(1, 1) = f;
        projection.At(2, 2) = (kFar + kNear) / (kFar - kNear);
        projection.At(2, 3) = -2 * kFar * kNear / (kFar - kNear);
        // Makes w the distance along the forward axis, so dividing by w gives perspective; At(3,
        // 3) stays 0 from the matrix's initial zeros.
        projection.At(3, 2) = 1;
    }
    viewProjection_ = projection * view;
    // Clip x, y and z each lie between -w and w: the planes w + x, w - x, … are the sides.
    const Matrix4& m = viewProjection_;
    for (int side = 0; side < 6; ++side) {
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        const int axis = side / 2;
        Vector4 plane{m.At(3, 0) + sign * m.At(axis, 0), m.At(3, 1) + sign * m.At(axis, 1),
                      m.At(3, 2) + sign * m.At(axis, 2), m.At(3, 3) + sign * m.At(axis, 3)};
        const float length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
        // Unit normals make a plane's result a distance in world units, which Classify compares
        // with a radius.
        if (length > 0)
            plane = {plane.x / length, plane.y / length, plane.z / length, plane.w / length};
        sides_[static_cast<std::size_t>(side)] = plane;
    }
    drawProjection_ = viewProjection_;
    drawViewport_ = {0, 0, width_, height_};
}

void WorldView::Widen(int marginX, int marginY) {
    marginX = std::max(0, marginX);
    marginY = std::max(0, marginY);
    drawViewport_ = {-marginX, -marginY, width_ + 2 * marginX, height_ + 2 * marginY};
    // Clip x and y shrink as the viewport grows, so the viewport's scale brings them back.
    const float sx = static_cast<float>(width_) / static_cast<float>(drawViewport_[2]);
    const float sy = static_cast<float>(height_) / static_cast<float>(drawViewport_[3]);
    // Starts again from the unwidened matrix, so repeated calls don't compound. For width 1000 and
    // margin 500, sx is 0.5: the right edge moves from x = 1 to 0.5, which is still pixel 1000 in
    // a viewport from -500 to 1500.
    drawProjection_ = viewProjection_;
    for (int column = 0; column < 4; ++column) {
        drawProjection_.At(0, column) *= sx;
        drawProjection_.At(1, column) *= sy;
    }
}

std::optional<WorldView> WorldView::OfMainCamera(const Scene& scene, int width, int height) {
    const Camera* found = nullptr;
    ForEachKept<Camera>(scene, [&](const Camera& camera) {
        if (camera.IsActiveAndEnabled()) found = &camera;
        return found == nullptr;
    });
    if (!found) return std::nullopt;
    return WorldView(*found, width, height);
}

std::optional<Vector2> WorldView::ToScreen(Vector3 point) const {
    const Vector4 clip = viewProjection_.Transform(point);
    // Must come before the division: a negative w would mirror a point behind the eye into view.
    // Points beside the view still return a pixel, outside the surface.
    if (clip.w <= 0) return std::nullopt;
    const float x = clip.x / clip.w, y = clip.y / clip.w, z = clip.z / clip.w;
    if (z < -1 || z > 1) return std::nullopt;
    return Vector2{(x + 1) / 2 * static_cast<float>(width_),
                   (1 - y) / 2 * static_cast<float>(height_)};
}

bool WorldView::MayShow(Vector3 lo, Vector3 hi) const {
    Vector3 corners[8];
    for (int corner = 0; corner < 8; ++corner)
        corners[corner] = {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                           corner & 4 ? hi.z : lo.z};
    return MayShow(corners);
}

// Comparing with w instead of dividing by it keeps points behind the eye usable. The answer errs
// towards true: points outside different sides, with no side common to all, still count as
// showing. An empty span gives false.
bool WorldView::MayShow(std::span<const Vector3> points) const {
    // Per side of the clip volume (x, y, z against ±w), whether every point lies beyond it.
    bool beyond[6] = {true, true, true, true, true, true};
    for (const Vector3& point : points) {
        const Vector4 c = viewProjection_.Transform(point);
        const float axes[3] = {c.x, c.y, c.z};
        for (int a = 0; a < 3; ++a) {
            beyond[2 * a] = beyond[2 * a] && axes[a] < -c.w;
            beyond[2 * a + 1] = beyond[2 * a + 1] && axes[a] > c.w;
        }
    }
    for (bool b : beyond)
        if (b) return false;
    return true;
}

WorldView::Ball WorldView::Classify(Vector3 centre, float radius) const {
    Ball ball = Ball::Inside;
    for (const Vector4& side : sides_) {
        const float distance = side.x * centre.x + side.y * centre.y + side.z * centre.z + side.w;
        if (distance < -radius) return Ball::Outside;
        // Not final, as a later side may still return Outside. With radius 2, distance -1 is
        // Across and -3 is Outside.
        if (distance < radius) ball = Ball::Across;
    }
    return ball;
}

}  // namespace qw::engine
