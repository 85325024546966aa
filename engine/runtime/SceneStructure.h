#pragma once

#include <cstdint>

// A number that grows with every change of which objects scenes have and how they hang together:
// an object made, renamed, shown, hidden, marked for destruction or freed; a component added,
// enabled, disabled, marked for destruction or freed; a scene dropped. While it stays the same,
// what a walk over a scene found (its shown objects in order, the components enabled on them)
// still holds, and pointers to those objects and components still point at them. Values the
// objects and components carry (transforms, placements, scroll offsets, texts, colours) are not
// counted: whoever keeps a walk reads them anew.
namespace qw::engine {

std::uint64_t SceneStructureRevision() noexcept;
// Called by the scene objects, components and the scene lifecycle wherever the structure changes.
void NoteSceneStructureChange() noexcept;

}  // namespace qw::engine
