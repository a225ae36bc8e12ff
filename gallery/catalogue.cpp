/*
 * Holds a fixed table of the demo programs, each with its name, a line of description and a
 * number, and hands it out as a read-only view.
 */
#include "gallery/catalogue.h"

#include <array>

namespace gallery {

namespace {

// The size is written out: a fourteenth entry without raising it does not compile, while a size
// larger than the list would leave empty entries at the end.
constexpr std::array<ProgramEntry, 13> kPrograms{{
    {"backstage", "Random figures drawn on an invisible page and shown with one copy, then on screen.", 2},
    {"backstage_fast", "The same figures, 500 rounds of each, drawn with the page library.", 2},
    {"stamp", "A face grabbed into a 17 x 17 block and stamped opaque, then transparent.", 3},
    {"flipbook", "Four 16 x 16 frames cut from a bitmap, played as a sprite; any key ends.", 0},
    {"tile_hop", "A random tile map scrolled a whole tile a key: W A S D, Esc ends.", 0},
    {"tile_glide", "The same tile map scrolled two pixels a key: W A S D, Esc ends.", 0},
    {"mazewalk", "A ray-cast walk through a small maze: W S walk, A D turn, Esc ends.", 0},
    {"maze_window", "A textured maze walk on forms and a 16-bit display: Tab, Enter, arrows, Esc.", 0},
    {"dimmer", "256 boxes in the 256 colours, then the whole palette faded to black.", 1},
    {"facet_fill", "Two fixed filled triangles, then 401 random ones drawn over them.", 2},
    {"facet_outline", "401 random triangle outlines.", 1},
    {"probe", "One pixel set, read back from video memory, and its colour printed.", 1},
    {"blank", "The whole screen cleared in colour 4, then in colour 1.", 2},
}};

}  // namespace

// Nothing is copied: the span points into the constant table, which lives as long as the program,
// so callers may keep it.
std::span<const ProgramEntry> Programs() { return kPrograms; }

}  // namespace gallery
