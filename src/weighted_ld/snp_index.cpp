/*
 * Fills the hash slots from the weighted SNP table and answers lookups by name. Filling and lookup
 * build the same blank-terminated key and probe through find_slot, so a stored name is met again
 * in its own slot.
 */
#include "snp_index.h"

#include <cstdint>
#include <cstring>

#include "gene_weighting.h"
#include "tables.h"

using namespace snp_index_detail;

namespace {

// The key of a name of fewer than snp_name_size bytes, from a copy of it
// followed by a blank.
name_key key_of(const char* name, std::size_t length) {
  char text[sizeof(name_key) + 8] = {};
  std::memcpy(text, name, length);
  text[length] = ' ';
  return padded_key_of(text, length);
}

std::int32_t micro_shift_of(double weight) {
  static_assert(weight_reference - base_weight == 0.4 && weight_reference - gene_weight == 0);
  if (weight == base_weight) return 400000;
  if (weight == gene_weight) return 0;
  return -1;
}

} // namespace

void index_snp_names() {
  // Static storage starts with micro_shift 0, which would pass for a gene SNP's shift; this fill
  // gives empty slots the -1 that keeps a missing name off the rewrite's shortcut.
  for (snp_slot& slot : slots) slot = no_slot;
  for (int s = 0; s < snp_table.snp_count; ++s) {
    const std::size_t length = std::strlen(snp_table.snp_name[s]);
    if (length == 0) continue; // no record names it
    const name_key key = key_of(snp_table.snp_name[s], length);
    snp_slot* slot = find_slot(key);
    if (is_empty(*slot)) {
      *slot = {{key.words[0], key.words[1], key.words[2]}, s, micro_shift_of(snp_table.snp_weight[s])};
    }
  }
}

const snp_slot& find_snp_slot(const char* name, std::size_t length) {
  // Keeps key_of's copy within its buffer.
  if (length >= snp_name_size) return no_slot;
  return *find_slot(key_of(name, length));
}

int find_snp(const char* name, std::size_t length) {
  const snp_slot& slot = find_snp_slot(name, length);
  // An empty slot's snp is 0, a valid index, so emptiness is tested first.
  return is_empty(slot) ? snp_table.snp_count : slot.snp;
}

int find_padded_snp(const char* name, std::size_t length) {
  const snp_slot& slot = find_padded_snp_slot(name, length);
  return is_empty(slot) ? snp_table.snp_count : slot.snp;
}
