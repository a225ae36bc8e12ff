/*
 * Turns a 256-colour screen into opaque 32-bit pixels by looking each source byte up in tables
 * built from the palette. Convert compares the palette with the copy kept from the last build,
 * calls Rebuild when they differ, then sends each row to the table loop or the AVX-512 routine, a
 * choice the constructor makes once. Both routines read tables filled together in Rebuild and give
 * the same pixels.
 */
#include "platform/host/indexed_pixels.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PAGEDEMOS_HAVE_VBMI 1
#endif

namespace platform::host {

namespace {

void ConvertRowTable(const uint8_t* __restrict source, const uint32_t* __restrict table,
                     uint32_t* __restrict target) {
  for (int x = 0; x < kScreenWidth; ++x) target[x] = table[source[x]];
}

#ifdef PAGEDEMOS_HAVE_VBMI
// 64 pixels at a time: three byte lookups of 256 entries (vpermi2b over two
// pairs of registers, the top bit of the index choosing the pair), then the
// bytes interleaved into pixels. The source bytes are shuffled first so that
// the lane-wise interleaving leaves the pixels in order.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ConvertRowVector(
    const uint8_t* __restrict source, const std::array<std::array<uint8_t, 256>, 3>& planes,
    uint32_t* __restrict target) {
  // For lane 1, part 2, byte 3, position 27 takes source byte 39. Each 16-byte lane then holds
  // four runs of four pixels, one run for each of the four stores below.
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
    __m512i index = _mm512_permutex2var_epi8(bytes, order, bytes);
    // vpermi2b ignores the top bit of a byte index, so both halves are looked up and this mask
    // picks one. Index 200 has low bits 72: entry 8 of the fourth quarter, 192 + 8 = 200.
    __mmask64 upper = _mm512_movepi8_mask(index);
    __m512i channel[3];
    for (int plane = 0; plane < 3; ++plane) {
      __m512i low = _mm512_permutex2var_epi8(tables[plane][0], index, tables[plane][1]);
      __m512i high = _mm512_permutex2var_epi8(tables[plane][2], index, tables[plane][3]);
      channel[plane] = _mm512_mask_blend_epi8(upper, low, high);
    }
    __m512i blue_green_low = _mm512_unpacklo_epi8(channel[0], channel[1]);
    __m512i blue_green_high = _mm512_unpackhi_epi8(channel[0], channel[1]);
    __m512i red_alpha_low = _mm512_unpacklo_epi8(channel[2], opaque);
    __m512i red_alpha_high = _mm512_unpackhi_epi8(channel[2], opaque);
    // Each pixel lies in memory as blue, green, red, alpha, which a little-endian uint32_t reads
    // as the value PixelOf builds.
    _mm512_storeu_si512(target + x, _mm512_unpacklo_epi16(blue_green_low, red_alpha_low));
    _mm512_storeu_si512(target + x + 16, _mm512_unpackhi_epi16(blue_green_low, red_alpha_low));
    _mm512_storeu_si512(target + x + 32, _mm512_unpacklo_epi16(blue_green_high, red_alpha_high));
    _mm512_storeu_si512(target + x + 48, _mm512_unpackhi_epi16(blue_green_high, red_alpha_high));
  }
}
// The vector loop loads and stores whole blocks of 64, so a remainder would run past the row's
// end.
static_assert(kScreenWidth % 64 == 0);
#endif

}  // namespace

bool IndexedPixels::VectorAvailable() {
#ifdef PAGEDEMOS_HAVE_VBMI
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
  return available;
#else
  return false;
#endif
}

IndexedPixels::IndexedPixels(Method method)
    : vector_(method == Method::kVector || (method == Method::kBest && VectorAvailable())) {
  // An explicit kVector also falls back to the table here, since a processor without these
  // instructions would fault on them.
  if (!VectorAvailable()) vector_ = false;
}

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

void IndexedPixels::Convert(const Page& video, const Palette& palette, void* pixels, int pitch) {
  // 256 entries of three bytes leave no padding, whose stray values could make memcmp report a
  // difference.
  static_assert(sizeof(Palette) == 768);
  // built_ forces the first build, when palette_ does not yet hold a caller's palette.
  if (!built_ || std::memcmp(&palette, &palette_, sizeof palette) != 0) Rebuild(palette);
  auto* row = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
    const uint8_t* source = video.bytes + y * kScreenWidth;
    auto* target = reinterpret_cast<uint32_t*>(row);
#ifdef PAGEDEMOS_HAVE_VBMI
    if (vector_) {
      ConvertRowVector(source, planes_, target);
      continue;
    }
#endif
    ConvertRowTable(source, table_.data(), target);
  }
}

}  // namespace platform::host
