#pragma once

// Bullet's heap memory through a recycling pool: Bullet makes and drops small arrays in every
// step (a compound body's collision algorithms in each trigger's contact test, the manifold
// lists it gathers), and blocks kept for reuse spare the heap those allocations. Blocks go back
// to their pool, never to the heap; large ones come from the heap directly. Installed once per
// process before Bullet allocates anything, and kept: a block freed later must find its pool.
// Sanitizer builds keep Bullet on the plain heap, where the address checker sees its use.
namespace qw::engine {

struct RecyclingBulletMemory {
    RecyclingBulletMemory() noexcept;
};

}  // namespace qw::engine
