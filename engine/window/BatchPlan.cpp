/*
 * Sorts quads into batches in two stages. Add files each quad under a batch number as it arrives,
 * and Finish turns those numbers into order() and batches() with a counting sort, so the results
 * are there to read only after it.
 */
#include "engine/window/BatchPlan.h"

namespace qw::engine {

void BatchPlan::Clear() {
    open_.clear();
    batchOf_.clear();
    order_.clear();
    batches_.clear();
}

void BatchPlan::Add(std::uint64_t kind, const PixelBounds& bounds) {
    if (!order_.empty()) Clear();
    std::size_t joined = open_.size();
    const std::size_t stop = open_.size() > kLookBack ? open_.size() - kLookBack : 0;
    for (std::size_t b = open_.size(); b-- > stop;) {
        if (open_[b].kind == kind) {
            joined = b;
            break;
        }
        // Drawn between: this quad has to come after it.
        if (open_[b].bounds.Overlaps(bounds)) break;
    }
    if (joined == open_.size()) {
        open_.push_back({kind, bounds, 0});
    } else {
        open_[joined].bounds.Grow(bounds);
    }
    ++open_[joined].count;
    batchOf_.push_back(static_cast<std::uint32_t>(joined));
}

void BatchPlan::Finish() {
    batches_.clear();
    std::uint32_t first = 0;
    for (const Open& o : open_) {
        batches_.push_back({o.kind, first, 0});
        first += o.count;
    }
    order_.resize(batchOf_.size());
    // Quads are visited as they were added, so each batch keeps their order: quads in batches 0,
    // 1, 0 start at 0 and 2 and give the order 0, 2, 1.
    for (std::uint32_t q = 0; q < batchOf_.size(); ++q) {
        Batch& b = batches_[batchOf_[q]];
        order_[b.first + b.count++] = q;
    }
    open_.clear();
}

}  // namespace qw::engine
