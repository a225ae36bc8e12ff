/*
 * Writes a run's pages and block buffers as numbered raw files into one folder, after clearing out
 * those an earlier run left. WriteMadePages calls RemoveEarlierPages first, then makes the folder
 * and hands each segment's bytes to WriteBytes. IsPageDumpName decides what may be removed, so it
 * has to accept each name the writing loop forms. A failure leaves as std::runtime_error, and what
 * was removed or written by then stays so.
 */
#include "platform/host/formats/page_dumps.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/host/formats/atomic_file.h"
#include "platform/host/formats/picture_files.h"

namespace platform::host {

namespace {

// Removes the files an earlier run wrote into the folder (a link as a link:
// what it names, perhaps outside the folder, stays). No folder there holds
// none (what is there instead fails as the folder is made).
void RemoveEarlierPages(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  std::vector<std::filesystem::path> earlier;
  for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    // Only collected here: whether a directory iterator still sees entries removed during the walk
    // is unspecified.
    if (IsPageDumpName(entry->path().filename().string())) earlier.push_back(entry->path());
  }
  if (ec) throw std::runtime_error("cannot read the folder " + folder.string() + ": " + ec.message());
  for (const std::filesystem::path& file : earlier) {
    const std::filesystem::file_type type = std::filesystem::symlink_status(file, ec).type();
    if (ec) continue;  // gone already
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::symlink) {
      const char* kind = NotWrittenInto(type);
      throw std::runtime_error("cannot remove " + file.string() + ": it is " + (kind ? kind : "no file") +
                               ", not a file of an earlier run");
    }
    // remove() returns false with `ec` clear when the file has vanished meanwhile; that is no
    // failure.
    if (!std::filesystem::remove(file, ec) && ec)
      throw std::runtime_error("cannot remove " + file.string() + ": " + ec.message());
  }
}

}  // namespace

bool IsPageDumpName(std::string_view name) { return IsNumberedName(name, 2, {"-page.raw", "-blocks.raw"}); }

void WriteMadePages(const std::filesystem::path& folder, const std::vector<KeptSegment>& made,
                    const Palette& palette) {
  // Before the check for an empty `made`, so that a run that made nothing still clears the earlier
  // files.
  RemoveEarlierPages(folder);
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
    // %02d is a least width: 1 gives "01-page.raw", 102 gives "102-blocks.raw".
    std::snprintf(name, sizeof name, "%02d-%s.raw", segment.number, segment.is_page ? "page" : "blocks");
    WriteBytes(folder / name, bytes);
  }
}

}  // namespace platform::host
