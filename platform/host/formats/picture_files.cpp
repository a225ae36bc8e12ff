/*
 * Turns a frame into bytes, raw or as 8-bit colours, and puts bytes or a PNG on disk. HasPicture
 * guards the conversions: RawPicture and NativePixels return an empty vector where it is false and
 * follow the frame's pointers only after it. A PNG goes from WritePng or WritePngIfNew through
 * WriteWhole to EncodePng, which gets its pixels from NativeRgb here. Failures travel as
 * exceptions made by WriteError; a name already taken is instead a false from WritePngIfNew.
 */
#include "platform/host/formats/picture_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/host/formats/atomic_file.h"
#include "platform/host/formats/png_writer.h"
#include "platform/machine/beam.h"

namespace platform::host {

namespace {

// Drops the result of fclose, so it serves the error paths only; WriteWhole closes by hand where
// the result matters.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Rounds to nearest in integers, as (2n + 31) / 62 with n = component * 255: 16 gives 8191 / 62 =
// 132, where the exact value is 131.6.
uint8_t Expand5To8(unsigned component) { return static_cast<uint8_t>((component * 255 * 2 + 31) / 62); }

std::runtime_error WriteError(const std::filesystem::path& path, const char* reason) {
  return std::runtime_error("cannot write " + path.string() + ": " + reason);
}

void WritePngInto(std::FILE* file, const std::filesystem::path& path, const Frame& frame) {
  std::string reason;
  if (!EncodePng(file, frame, reason)) throw WriteError(path, reason.c_str());
}

}  // namespace

bool IsNumberedName(std::string_view name, std::size_t digits, std::initializer_list<std::string_view> endings) {
  // A name of digits alone gives npos, cut here to its length, so that remove_prefix stays within
  // the name.
  const std::size_t found = std::min(name.find_first_not_of("0123456789"), name.size());
  if (found < digits) return false;
  name.remove_prefix(found);
  // The whole rest must equal an ending: "01-page.raw.bak" is refused.
  return std::find(endings.begin(), endings.end(), name) != endings.end();
}

bool HasPicture(const Frame& frame) {
  switch (frame.kind) {
    case FrameKind::kIndexed:
      return frame.video != nullptr && frame.palette != nullptr;
    case FrameKind::kRgb565:
      return frame.rgb565 != nullptr && frame.width > 0 && frame.height > 0;
    case FrameKind::kText:
      break;
  }
  return false;
}

bool IsDisplayPicture(const Frame& frame) {
  return HasPicture(frame) && (frame.kind == FrameKind::kIndexed || frame.exclusive);
}

std::vector<uint8_t> RawPicture(const Frame& frame) {
  std::vector<uint8_t> raw;
  if (!HasPicture(frame)) return raw;
  if (frame.kind == FrameKind::kIndexed) {
    raw.reserve(kPictureBytes + 768);
    raw.insert(raw.end(), frame.video->bytes, frame.video->bytes + kPictureBytes);
    for (const Rgb6& entry : frame.palette->entries) {
      raw.push_back(entry.red);
      raw.push_back(entry.green);
      raw.push_back(entry.blue);
    }
    return raw;
  }
  std::size_t count = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  raw.resize(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // Low byte first by shifts, whatever the host's byte order: 0xF800 is written as 00 F8.
    raw[2 * i] = static_cast<uint8_t>(frame.rgb565[i] & 0xFF);
    raw[2 * i + 1] = static_cast<uint8_t>(frame.rgb565[i] >> 8);
  }
  return raw;
}

namespace {

// A pixel as red | green << 8 | blue << 16 | an opaque alpha << 24: its bytes
// in memory in that order.
constexpr uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue) {
  return red | green << 8 | blue << 16 | 0xFF000000u;
}
// NativePixels copies the first kChannels bytes of a packed pixel; only in little-endian order are
// those red, green, blue and then alpha.
static_assert(std::endian::native == std::endian::little);

// The native picture with kChannels bytes a pixel: red, green, blue and, for
// four, an opaque alpha; each value looked up in a table of packed pixels.
// With `as_shown`, a 256-colour frame is the beam's picture where it has one,
// each row through the palette it was read with.
template <int kChannels>
std::vector<uint8_t> NativePixels(const Frame& frame, bool as_shown) {
  std::vector<uint8_t> out;
  if (!HasPicture(frame)) return out;
  std::size_t count = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  out.resize(count * kChannels);
  const auto put = [&out](std::size_t i, uint32_t pixel) { std::memcpy(&out[i * kChannels], &pixel, kChannels); };
  if (frame.kind == FrameKind::kIndexed) {
    const ScannedPicture* scanned = as_shown && frame.beam ? &frame.beam->picture() : nullptr;
    const Page& video = scanned ? *scanned->pixels : *frame.video;
    std::array<uint32_t, 256> colours;
    const Palette* palette = nullptr;
    for (int row = 0; row < frame.height; ++row) {
      const Palette& row_palette = scanned ? scanned->PaletteOf(row) : *frame.palette;
      // Palettes are compared by address, so the table is rebuilt only when a row's palette is
      // another object than the row before had. The null start makes the first row fill it.
      if (&row_palette != palette) {
        palette = &row_palette;
        for (std::size_t c = 0; c < colours.size(); ++c) {
          const Rgb6& entry = palette->entries[c];
          colours[c] = Pack(Expand6To8(entry.red), Expand6To8(entry.green), Expand6To8(entry.blue));
        }
      }
      const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width);
      for (std::size_t i = first; i < first + static_cast<std::size_t>(frame.width); ++i) put(i, colours[video.bytes[i]]);
    }
    return out;
  }
  // Built once, at the first 16-bit frame, with an entry for each uint16_t value, so a pixel
  // indexes it without a check. 0xF800 has red 31 and becomes 0xFF0000FF.
  static const std::vector<uint32_t> kRgb565 = [] {
    std::vector<uint32_t> table(65536);
    for (unsigned value = 0; value < table.size(); ++value) {
      table[value] = Pack(Expand5To8(value >> 11), Expand6To8(static_cast<uint8_t>((value >> 5) & 63)),
                          Expand5To8(value & 31));
    }
    return table;
  }();
  for (std::size_t i = 0; i < count; ++i) put(i, kRgb565[frame.rgb565[i]]);
  return out;
}

}  // namespace

