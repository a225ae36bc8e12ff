/*
 * Turns rows of palette indices into 32-bit pixels by one of three methods, chosen once in the
 * constructor, and remembers the converted picture so that a caller can skip equal rows. A caller
 * asks Changed for the band, then gives that same band to Convert, which writes it and updates
 * previous_. The flag converted_ ties the two together: while it is false, Changed asks for the
 * whole picture. ConvertBands runs Convert once for each run of rows sharing a palette and leaves
 * the flag false.
 */
#include "platform/host/window/indexed_pixels.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Says only that the compiler can build the vector functions; whether the processor can run them
// is asked at run time in Available.
#define PAGEDEMOS_HAVE_X86_VECTORS 1
#endif

namespace platform::host {

namespace {

void ConvertRowTable(const uint8_t* __restrict source, const uint32_t* __restrict table,
                     uint32_t* __restrict target) {
  for (int x = 0; x < kScreenWidth; ++x) target[x] = table[source[x]];
}

#ifdef PAGEDEMOS_HAVE_X86_VECTORS
// Four pixels from four indices packed in a word, lowest byte first: each
// looked up straight into its lane (vmovd, vpinsrd), so no lookup goes through
// a general register or a store of its own. Loads into vector registers are
// what bounds this; the indices are taken apart with byte moves and one shift.
__attribute__((target("avx2"), always_inline)) inline __m128i FourPixels(uint32_t indices,
                                                                         const uint32_t* __restrict table) {
  // For 0x04030201 the lanes become table[1], table[2], table[3] and table[4]. After the shift by
  // 16 only two bytes are left, so the last index needs no mask.
  uint32_t first = indices & 0xFF;
  uint32_t second = (indices >> 8) & 0xFF;
  indices >>= 16;
  __m128i pixels = _mm_cvtsi32_si128(static_cast<int>(table[first]));
  pixels = _mm_insert_epi32(pixels, static_cast<int>(table[second]), 1);
  pixels = _mm_insert_epi32(pixels, static_cast<int>(table[indices & 0xFF]), 2);
  return _mm_insert_epi32(pixels, static_cast<int>(table[indices >> 8]), 3);
}

// 16 pixels at a time: one load of their indices, two 32-byte stores.
__attribute__((target("avx2"))) void ConvertRowAvx2(const uint8_t* __restrict source,
                                                    const uint32_t* __restrict table,
                                                    uint32_t* __restrict target) {
  for (int x = 0; x < kScreenWidth; x += 16) {
    uint32_t indices[4];
    std::memcpy(indices, source + x, sizeof indices);
    // _mm256_set_m128i takes the upper half first, so the later four pixels come first in the
    // call.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x),
                        _mm256_set_m128i(FourPixels(indices[1], table), FourPixels(indices[0], table)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x + 8),
                        _mm256_set_m128i(FourPixels(indices[3], table), FourPixels(indices[2], table)));
  }
}
static_assert(kScreenWidth % 16 == 0);

// 64 pixels at a time: three byte lookups of 256 entries (vpermi2b over two
// pairs of registers, the top bit of the index choosing the pair), then the
// bytes interleaved into pixels. The source bytes are shuffled first so that
// the lane-wise interleaving leaves the pixels in order.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ConvertRowVector(
    const uint8_t* __restrict source, const std::array<std::array<uint8_t, 256>, 3>& planes,
    uint32_t* __restrict target) {
  // The unpack instructions work within each 16-byte lane, so lane 0 must hold source bytes 0-3,
  // 16-19, 32-35 and 48-51. The two unpacking steps then take four of them for each output
  // register: pixels 0-3 begin the first store, 16-19 the second. Lane 1 starts with bytes 4-7,
  // which follow 0-3 in the first store.
  alignas(64) static constexpr auto kOrder = [] {
    std::array<uint8_t, 64> order{};
    for (int lane = 0; lane < 4; ++lane)
      for (int part = 0; part < 4; ++part)
        for (int byte = 0; byte < 4; ++byte)
          order[16 * lane + 4 * part + byte] = static_cast<uint8_t>(16 * part + 4 * lane + byte);
    return order;
  }();
  const __m512i order = _mm512_load_si512(kOrder.data());
  __m512i tables[3][4];
  for (int plane = 0; plane < 3; ++plane)
    for (int quarter = 0; quarter < 4; ++quarter)
      tables[plane][quarter] = _mm512_loadu_si512(planes[plane].data() + 64 * quarter);
  const __m512i opaque = _mm512_set1_epi8(static_cast<char>(0xFF));
  for (int x = 0; x < kScreenWidth; x += 64) {
    __m512i bytes = _mm512_loadu_si512(source + x);
    // The values in order are all below 64, so they pick from the first operand; the second is
    // there only because the instruction takes two.
    __m512i index = _mm512_permutex2var_epi8(bytes, order, bytes);
    __mmask64 upper = _mm512_movepi8_mask(index);
    __m512i channel[3];
    for (int plane = 0; plane < 3; ++plane) {
      // The lookup uses the low 7 bits of an index and ignores the top one, so both halves are
      // looked up and the mask picks. Index 200 has its top bit set and low bits 72, which is byte
      // 8 of quarter 3: entry 192 + 8.
      __m512i low = _mm512_permutex2var_epi8(tables[plane][0], index, tables[plane][1]);
      __m512i high = _mm512_permutex2var_epi8(tables[plane][2], index, tables[plane][3]);
      channel[plane] = _mm512_mask_blend_epi8(upper, low, high);
    }
    __m512i blue_green_low = _mm512_unpacklo_epi8(channel[0], channel[1]);
    __m512i blue_green_high = _mm512_unpackhi_epi8(channel[0], channel[1]);
    __m512i red_alpha_low = _mm512_unpacklo_epi8(channel[2], opaque);
    __m512i red_alpha_high = _mm512_unpackhi_epi8(channel[2], opaque);
    _mm512_storeu_si512(target + x, _mm512_unpacklo_epi16(blue_green_low, red_alpha_low));
    _mm512_storeu_si512(target + x + 16, _mm512_unpackhi_epi16(blue_green_low, red_alpha_low));
    _mm512_storeu_si512(target + x + 32, _mm512_unpacklo_epi16(blue_green_high, red_alpha_high));
    _mm512_storeu_si512(target + x + 48, _mm512_unpackhi_epi16(blue_green_high, red_alpha_high));
  }
}
static_assert(kScreenWidth % 64 == 0);
#endif

}  // namespace

