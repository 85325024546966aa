#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Fewer draw calls for quads that must be drawn in order (blended, so each pixel shows the later
// quad over the earlier): a quad joins the latest batch of its kind (same texture and state) when
// it overlaps nothing drawn in the batches after that one, so for every pixel the quads covering
// it are still drawn in their order and the picture stays the same.
namespace qw::engine {

// A rectangle of window pixels that holds everything a quad may touch.
struct PixelBounds {
    float x0, y0, x1, y1;

    // Bounds that overlap everything, for a quad whose place on screen is not known.
    static constexpr PixelBounds Everywhere() { return {-1e30f, -1e30f, 1e30f, 1e30f}; }
    bool Overlaps(const PixelBounds& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    void Grow(const PixelBounds& o) {
        x0 = x0 < o.x0 ? x0 : o.x0;
        y0 = y0 < o.y0 ? y0 : o.y0;
        x1 = x1 > o.x1 ? x1 : o.x1;
        y1 = y1 > o.y1 ? y1 : o.y1;
    }
};

class BatchPlan {
  public:
    struct Batch {
        std::uint64_t kind;
        std::uint32_t first, count;  // a range of order()
    };

    // Starts afresh; what the vectors hold stays allocated, so a frame's plan takes no heap.
    void Clear();
    // Adds the next quad in drawing order, of `kind` (the state it is drawn with), covering
    // `bounds`.
    void Add(std::uint64_t kind, const PixelBounds& bounds);
    // Orders the quads added since Clear: batch after batch, each batch's quads in the order they
    // were added. Add starts a new plan after it.
    void Finish();

    std::size_t size() const noexcept { return batchOf_.size(); }
    // The quads' numbers (in the order they were added) as they are to be drawn.
    std::span<const std::uint32_t> order() const noexcept { return order_; }
    std::span<const Batch> batches() const noexcept { return batches_; }

  private:
    // How many batches back a quad looks for its kind: beyond, joining is rare and the search
    // would cost more than the draw call it saves.
    static constexpr std::size_t kLookBack = 48;
    struct Open {
        std::uint64_t kind;
        PixelBounds bounds;
        std::uint32_t count;
    };
    std::vector<Open> open_;
    std::vector<std::uint32_t> batchOf_;
    std::vector<std::uint32_t> order_;
    std::vector<Batch> batches_;
};

}  // namespace qw::engine
