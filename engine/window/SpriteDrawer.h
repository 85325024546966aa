#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/window/BatchPlan.h"
#include "engine/window/GlProgram.h"
#include "engine/window/SpriteAtlas.h"
#include "engine/window/WorldView.h"
#include "platform/Scene.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"

// Draws the world's flat sprites: every shown SpriteRenderer outside the UI
// canvases, as a camera-facing billboard (or lying on the ground, as its
// SpriteLook says), mirrored by flipX, in its current picture and colour, with
// the shadows the looks ask for. Transparent pieces go back to front, those on
// the ground first. The pictures share the pages of an atlas, and quads of one
// page share a draw call where no other quad drawn between them overlaps them on
// screen (BatchPlan), so the picture is the same as drawing them one by one: with
// one page, the ground pieces take one draw call and the standing ones another.
// Needs the window's GL context to be current.
namespace qw::engine {

// One sprite's quad in the world, as drawn.
struct SpriteQuad {
    unsigned texture = 0;  // the atlas page
    // Bottom left, bottom right, top left, top right of the picture as seen
    // (after flipX).
    Vector3 corners[4];
    // The picture's rectangle on its page as seen: u0 > u1 when mirrored, v0 the
    // top row.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Color color;
    bool flat = false;
    // Bends as a plant (SpriteLook::foliage) about `root`, its object's position.
    bool foliage = false;
    Vector3 root;
    float depth = 0;
    // Gathering order, which pieces at one depth keep.
    std::uint32_t sequence = 0;
};

class SpriteDrawer {
  public:
    // Throws std::runtime_error when the shader does not build.
    SpriteDrawer();
    ~SpriteDrawer();
    SpriteDrawer(const SpriteDrawer&) = delete;
    SpriteDrawer& operator=(const SpriteDrawer&) = delete;

    // Depth test on, depth writes off, over the ground already drawn.
    void Draw(const Scene& scene, const WorldView& view);
    int drawCalls() const noexcept { return drawCalls_; }

  private:
    // Gathers the quads that may show, then orders them for drawing (order_).
    void Gather(const Scene& scene, const WorldView& view, float bendReach);
    // One drawn sprite, with its look (SpriteLook's defaults when it has none) and `place`, its
    // place in the walk.
    void Add(const SpriteRenderer& renderer, const SpriteLook& look, std::size_t place,
             const WorldView& view, float bendReach);

    // The picture in the atlas and its size in pixels; the plain disc (of no
    // size) when it has none. `placed` is what was found at this place of the walk last time.
    struct KnownPicture;
    const SpriteAtlas::Entry& PictureOf(const Sprite& sprite, KnownPicture& placed, float& width,
                                        float& height);
    void AddVertices(const SpriteQuad& quad);
    // Window pixels the quad may touch, with the bend of a plant.
    PixelBounds BoundsOf(const SpriteQuad& quad, const WorldView& view, float bendReach) const;

    struct Vertex {
        float x, y, z, u, v, r, g, b, a;
        float rootX, rootY, rootZ, bend;
    };
    static constexpr std::size_t kMaxQuads = 4096;

    GlProgram program_;
    QuadStream stream_;
    SpriteAtlas atlas_;
    // The atlas's entry of each sprite asset drawn, by the asset's address, so a steady frame
    // finds its pictures without hashing their paths. The weak pointer tells whether the asset
    // at that address is still the one the entry was found for (an address comes back when an
    // asset is freed and another made).
    struct KnownPicture {
        std::weak_ptr<const SpriteAsset> asset;
        const SpriteAtlas::Entry* entry = nullptr;
        // Whether this is what was found for `sprite`.
        bool For(const Sprite& sprite) const noexcept {
            return entry && !asset.owner_before(sprite) && !sprite.owner_before(asset);
        }
    };
    std::unordered_map<const SpriteAsset*, KnownPicture> known_;
    std::size_t forgetAt_ = 1024;  // known assets at which the gone ones are forgotten
    // The two assets looked up last in this frame, most recent first: neighbouring sprites
    // mostly share their pictures, and an asset cannot go while a frame is drawn.
    struct RecentPicture {
        const SpriteAsset* asset = nullptr;
        const SpriteAtlas::Entry* entry = nullptr;
    };
    RecentPicture recent_[2];
    // The sprites to draw, shown, enabled and outside the UI canvases, in creation order, with
    // their enabled looks: walked again only when the scenes' structure changed.
    struct Walked {
        const SpriteRenderer* renderer;
        const SpriteLook* look;  // null for the default look
        // What was found at this place the frame before, mostly what is found there now: checked
        // against the asset, a picture (and its shadow's) needs no lookup.
        KnownPicture picture{}, shadow{};
    };
    std::vector<Walked> walk_;
    const Scene* walked_ = nullptr;
    std::uint64_t walkedRevision_ = 0;
    const SpriteAtlas::Entry* disc_ = nullptr;
    // A quad's place in the drawing order: ground pieces first, then the standing ones, each
    // back to front, one depth in gathering order. Sorting these instead of the quads moves
    // a few bytes a swap.
    struct Order {
        float depth;
        std::uint32_t standing;  // 0 for a piece on the ground, which go first
        std::uint32_t quad;      // in quads_, which is gathering order
    };
    std::vector<SpriteQuad> quads_;
    std::vector<Order> order_;
    std::vector<Vertex> vertices_;
    BatchPlan plan_;
    int drawCalls_ = 0;
};

}  // namespace qw::engine
