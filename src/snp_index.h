// Finds a SNP by name in snp_table through a fixed-size hash index,
// built once after the table is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

// Indexes snp_name[0 .. snp_count-1]; of two SNPs with one name, the first
// read is the one found. The weights are copied into the index: build it
// after the gene weighting.
void index_snp_names();

// A slot of the index: what the LD pair rewrite needs of a SNP in one
// place, so that a record's loop reads one slot per name.
// An empty slot is all zeros; a SNP's name is never empty, so its first
// word is never 0.
struct snp_slot {
  std::uint64_t name_words[3]; // the name zero-padded to 24 bytes, little-endian
  double weight;
};
inline bool is_empty(const snp_slot& slot) { return slot.name_words[0] == 0; }

// The index of the first SNP whose name equals name[0 .. length-1] byte for
// byte, or snp_count when there is none.
int find_snp(const char* name, std::size_t length);

// The same, for a name whose first 24 bytes may be read even past its end,
// as a record_reader field's: its key is read a whole word at a time.
int find_padded_snp(const char* name, std::size_t length);

// The slot of that SNP, or an empty slot when there is none.
const snp_slot& find_padded_snp_slot(const char* name, std::size_t length);
