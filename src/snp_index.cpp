#include "snp_index.h"

#include <cstdint>
#include <cstring>

#include "tables.h"

namespace {

// A power of two, over twice max_snps, so probe runs stay short.
constexpr std::uint32_t slot_count = 8192;
static_assert(slot_count > 2 * max_snps && (slot_count & (slot_count - 1)) == 0);

// SNP index + 1 per slot; 0 marks an empty slot.
std::uint16_t slots[slot_count];
std::uint8_t name_lengths[max_snps];

std::uint32_t hash_name(const char* name, std::size_t length) {
  std::uint32_t h = 2166136261u; // FNV-1a
  for (std::size_t i = 0; i < length; ++i) {
    h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
  }
  return h ^ (h >> 15);
}

bool same_name(int s, const char* name, std::size_t length) {
  return name_lengths[s] == length && std::memcmp(snp_table.snp_name[s], name, length) == 0;
}

// The slot that holds name, or the empty slot where it would go.
std::uint32_t find_slot(const char* name, std::size_t length) {
  std::uint32_t slot = hash_name(name, length) & (slot_count - 1);
  while (slots[slot] != 0 && !same_name(slots[slot] - 1, name, length)) {
    slot = (slot + 1) & (slot_count - 1);
  }
  return slot;
}

} // namespace

void index_snp_names() {
  std::memset(slots, 0, sizeof slots);
  for (int s = 0; s < snp_table.snp_count; ++s) {
    const std::size_t length = std::strlen(snp_table.snp_name[s]);
    name_lengths[s] = static_cast<std::uint8_t>(length);
    const std::uint32_t slot = find_slot(snp_table.snp_name[s], length);
    if (slots[slot] == 0) slots[slot] = static_cast<std::uint16_t>(s + 1);
  }
}

int find_snp(const char* name, std::size_t length) {
  const std::uint32_t slot = find_slot(name, length);
  return slots[slot] == 0 ? snp_table.snp_count : slots[slot] - 1;
}
