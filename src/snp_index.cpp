#include "snp_index.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "record_reader.h"
#include "tables.h"

namespace {

// A name zero-padded to three words: two names are equal exactly when their
// keys are, as names hold no NUL byte.
struct name_key {
  std::uint64_t words[3];
};
static_assert(sizeof(name_key) >= snp_name_size);

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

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

name_key key_of(const char* name, std::size_t length) {
  if (length < 8) return {{tail_word(name, 0, length), 0, 0}};
  if (length < 16) return {{load_word(name), tail_word(name, 8, length), 0}};
  return {{load_word(name), load_word(name + 8), tail_word(name, 16, length)}};
}

// Per name length, the masks that keep a name's bytes in each of its three
// words.
struct key_masks {
  std::uint64_t words[3];
};
constexpr std::array<key_masks, snp_name_size> make_key_masks() {
  std::array<key_masks, snp_name_size> masks{};
  for (std::size_t length = 0; length < snp_name_size; ++length) {
    for (std::size_t byte = 0; byte < length; ++byte) masks[length].words[byte / 8] |= std::uint64_t{0xff} << (8 * (byte % 8));
  }
  return masks;
}
constexpr std::array<key_masks, snp_name_size> key_masks_by_length = make_key_masks();

// The same key as key_of, for a name whose first 24 bytes may be read:
// three whole words, each cut to the name's bytes in it.
name_key padded_key_of(const char* name, std::size_t length) {
  const key_masks& mask = key_masks_by_length[length];
  return {{load_word(name) & mask.words[0], load_word(name + 8) & mask.words[1],
           load_word(name + 16) & mask.words[2]}};
}
static_assert(3 * sizeof(std::uint64_t) <= record_reader::field_window);

// A power of two, over twice max_snps, so probe runs stay short.
constexpr int slot_bits = 13;
constexpr std::uint32_t slot_count = 1u << slot_bits;
static_assert(slot_count > 2 * max_snps);

// The key is kept in the slot, so a probe reads one place; slots of 32
// bytes are found with a shift. The SNP's index + 1 of each slot, 0 for an
// empty one, is kept aside for find_snp.
static_assert(sizeof(snp_slot::name_words) == sizeof(name_key) && sizeof(snp_slot) == 32);
snp_slot slots[slot_count];
int slot_snp_plus_one[slot_count];
const snp_slot no_slot{};

bool holds(const snp_slot& slot, const name_key& key) {
  const std::uint64_t* words = slot.name_words;
  return ((words[0] ^ key.words[0]) | (words[1] ^ key.words[1]) | (words[2] ^ key.words[2])) == 0;
}

// The top bits of the sum of the words' products with odd constants: each
// word's every byte moves them.
std::uint32_t slot_of(const name_key& key) {
  const std::uint64_t h = key.words[0] * 0x9E3779B97F4A7C15u + key.words[1] * 0xC2B2AE3D27D4EB4Fu +
                          key.words[2] * 0x165667B19E3779F9u;
  return static_cast<std::uint32_t>(h >> (64 - slot_bits));
}

// The slot that holds key, or the empty slot where it would go. The empty
// key, of no name, ends at the first empty slot too.
std::uint32_t find_slot(const name_key& key) {
  std::uint32_t slot = slot_of(key);
  while (!holds(slots[slot], key) && !is_empty(slots[slot])) {
    slot = (slot + 1) & (slot_count - 1);
  }
  return slot;
}

int snp_in(std::uint32_t slot) {
  return slot_snp_plus_one[slot] == 0 ? snp_table.snp_count : slot_snp_plus_one[slot] - 1;
}

} // namespace

void index_snp_names() {
  std::memset(slots, 0, sizeof slots);
  std::memset(slot_snp_plus_one, 0, sizeof slot_snp_plus_one);
  for (int s = 0; s < snp_table.snp_count; ++s) {
    const std::size_t length = std::strlen(snp_table.snp_name[s]);
    if (length == 0) continue; // no record names it
    const name_key key = key_of(snp_table.snp_name[s], length);
    const std::uint32_t slot = find_slot(key);
    if (is_empty(slots[slot])) {
      slots[slot] = {{key.words[0], key.words[1], key.words[2]}, snp_table.snp_weight[s]};
      slot_snp_plus_one[slot] = s + 1;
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

const snp_slot& find_padded_snp_slot(const char* name, std::size_t length) {
  if (length >= snp_name_size) return no_slot;
  return slots[find_slot(padded_key_of(name, length))];
}