bool IndexedPixels::Available(Method method) {
  switch (method) {
    case Method::kBest:
    case Method::kTable:
      return true;
#ifdef PAGEDEMOS_HAVE_X86_VECTORS
    case Method::kAvx2: {
      // The processor is asked once; the static keeps the answer for later calls.
      static const bool available = __builtin_cpu_supports("avx2");
      return available;
    }
    case Method::kVbmi: {
      static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                    __builtin_cpu_supports("avx512vbmi");
      return available;
    }
#else
    case Method::kAvx2:
    case Method::kVbmi:
      return false;
#endif
  }
  return false;
}

IndexedPixels::IndexedPixels(Method method) : method_(method) {
  if (method_ == Method::kBest) {
    method_ = Available(Method::kVbmi) ? Method::kVbmi : Available(Method::kAvx2) ? Method::kAvx2 : Method::kTable;
  }
  // A method asked for by name but not available falls back to the table, so Convert does not
  // reach instructions the processor lacks.
  if (!Available(method_)) method_ = Method::kTable;
}

// Full red with no green or blue gives 0xFFFF0000. In memory on a little-endian machine the bytes
// run blue, green, red, alpha, the order in which ConvertRowVector interleaves its planes.
uint32_t IndexedPixels::PixelOf(const Rgb6& entry) {
  return 0xFF000000u | uint32_t{Expand6To8(entry.red)} << 16 | uint32_t{Expand6To8(entry.green)} << 8 |
         uint32_t{Expand6To8(entry.blue)};
}

