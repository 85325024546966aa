#include "engine/window/SpriteDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/runtime/KeptComponents.h"
#include "engine/runtime/SceneStructure.h"
#include "engine/window/GlProgram.h"
#include "engine/window/UiTree.h"
#include "platform/Camera.h"
#include "platform/Clock.h"

namespace qw::engine {

namespace {
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 root;
uniform mat4 viewProjection;
uniform float time;
uniform vec4 actor;
uniform float radius;
uniform float strength;
out vec2 fragmentUv;
out vec4 fragmentColor;
// A plant's vertex (root.w > 0: its height fraction) sways with the wind and is pushed away
// from the actor, more the closer the actor stands to the plant's root and the higher it sits.
void main() {
    vec3 p = position;
    if (root.w > 0.0) {
        vec2 away = root.xz - actor.xz;
        float d = length(away);
        float near = radius > 0.0 ? clamp(1.0 - d / radius, 0.0, 1.0) : 0.0;
        vec2 direction = d > 1e-4 ? away / d : vec2(0.0);
        float push = near * near * strength * 0.02;  // kPushPerStrength
        float sway = sin(time * 1.6 + root.x * 0.9 + root.z * 0.7) * 0.035;  // kSway
        p.xz += (direction * push + vec2(sway, sway * 0.4)) * root.w;
        p.y -= push * 0.4 * root.w;
    }
    gl_Position = viewProjection * vec4(p, 1.0);
    fragmentUv = uv;
    fragmentColor = color;
}
)";
// Fully clear texels are dropped, so the empty corners of a picture never hide
// what lies behind.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 fragmentUv;
in vec4 fragmentColor;
uniform sampler2D picture;
out vec4 outColor;
void main() {
    vec4 c = fragmentColor * texture(picture, fragmentUv);
    if (c.a < 0.004) discard;
    outColor = c;
}
)";

// How far the vertex shader moves a plant's top: pushed by the actor up to this
// much a unit of strength, and swaying up to this much in the wind.
constexpr float kPushPerStrength = 0.02f;
constexpr float kSway = 0.035f;

constexpr int kDiscSize = 64;
// Shadows sit this far above the ground under their object.
constexpr float kShadowLift = 0.02f;

const SpriteLook kDefaultLook;

// The shader's uniforms, named by their place in kUniforms.
enum Uniform : std::size_t { kViewProjection, kTime, kActor, kRadius, kStrength };
constexpr const char* kUniforms[] = {"viewProjection", "time", "actor", "radius", "strength"};

Vector3 Abs(Vector3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

// Whether any of the quad's pixels may show: its corners, a plant's top ones anywhere its bend
// may take them, are not all beyond one side of the view. What lies beyond is clipped away, so
// leaving it out draws the same picture without shading its vertices. Most quads lie wholly
// inside the view or wholly beyond a side of it, which the ball round them tells at less cost;
// `radius` holds the quad's corners round its middle.
bool MayShow(const SpriteQuad& quad, const WorldView& view, float radius, float bendReach) {
    const float reach = quad.foliage ? bendReach * 1.7320509f : 0.0f;  // a box's corner: √3
    const Vector3 middle = (quad.corners[0] + quad.corners[3]) * 0.5f;
    const WorldView::Ball ball = view.Classify(middle, radius + reach);
    if (ball != WorldView::Ball::Across) return ball == WorldView::Ball::Inside;
    if (!quad.foliage) return view.MayShow(quad.corners);
    Vector3 lo = quad.corners[0], hi = quad.corners[0];
    for (int k = 0; k < 4; ++k) {
        const float bend = k >= 2 ? bendReach : 0;
        const Vector3 c = quad.corners[k];
        lo = {std::min(lo.x, c.x - bend), std::min(lo.y, c.y - bend), std::min(lo.z, c.z - bend)};
        hi = {std::max(hi.x, c.x + bend), std::max(hi.y, c.y + bend), std::max(hi.z, c.z + bend)};
    }
    return view.MayShow(lo, hi);
}
}  // namespace

