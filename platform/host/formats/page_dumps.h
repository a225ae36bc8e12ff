// What --dump-pages writes: the pages and block buffers the program made.
#pragma once

#include <filesystem>
#include <vector>

#include "common/short_names.h"
#include "platform/machine/made_segments.h"

namespace platform::host {

// Writes `made` (in the order made) into `folder`, made if missing: a page as
// NN-page.raw, its 64000 picture bytes then `palette` as --dump writes them
// (768 bytes of 6-bit values), a block buffer as NN-blocks.raw, its 65536
// bytes; NN from 01. Each file is written whole or not at all; nothing, not
// even the folder, when `made` is empty. Throws std::runtime_error with a
// one-line reason naming the folder or the file.
void WriteMadePages(const std::filesystem::path& folder, const std::vector<KeptSegment>& made,
                    const Palette& palette);

}  // namespace platform::host
