// Finds a SNP by name in snp_table through a fixed-size hash index,
// built once after the table is loaded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "record_reader.h"
#include "tables.h"

// Indexes snp_name[0 .. snp_count-1]; of two SNPs with one name, the first
// read is the one found. What the weights add to an LD value is kept in
// the index: build it after the gene weighting.
void index_snp_names();

// A slot of the index: what the LD pair rewrite needs of a SNP in one
// place, so that a record's loop reads one slot per name.
// An empty slot has a first name word of 0, which a SNP's never has as its
// name is never empty, and a micro_shift of -1.
struct snp_slot {
  // The name and a blank, as an output line holds it, zero-padded to 24
  // bytes, little-endian.
  std::uint64_t name_words[3];
  std::int32_t snp;            // its index in snp_table
  // What weight_reference - snp_weight adds to an LD value, in millionths:
  // 400000 for base_weight, 0 for gene_weight, -1 for any other weight and
  // for an empty slot.
  std::int32_t micro_shift;
};
inline bool is_empty(const snp_slot& slot) { return slot.name_words[0] == 0; }

// The index of the first SNP whose name equals name[0 .. length-1] byte for
// byte, or snp_count when there is none.
int find_snp(const char* name, std::size_t length);

// The same, for a name followed by a blank whose first 24 bytes may be
// read even past its end, as a field of a record_reader's line read whole:
// its key is read a whole word at a time.
int find_padded_snp(const char* name, std::size_t length);

// The slot of that SNP, or an empty slot when there is none: for any name,
// and for a name as find_padded_snp takes it (defined below).
const snp_slot& find_snp_slot(const char* name, std::size_t length);
inline const snp_slot& find_padded_snp_slot(const char* name, std::size_t length);

// The index itself. The lookup is inline: the LD pair loop runs it twice a
// record, and as calls it took 21 instructions a record more.
namespace snp_index_detail {

// A name and a blank after it, zero-padded to three words: two names are
// equal exactly when their keys are, as names hold no NUL byte and no
// blank.
struct name_key {
  std::uint64_t words[3];
};
static_assert(sizeof(name_key) >= snp_name_size + 1);

inline std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Per key length, the masks that keep a key's bytes in each of its three
// words. The key of a name of 20 bytes or more keeps at least its first 21
// bytes, none of them 0, so that it never equals a listed name's key, whose
// 21st byte is 0.
struct key_masks {
  std::uint64_t words[3];
};
constexpr std::size_t max_key_length = record_reader::short_field_limit + 1;
constexpr std::array<key_masks, max_key_length + 1> make_key_masks() {
  std::array<key_masks, max_key_length + 1> masks{};
  for (std::size_t length = 0; length <= max_key_length; ++length) {
    for (std::size_t byte = 0; byte < length && byte < sizeof(name_key); ++byte) {
      masks[length].words[byte / 8] |= std::uint64_t{0xff} << (8 * (byte % 8));
    }
  }
  return masks;
}
inline constexpr std::array<key_masks, max_key_length + 1> key_masks_by_length = make_key_masks();

// The key of a name followed by a blank whose first 24 bytes may be read:
// three whole words, each cut to the key's bytes in it.
inline name_key padded_key_of(const char* name, std::size_t length) {
  const key_masks& mask = key_masks_by_length[length + 1];
  return {{load_word(name) & mask.words[0], load_word(name + 8) & mask.words[1],
           load_word(name + 16) & mask.words[2]}};
}
static_assert(3 * sizeof(std::uint64_t) <= record_reader::field_window);

// A power of two, over eight times max_snps, so that a lookup most often
// reads one slot (2.7 instructions a record fewer than with half as many).
constexpr int slot_bits = 14;
constexpr std::uint32_t slot_count = 1u << slot_bits;
static_assert(slot_count > 8 * max_snps);

// The key is kept in the slot, so a probe reads one place; slots of 32
// bytes are found with a shift.
static_assert(sizeof(snp_slot::name_words) == sizeof(name_key) && sizeof(snp_slot) == 32);
inline snp_slot slots[slot_count];
inline const snp_slot no_slot{{0, 0, 0}, 0, -1};

inline bool holds(const snp_slot& slot, const name_key& key) {
  const std::uint64_t* words = slot.name_words;
  return ((words[0] ^ key.words[0]) | (words[1] ^ key.words[1]) | (words[2] ^ key.words[2])) == 0;
}

// The multipliers of the hash, odd and of 64 bits, so that every byte of a
// word moves the product's top bits. They are read from memory on purpose:
// x86-64 multiplies by no 64-bit immediate, and the compiler would spend an
// instruction on each constant a lookup, where a load folds into the multiply.
inline std::uint64_t hash_multipliers[2] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu};

// The third word of a listed name's key holds its 17th to 19th bytes and
// its blank: four bytes at most, which a multiplier of 31 bits spreads over
// the word without loss, in one instruction (an immediate operand) that
// keeps the word itself for the key comparison.
constexpr std::uint64_t third_word_multiplier = 0x7FEB352Du;
static_assert(snp_name_size <= 2 * sizeof(std::uint64_t) + 4); // the longest name and its blank

// The top bits of a multiplicative hash of all three words: the third
// multiplied and added to the first, the sum multiplied, the second mixed
// in, and the whole multiplied again, so that every byte of the key counts,
// names that differ only in a few digits or only past a long shared prefix
// still spread over the slots, and names made to keep the sum of the first
// and third words constant do too (when those two words were added as they
// were, names whose bytes 0-2 and 16-18 kept constant sums all fell into
// one slot).
inline std::uint32_t slot_of(const name_key& key) {
  const std::uint64_t h =
      (((key.words[0] + key.words[2] * third_word_multiplier) * hash_multipliers[0]) ^ key.words[1]) *
      hash_multipliers[1];
  return static_cast<std::uint32_t>(h >> (64 - slot_bits));
}

// The slot that holds key, or the empty slot where it would go. The empty
// key, of no name, ends at the first empty slot too.
inline snp_slot* find_slot(const name_key& key) {
  snp_slot* slot = &slots[slot_of(key)];
  while (!holds(*slot, key) && !is_empty(*slot)) {
    slot = slot + 1 == slots + slot_count ? slots : slot + 1;
  }
  return slot;
}

} // namespace snp_index_detail

inline const snp_slot& find_padded_snp_slot(const char* name, std::size_t length) {
  using namespace snp_index_detail;
  if (length >= max_key_length) return no_slot;
  return *find_slot(padded_key_of(name, length));
}
