/*
 * Loads a set's table of aliases and study names into a hash table and looks aliases up in it;
 * next_word splits lines into words here and in the join. The constructor reads the rows into
 * aliases_, sizes by_alias_, files each row in the slot that slot_of finds, then checks the table
 * against the SNP list in both directions. Filling, checking and lookup all go through slot_of,
 * which needs a power of two of slots with at least one empty, so the size must not change once a
 * row is filed.
 */
#include "snp_names.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "conversion_error.h"
#include "line_reader.h"
#include "text_file.h"
#include "weighted_ld_files.h"
#include "word_bytes.h"

namespace fs = std::filesystem;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

} // namespace

// Every byte above the blank is a word byte; of those at or below it, a line
// (without its line end, and without NUL or CR, which line_reader refuses)
// holds the blanks and the other control bytes, which are word bytes too.
std::string_view next_word(std::string_view& text) {
  // The word returned points into the caller's bytes, and text is left starting just after it: "
  // a b" gives "a" and leaves " b". An empty word means that nothing but blanks was left.
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && is_blank(*p)) ++p;
  const char* const start = p;
  p = skip_high_bytes(p, end);
  while (p < end && (static_cast<unsigned char>(*p) > ' ' || !is_blank(*p))) ++p;
  text.remove_prefix(static_cast<std::size_t>(p - text.data()));
  return {start, static_cast<std::size_t>(p - start)};
}

snp_names::snp_names(const std::string& folder) : path_((fs::path(folder) / snp_names_file_name).string()) {
  std::error_code error;
  // A missing table is no error yet: check_snp_list refuses it if the SNP list names an alias.
  const bool table_exists = fs::exists(path_, error);
  by_alias_.resize(16); // slots for a lookup without a test of there being any
  if (table_exists) {
    text_file table(path_);
    line_reader lines(table, table.name());
    std::string_view line;
    while (lines.next_line(line)) {
      const std::string_view alias = next_word(line), name = next_word(line);
      if (alias.empty()) continue;
      if (name.empty() || !next_word(line).empty()) lines.fail("expected an alias and a name, parted by a tab");
      if (!looks_like_alias(alias)) lines.fail("not an alias: " + quoted(alias.data(), alias.size()));
      aliases_.emplace_back(alias, name);
    }
    // Doubling from 16 keeps the size a power of two, as the mask in slot_of needs, and the table
    // at most half full, so that a search meets an empty slot: 8 aliases stay at 16 slots, 9 take
    // 32.
    std::size_t slots = by_alias_.size();
    while (slots < 2 * aliases_.size()) slots *= 2;
    by_alias_.resize(slots);
    for (const auto& [alias, name] : aliases_) {
      auto& slot = by_alias_[slot_of(alias)];
      // A null data() marks an empty slot. slot_of returns either such a slot or the one that
      // holds this same alias, so a filled slot means a repeated row.
      if (slot.first.data() == nullptr) {
        slot = {alias, name};
        continue;
      }
      throw conversion_error(exit_bad_input, located_message(path_.c_str(), 0, "lists the alias " +
                                                                                   quoted(alias.data(), alias.size()) +
                                                                                   " twice"));
    }
  }
  check_snp_list(folder, table_exists);
}

// Once per set, so that a lost row is found whether or not a pair names its
// alias, and a row left from another run too.
void snp_names::check_snp_list(const std::string& folder, bool table_exists) const {
  text_file list((fs::path(folder) / snp_list_file_name).string());
  line_reader lines(list, list.name());
  // One flag per slot rather than per row, as slot_of gives the slot directly. A name listed twice
  // just sets its flag again.
  std::vector<bool> named(by_alias_.size());
  std::string_view line;
  while (lines.next_line(line)) {
    const std::string_view name = next_word(line);
    if (!looks_like_alias(name)) continue;
    if (!table_exists) {
      throw conversion_error(exit_bad_input,
                             located_message(path_.c_str(), 0,
                                             "no such file, and the SNP list names " +
                                                 quoted(name.data(), name.size()) +
                                                 ", an alias: the set is incomplete; run weighted_ld_prepare again"));
    }
    const std::size_t slot = slot_of(name);
    if (by_alias_[slot].first.data() == nullptr) fail_without_row(name, snp_list_file_name);
    named[slot] = true;
  }
  // The other direction: a row whose flag is still unset has no SNP in the list. Without a table
  // aliases_ is empty, and nothing is checked here.
  for (const auto& [alias, name] : aliases_) {
    if (named[slot_of(alias)]) continue;
    throw conversion_error(exit_bad_input,
                           located_message(path_.c_str(), 0,
                                           "has a row for the alias " + quoted(alias.data(), alias.size()) +
                                               ", which " + snp_list_file_name +
                                               " does not name: the table is from another run; run "
                                               "weighted_ld_prepare again"));
  }
}

void snp_names::fail_without_row(std::string_view alias, const char* file) const {
  throw conversion_error(exit_bad_input,
                         located_message(path_.c_str(), 0,
                                         "has no row for the alias " + quoted(alias.data(), alias.size()) + " that " +
                                             file + " names: the set is incomplete; run weighted_ld_prepare again"));
}

// An alias's hash from its first and last eight bytes (aliases are short:
// '@', a position and maybe ".K").
std::size_t snp_names::slot_of(std::string_view alias) const {
  // From 8 to 15 bytes the two halves overlap; a shorter alias goes into first whole, its other
  // bytes 0, so nothing is read beyond its end. Longer aliases that differ only in the middle hash
  // alike and are told apart by the full comparison below.
  std::uint64_t first = 0, last = 0;
  if (alias.size() >= 8) {
    std::memcpy(&first, alias.data(), 8);
    std::memcpy(&last, alias.data() + alias.size() - 8, 8);
  } else {
    std::memcpy(&first, alias.data(), alias.size());
  }
  const std::uint64_t mixed = (first * 0x9e3779b97f4a7c15u) ^ (last * 0xc2b2ae3d27d4eb4fu) ^ alias.size();
  const std::size_t mask = by_alias_.size() - 1;
  // The shift brings high bits down to where the mask keeps them. The search then goes slot by
  // slot, the mask wrapping it round: with 16 slots, 15 is followed by 0.
  for (std::size_t slot = static_cast<std::size_t>(mixed ^ (mixed >> 29));; ++slot) {
    const std::string_view listed = by_alias_[slot & mask].first;
    if (listed.data() == nullptr || listed == alias) return slot & mask;
  }
}

std::string_view snp_names::study_name_of_alias(std::string_view name) const {
  const auto& [alias, study_name] = by_alias_[slot_of(name)];
  // An alias without a row ends at an empty slot, also when there is no table at all, thanks to
  // the 16 slots made at the start.
  if (alias.data() == nullptr) fail_without_row(name, ld_pair_file_name);
  return study_name;
}
