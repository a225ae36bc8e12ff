// For tests: whether this build runs under AddressSanitizer, whose own
// bookkeeping (shadow memory, freed blocks held back) adds to what a run takes.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PAGEDEMOS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGEDEMOS_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef PAGEDEMOS_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