SpriteDrawer::SpriteDrawer()
    : program_(kVertexShader, kFragmentShader, "sprite", kUniforms, {"picture"}) {
    stream_ = BuildQuadStream(kMaxQuads, sizeof(Vertex),
                              {{0, 3, GL_FLOAT, false, offsetof(Vertex, x)},
                               {1, 2, GL_FLOAT, false, offsetof(Vertex, u)},
                               {2, 4, GL_FLOAT, false, offsetof(Vertex, r)},
                               {3, 4, GL_FLOAT, false, offsetof(Vertex, rootX)}});

    // A white disc with a soft rim: how a renderer without a picture shows its
    // colour.
    std::vector<std::uint8_t> disc(kDiscSize * kDiscSize * 4, 255);
    for (int y = 0; y < kDiscSize; ++y)
        for (int x = 0; x < kDiscSize; ++x) {
            const float dx = (x + 0.5f) / kDiscSize * 2 - 1, dy = (y + 0.5f) / kDiscSize * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float alpha = std::clamp((1 - r) * kDiscSize / 3, 0.0f, 1.0f);
            disc[static_cast<std::size_t>((y * kDiscSize + x) * 4 + 3)] =
                static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    disc_ = &atlas_.Add(":disc", kDiscSize, kDiscSize, disc.data());
    vertices_.reserve(kMaxQuads * 4);
}

SpriteDrawer::~SpriteDrawer() {
    DeleteQuadStream(stream_);
}

const SpriteAtlas::Entry& SpriteDrawer::PictureOf(const Sprite& sprite, KnownPicture& placed,
                                                  float& width, float& height) {
    const SpriteAtlas::Entry* entry = nullptr;
    if (sprite && placed.For(sprite)) {
        entry = placed.entry;
    } else if (sprite && sprite.get() == recent_[0].asset) {
        entry = recent_[0].entry;
    } else if (sprite && sprite.get() == recent_[1].asset) {
        std::swap(recent_[0], recent_[1]);
        entry = recent_[0].entry;
    } else if (sprite) {
        KnownPicture& known = known_[sprite.get()];
        if (!known.For(sprite)) known = {sprite, &atlas_.Get(sprite->path)};
        entry = known.entry;
        recent_[1] = recent_[0];
        recent_[0] = {sprite.get(), entry};
    }
    if (sprite && entry != placed.entry) placed = {sprite, entry};
    if (!entry || !entry->texture) {
        width = height = 0;
        return *disc_;
    }
    width = static_cast<float>(sprite->width > 0 ? sprite->width : entry->width);
    height = static_cast<float>(sprite->height > 0 ? sprite->height : entry->height);
    return *entry;
}

void SpriteDrawer::Add(const SpriteRenderer& renderer, const SpriteLook& look, std::size_t place,
                       const WorldView& view, float bendReach) {
    const Transform& t = renderer.transform();
    const Vector3 position = t.position();
    const Vector3 scale = Abs(t.lossyScale());
    const Quaternion rotation = t.rotation();

    float w = 0, h = 0;
    SpriteQuad quad;
    const SpriteAtlas::Entry& picture = PictureOf(renderer.sprite(), walk_[place].picture, w, h);
    quad.texture = picture.texture;
    const float ppu =
        look.pixelsPerUnit > 0 ? look.pixelsPerUnit : SpriteLook::kDefaultPixelsPerUnit;
    const Vector2 size =
        &picture == disc_ ? Vector2{look.plainSize.x * scale.x,
                                    look.plainSize.y * (look.flat ? scale.z : scale.y)}
                          : Vector2{w / ppu * scale.x, h / ppu * (look.flat ? scale.z : scale.y)};
    quad.flat = look.flat;
    quad.foliage = look.foliage;
    quad.root = position;
    const Vector3 across = look.flat || look.inPlane ? rotation.Rotate({1, 0, 0}) : view.right();
    const Vector3 along = look.flat      ? rotation.Rotate({0, 0, 1})
                          : look.inPlane ? rotation.Rotate({0, 1, 0})
                                         : view.up();
    const bool flip = renderer.flipX();
    // Mirroring turns the picture about its pivot, so a character turns on the
    // spot.
    const float pivotX = flip ? 1 - look.pivot.x : look.pivot.x;
    const Vector3 bottomLeft =
        position - across * (pivotX * size.x) - along * (look.pivot.y * size.y);
    quad.corners[0] = bottomLeft;
    quad.corners[1] = bottomLeft + across * size.x;
    quad.corners[2] = bottomLeft + along * size.y;
    quad.corners[3] = bottomLeft + across * size.x + along * size.y;
    quad.u0 = flip ? picture.u1 : picture.u0;
    quad.u1 = flip ? picture.u0 : picture.u1;
    quad.v0 = picture.v0;
    quad.v1 = picture.v1;
    quad.color = renderer.color();
    quad.depth = view.Depth(bottomLeft + (across * size.x + along * size.y) * 0.5f);
    quad.sequence = static_cast<std::uint32_t>(quads_.size());
    // Half the sides' sum holds the half diagonal: across and along are unit lengths.
    if (size.x > 0 && size.y > 0 && quad.color.a > 0 &&
        MayShow(quad, view, (size.x + size.y) * 0.5f, bendReach))
        quads_.push_back(quad);

    if (!look.shadow) return;
    SpriteQuad shadow;
    const SpriteAtlas::Entry& shadowPicture = PictureOf(look.shadow, walk_[place].shadow, w, h);
    shadow.texture = shadowPicture.texture;
    shadow.u0 = shadowPicture.u0;
    shadow.u1 = shadowPicture.u1;
    shadow.v0 = shadowPicture.v0;
    shadow.v1 = shadowPicture.v1;
    const float sw = look.shadowWidth * scale.x;
    const float sh = &shadowPicture == disc_ || w <= 0 ? sw / 3 : sw * h / w;
    const Vector3 centre = position + Vector3{0, kShadowLift, 0};
    const Vector3 x{sw / 2, 0, 0}, z{0, 0, sh / 2};
    shadow.corners[0] = centre - x - z;
    shadow.corners[1] = centre + x - z;
    shadow.corners[2] = centre - x + z;
    shadow.corners[3] = centre + x + z;
    shadow.color = {1, 1, 1, quad.color.a};
    shadow.flat = true;
    shadow.depth = view.Depth(centre);
    shadow.sequence = static_cast<std::uint32_t>(quads_.size());
    if (sw > 0 && shadow.color.a > 0 && MayShow(shadow, view, (sw + sh) * 0.5f, 0))
        quads_.push_back(shadow);
}

void SpriteDrawer::Gather(const Scene& scene, const WorldView& view, float bendReach) {
    quads_.clear();
    if (&scene != walked_ || SceneStructureRevision() != walkedRevision_) {
        walk_.clear();
        // Sprites come in runs under one root object: whether it is a canvas is asked once a run.
        const SceneObject* lastRoot = nullptr;
        bool underCanvas = false;
        ForEachKept<SpriteRenderer>(scene, [&](const SpriteRenderer& renderer) {
            if (!renderer.IsActiveAndEnabled()) return true;
            const SceneObject* root = &renderer.sceneObject();
            while (root->parent()) root = root->parent();
            if (root != lastRoot) {
                lastRoot = root;
                underCanvas = UiTree::IsCanvas(*root);
            }
            if (underCanvas) return true;
            const SpriteLook* look = renderer.GetComponent<SpriteLook>();
            walk_.push_back({&renderer, look && look->enabled() ? look : nullptr});
            return true;
        });
        walked_ = &scene;
        walkedRevision_ = SceneStructureRevision();
    }
    for (std::size_t place = 0; place < walk_.size(); ++place) {
        const Walked& walked = walk_[place];
        Add(*walked.renderer, walked.look ? *walked.look : kDefaultLook, place, view, bendReach);
    }
    // Pieces on the ground first, then the standing ones; each group back to
    // front, pieces at one depth in creation order (a stable sort would take a
    // buffer from the heap each frame).
    order_.clear();
    for (const SpriteQuad& quad : quads_)
        order_.push_back({quad.depth, quad.flat ? 0u : 1u, quad.sequence});
    std::sort(order_.begin(), order_.end(), [](const Order& a, const Order& b) {
        if (a.standing != b.standing) return a.standing < b.standing;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.quad < b.quad;
    });
}

PixelBounds SpriteDrawer::BoundsOf(const SpriteQuad& quad, const WorldView& view,
                                   float bendReach) const {
    PixelBounds bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
    auto cover = [&](Vector3 corner) {
        const std::optional<Vector2> at = view.ToScreen(corner);
        if (!at) return false;
        bounds.Grow({at->x, at->y, at->x, at->y});
        return true;
    };
    for (int k = 0; k < 4; ++k) {
        // A plant's top corners move within a box around where they stand.
        const float reach = quad.foliage && k >= 2 ? bendReach : 0;
        for (int corner = 0; corner < (reach > 0 ? 8 : 1); ++corner) {
            const Vector3 shift{corner & 1 ? reach : -reach, corner & 2 ? reach : -reach,
                                corner & 4 ? reach : -reach};
            // Partly behind the eye or beyond the depth range: anywhere, to be safe.
            if (!cover(quad.corners[k] + (reach > 0 ? shift : Vector3{})))
                return PixelBounds::Everywhere();
        }
    }
    return {bounds.x0 - 1, bounds.y0 - 1, bounds.x1 + 1, bounds.y1 + 1};
}

void SpriteDrawer::Draw(const Scene& scene, const WorldView& view) {
    drawCalls_ = 0;
    // Assets that are gone are forgotten once the known ones have doubled since the last time.
    if (known_.size() >= forgetAt_) {
        std::erase_if(known_, [](const auto& known) { return known.second.asset.expired(); });
        forgetAt_ = std::max<std::size_t>(1024, known_.size() * 2);
    }
    BeginQuadStreamFrame(stream_);
    recent_[0] = recent_[1] = {};
    // The foliage values as the game published them this frame
    // (FoliageInteractor).
    const Vector4 actor = ShaderGlobals::GetVector("_ActorPosition");
    const float radius = ShaderGlobals::GetFloat("_InteractionRadius");
    const float strength = ShaderGlobals::GetFloat("_InteractionStrength");
    const float bendReach = std::abs(strength) * kPushPerStrength + kSway + 1e-3f;
    Gather(scene, view, bendReach);
    if (quads_.empty()) return;

    // A draw call per run of one atlas page and one kind (flat or standing). With one page
    // nothing of another kind lies between two quads of a kind (the ground pieces come first),
    // so where they fall on the screen does not matter.
    plan_.Clear();
    const bool onePage = atlas_.pages() <= 1;
    for (const Order& o : order_) {
        const SpriteQuad& quad = quads_[o.quad];
        plan_.Add((static_cast<std::uint64_t>(quad.texture) << 1) | (quad.flat ? 1 : 0),
                  onePage ? PixelBounds::Everywhere() : BoundsOf(quad, view, bendReach));
    }
    plan_.Finish();
    vertices_.clear();
    for (std::uint32_t q : plan_.order()) AddVertices(quads_[order_[q].quad]);
    const std::size_t base = UploadStreamedQuads(stream_, vertices_.data(), quads_.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    UseViewport(view.drawViewport());
    glUniformMatrix4fv(program_[kViewProjection], 1, GL_FALSE, view.drawProjection().m.data());
    glUniform4f(program_[kActor], actor.x, actor.y, actor.z, actor.w);
    glUniform1f(program_[kRadius], radius);
    glUniform1f(program_[kStrength], strength);
    glUniform1f(program_[kTime], static_cast<float>(std::fmod(Clock::TimeAsDouble(), 3600.0)));
    glActiveTexture(GL_TEXTURE0);
    for (const BatchPlan::Batch& batch : plan_.batches()) {
        // Ground pieces are pulled towards the eye a little so they never flicker
        // into the ground.
        if (batch.kind & 1) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1, -4);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<unsigned>(batch.kind >> 1));
        DrawStreamedQuads(stream_, base, batch.first, batch.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

void SpriteDrawer::AddVertices(const SpriteQuad& s) {
    const Color c = s.color;
    // Picture rows run from the top: v0 is the top edge.
    const float u[4] = {s.u0, s.u1, s.u0, s.u1}, v[4] = {s.v1, s.v1, s.v0, s.v0};
    for (int k = 0; k < 4; ++k) {
        // Plants bend from their bottom edge up: the top corners carry the whole
        // bend.
        const float bend = s.foliage && k >= 2 ? 1.0f : 0.0f;
        vertices_.push_back({s.corners[k].x, s.corners[k].y, s.corners[k].z, u[k], v[k], c.r, c.g,
                             c.b, c.a, s.root.x, s.root.y, s.root.z, bend});
    }
}

}  // namespace qw::engine
