#include "platform/host/formats/page_dumps.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/host/formats/picture_files.h"

namespace platform::host {

void WriteMadePages(const std::filesystem::path& folder, const std::vector<KeptSegment>& made,
                    const Palette& palette) {
  if (made.empty()) return;
  std::error_code ec;
  std::filesystem::create_directory(folder, ec);
  if (ec) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + ec.message());
  for (const KeptSegment& segment : made) {
    std::vector<uint8_t> bytes;
    if (segment.is_page) {
      bytes.reserve(kPictureBytes + 3 * palette.entries.size());
      bytes.assign(segment.bytes->bytes, segment.bytes->bytes + kPictureBytes);
      for (const Rgb6& entry : palette.entries) bytes.insert(bytes.end(), {entry.red, entry.green, entry.blue});
    } else {
      bytes.assign(segment.bytes->bytes, segment.bytes->bytes + kSegmentBytes);
    }
    char name[32];
    std::snprintf(name, sizeof name, "%02d-%s.raw", segment.number, segment.is_page ? "page" : "blocks");
    WriteBytes(folder / name, bytes);
  }
}

}  // namespace platform::host
