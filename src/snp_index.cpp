#include "snp_index.h"

#include <cstdint>
#include <cstring>

#include "tables.h"

namespace {

// A name zero-padded to three words: two names are equal exactly when their
// keys are, as names hold no NUL byte.
struct name_key {
  std::uint64_t words[3];
};
static_assert(sizeof(name_key) >= snp_name_size);

name_key key_of(const char* name, std::size_t length) {
  name_key key{};
  std::memcpy(&key, name, length);
  return key;
}

bool operator==(const name_key& a, const name_key& b) {
  return ((a.words[0] ^ b.words[0]) | (a.words[1] ^ b.words[1]) | (a.words[2] ^ b.words[2])) == 0;
}

// A power of two, over twice max_snps, so probe runs stay short.
constexpr int slot_bits = 13;
constexpr std::uint32_t slot_count = 1u << slot_bits;
static_assert(slot_count > 2 * max_snps);

// SNP index + 1 per slot; 0 marks an empty slot.
std::uint16_t slots[slot_count];
name_key keys[max_snps];

std::uint32_t slot_of(const name_key& key) {
  const std::uint64_t h = key.words[0] * 0x9E3779B97F4A7C15u ^ key.words[1] * 0xC2B2AE3D27D4EB4Fu ^
                          key.words[2] * 0x165667B19E3779F9u;
  return static_cast<std::uint32_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9u >> (64 - slot_bits));
}

// The slot that holds key, or the empty slot where it would go.
std::uint32_t find_slot(const name_key& key) {
  std::uint32_t slot = slot_of(key);
  while (slots[slot] != 0 && !(keys[slots[slot] - 1] == key)) {
    slot = (slot + 1) & (slot_count - 1);
  }
  return slot;
}

} // namespace

void index_snp_names() {
  std::memset(slots, 0, sizeof slots);
  for (int s = 0; s < snp_table.snp_count; ++s) {
    keys[s] = key_of(snp_table.snp_name[s], std::strlen(snp_table.snp_name[s]));
    const std::uint32_t slot = find_slot(keys[s]);
    if (slots[slot] == 0) slots[slot] = static_cast<std::uint16_t>(s + 1);
  }
}

int find_snp(const char* name, std::size_t length) {
  if (length >= snp_name_size) return snp_table.snp_count;
  const std::uint32_t slot = find_slot(key_of(name, length));
  return slots[slot] == 0 ? snp_table.snp_count : slots[slot] - 1;
}