void IndexedPixels::Rebuild(const Palette& palette) {
  palette_ = palette;
  built_ = true;
  for (int i = 0; i < 256; ++i) {
    const Rgb6& entry = palette.entries[i];
    table_[i] = PixelOf(entry);
    planes_[0][i] = Expand6To8(entry.blue);
    planes_[1][i] = Expand6To8(entry.green);
    planes_[2][i] = Expand6To8(entry.red);
  }
}

IndexedPixels::Rows IndexedPixels::Changed(const Page& video, const Palette& palette) const {
  // 768 bytes is 256 entries of three bytes with no padding, so memcmp compares colours and
  // nothing else.
  static_assert(sizeof(Palette) == 768);
  if (!converted_ || std::memcmp(&palette, &palette_, sizeof palette) != 0) return kAllRows;
  auto row_differs = [&](int y) {
    return std::memcmp(video.bytes + y * kScreenWidth, previous_->bytes + y * kScreenWidth, kScreenWidth) != 0;
  };
  // If only rows 10 and 50 differ, the result is {10, 51}. The second search needs no bound,
  // because row first is already known to differ and stops it.
  Rows rows{0, kScreenHeight};
  while (rows.first < rows.end && !row_differs(rows.first)) ++rows.first;
  if (rows.first == rows.end) return Rows{};
  while (!row_differs(rows.end - 1)) --rows.end;
  return rows;
}

void IndexedPixels::Convert(const Page& video, const Palette& palette, Rows rows, void* pixels, int pitch) {
  if (!built_ || std::memcmp(&palette, &palette_, sizeof palette) != 0) {
    Rebuild(palette);
    converted_ = false;  // the rows left out are in another palette
  }
  // Must follow the palette check, which clears the flag: a full conversion under a new palette
  // leaves it true, a partial one leaves it false. A partial one under the same palette keeps it
  // as it was.
  if (rows == kAllRows) converted_ = true;
  if (rows.Empty()) return;
  auto* row = static_cast<uint8_t*>(pixels);
  for (int y = rows.first; y < rows.end; ++y, row += pitch) {
    const uint8_t* source = video.bytes + y * kScreenWidth;
    auto* target = reinterpret_cast<uint32_t*>(row);
    switch (method_) {
#ifdef PAGEDEMOS_HAVE_X86_VECTORS
      case Method::kVbmi:
        ConvertRowVector(source, planes_, target);
        break;
      case Method::kAvx2:
        ConvertRowAvx2(source, table_.data(), target);
        break;
#endif
      default:
        ConvertRowTable(source, table_.data(), target);
        break;
    }
  }
  // Only the rows just written are copied, so previous_ keeps matching the pixels in the rows left
  // alone.
  std::memcpy(previous_->bytes + rows.first * kScreenWidth, video.bytes + rows.first * kScreenWidth,
              static_cast<std::size_t>(rows.end - rows.first) * kScreenWidth);
}

void IndexedPixels::ConvertBands(const ScannedPicture& picture, void* pixels, int pitch) {
  auto* row = static_cast<uint8_t*>(pixels);
  for (int first = 0; first < kScreenHeight;) {
    int end = first + 1;
    while (end < kScreenHeight && picture.palette_of_row[end] == picture.palette_of_row[first]) ++end;
    // Convert expects the address of the band's first row, hence the offset. With rows 0-99 in one
    // palette and 100-199 in another, it runs twice, the second time from 100 * pitch, rebuilding
    // the colour table when the palette differs from the last one used.
    Convert(*picture.pixels, picture.PaletteOf(first), Rows{first, end}, row + static_cast<std::ptrdiff_t>(first) * pitch,
            pitch);
    first = end;
  }
  // Cleared after the loop, since a single band covering every row would have set it.
  converted_ = false;  // the rows are in more than one palette
}

}  // namespace platform::host
