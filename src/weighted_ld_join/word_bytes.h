// The words of weighted_ld's files, found eight bytes at a time: every byte
// above the blank belongs to a word.
#pragma once

#include <cstdint>
#include <cstring>

// From p, past the bytes above the blank eight at a time: to the first byte
// at or below the blank (a blank, a control byte or a line end), or to
// where fewer than eight bytes are left before end. A byte at or below the
// blank sets its top bit in low (a borrow runs only to higher bytes, so the
// lowest bit set is a true one; the machine is little-endian, as
// record_reader.h requires).
inline const char* skip_high_bytes(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t low = (word - 0x2121212121212121u) & ~word & 0x8080808080808080u;
    if (low != 0) return p + (__builtin_ctzll(low) >> 3);
  }
  return p;
}
