#include "snp_index.h"

#include <cstdint>
#include <cstring>

#include "gene_weighting.h"
#include "ld_rewrite.h"
#include "tables.h"

using namespace snp_index_detail;

namespace {

// The bytes name[from .. length-1], at most 8, as the low bytes of a word
// (little-endian), read without touching a byte past the name: a name of 8
// bytes or more is read with a word that ends at its last byte.
std::uint64_t tail_word(const char* name, std::size_t from, std::size_t length) {
  if (length <= from) return 0;
  const std::size_t count = length - from;
  if (length >= 8) return load_word(name + length - 8) >> (8 * (8 - count));
  std::uint64_t word = 0;
  for (std::size_t i = count; i-- > 0;) word = word << 8 | static_cast<unsigned char>(name[from + i]);
  return word;
}

// The same key as padded_key_of, for a name whose bytes past its end may
// not be read.
name_key key_of(const char* name, std::size_t length) {
  if (length < 8) return {{tail_word(name, 0, length), 0, 0}};
  if (length < 16) return {{load_word(name), tail_word(name, 8, length), 0}};
  return {{load_word(name), load_word(name + 8), tail_word(name, 16, length)}};
}

int snp_in(std::uint32_t slot) { return is_empty(slots[slot]) ? snp_table.snp_count : slots[slot].snp; }

std::int32_t micro_shift_of(double weight) {
  static_assert(weight_reference - base_weight == 0.4 && weight_reference - gene_weight == 0);
  if (weight == base_weight) return 400000;
  if (weight == gene_weight) return 0;
  return -1;
}

} // namespace

void index_snp_names() {
  for (snp_slot& slot : slots) slot = no_slot;
  for (int s = 0; s < snp_table.snp_count; ++s) {
    const std::size_t length = std::strlen(snp_table.snp_name[s]);
    if (length == 0) continue; // no record names it
    const name_key key = key_of(snp_table.snp_name[s], length);
    const std::uint32_t slot = find_slot(key);
    if (is_empty(slots[slot])) {
      slots[slot] = {{key.words[0], key.words[1], key.words[2]}, s, micro_shift_of(snp_table.snp_weight[s])};
    }
  }
}

int find_snp(const char* name, std::size_t length) {
  if (length >= snp_name_size) return snp_table.snp_count;
  return snp_in(find_slot(key_of(name, length)));
}

int find_padded_snp(const char* name, std::size_t length) {
  if (length >= snp_name_size) return snp_table.snp_count;
  return snp_in(find_slot(padded_key_of(name, length)));
}