// Passes false, so the pixels come from the frame's own video memory and palette, the same source
// RawPicture reads, even when there is a beam.
std::vector<uint8_t> NativeRgb(const Frame& frame) { return NativePixels<3>(frame, false); }
std::vector<uint8_t> NativeRgba(const Frame& frame) { return NativePixels<4>(frame, true); }

namespace {

// Writes the file through `write` (which throws on failure) into a temporary
// file that takes the file's name at the end: with `replace`, over a file
// there; without, only if there is none (false then).
bool WriteWhole(const std::filesystem::path& path, bool replace, const std::function<void(std::FILE*)>& write) {
  // Declared before `file`, so when something below throws, the stream is closed before the target
  // is destroyed.
  AtomicFile target(path);
  const int fd = target.Open();
  if (fd < 0) throw WriteError(path, target.OpenError().c_str());
  File file(fdopen(fd, "wb"));
  // The stream owns the descriptor only if fdopen succeeded; otherwise it is closed here, with
  // errno saved first because close may change it.
  if (!file) {
    const int error = errno;
    close(fd);
    throw WriteError(path, std::strerror(error));
  }
  write(file.get());
  // Buffered bytes may fail only as they reach the system, so they are flushed and checked before
  // the file can take its name.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) throw WriteError(path, std::strerror(errno));
  // release() keeps the deleter from closing the stream a second time. The close comes before the
  // commit because it can still report a failed write.
  if (std::fclose(file.release()) != 0) throw WriteError(path, std::strerror(errno));
  if (replace ? target.Commit() : target.CommitIfNew()) return true;
  if (!replace && errno == EEXIST) return false;
  throw WriteError(path, std::strerror(errno));
}

}  // namespace

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // The result needs no look: with `replace` true, WriteWhole returns true or throws. Empty
  // `bytes` make an empty file, since 0 written equals 0 asked.
  WriteWhole(path, true, [&](std::FILE* file) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      throw WriteError(path, std::strerror(errno));
  });
}

void WritePng(const std::filesystem::path& path, const Frame& frame) {
  WriteWhole(path, true, [&](std::FILE* file) { WritePngInto(file, path, frame); });
}

bool WritePngIfNew(const std::filesystem::path& path, const Frame& frame) {
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling one counts as taken too. This check only
  // saves work: a file that appears during the encoding is met by CommitIfNew.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;  // taken: not worth encoding
  return WriteWhole(path, false, [&](std::FILE* file) { WritePngInto(file, path, frame); });
}

}  // namespace platform::host
