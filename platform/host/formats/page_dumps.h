// What --dump-pages writes: the pages and block buffers the program made.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "common/short_names.h"
#include "platform/machine/made_segments.h"

namespace platform::host {

// Whether `name` is one WriteMadePages gives its files: two or more digits,
// then "-page.raw" or "-blocks.raw" ("01-page.raw", "102-blocks.raw").
bool IsPageDumpName(std::string_view name);

// Writes `made` (in the order made) into `folder`, made if missing: a page as
// NN-page.raw, its 64000 picture bytes then `palette` as --dump writes them
// (768 bytes of 6-bit values), a block buffer as NN-blocks.raw, its 65536
// bytes; NN from 01. The folder then holds this run's pages only: the files
// of an earlier run there (those of the names IsPageDumpName takes, a link
// among them removed as a link) go first, and nothing else in it is touched.
// Each file is written whole or not at all; nothing, not even the folder,
// when `made` is empty. Throws std::runtime_error with a one-line reason
// naming the folder or the file (a FIFO or a folder at one of those names is
// not removed: it is the reason).
void WriteMadePages(const std::filesystem::path& folder, const std::vector<KeptSegment>& made,
                    const Palette& palette);

}  // namespace platform::host
