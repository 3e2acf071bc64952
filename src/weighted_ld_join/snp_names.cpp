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

// Without an alias table: the SNP list may hold no name like an alias.
void check_no_alias(const std::string& folder, const std::string& table_path) {
  text_file list((fs::path(folder) / snp_list_file_name).string());
  line_reader lines(list, list.name());
  std::string_view line;
  while (lines.next_line(line)) {
    const std::string_view name = next_word(line);
    if (!looks_like_alias(name)) continue;
    throw conversion_error(exit_bad_input,
                           located_message(table_path.c_str(), 0,
                                           "no such file, and the SNP list names " +
                                               quoted(name.data(), name.size()) +
                                               ", an alias: the set is incomplete; run weighted_ld_prepare again"));
  }
}

} // namespace

// Every byte above the blank is a word byte; of those at or below it, a line
// (without its line end, and without NUL or CR, which line_reader refuses)
// holds the blanks and the other control bytes, which are word bytes too.
std::string_view next_word(std::string_view& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && is_blank(*p)) ++p;
  const char* const start = p;
  p = skip_high_bytes(p, end);
  while (p < end && (static_cast<unsigned char>(*p) > ' ' || !is_blank(*p))) ++p;
  text.remove_prefix(static_cast<std::size_t>(p - text.data()));
  return {start, static_cast<std::size_t>(p - start)};
}

snp_names::snp_names(const std::string& folder) {
  const std::string path = (fs::path(folder) / snp_names_file_name).string();
  std::error_code error;
  if (!fs::exists(path, error)) {
    check_no_alias(folder, path);
    return;
  }
  text_file table(path);
  line_reader lines(table, table.name());
  std::string_view line;
  while (lines.next_line(line)) {
    const std::string_view alias = next_word(line), name = next_word(line);
    if (alias.empty()) continue;
    if (name.empty() || !next_word(line).empty()) lines.fail("expected an alias and a name, parted by a tab");
    if (!looks_like_alias(alias)) lines.fail("not an alias: " + quoted(alias.data(), alias.size()));
    aliases_.emplace_back(alias, name);
  }
  std::size_t slots = 16;
  while (slots < 2 * aliases_.size()) slots *= 2;
  by_alias_.resize(slots);
  for (const auto& [alias, name] : aliases_) {
    auto& slot = by_alias_[slot_of(alias)];
    if (slot.first.data() == nullptr) {
      slot = {alias, name};
      continue;
    }
    throw conversion_error(exit_bad_input, located_message(path.c_str(), 0, "lists the alias " +
                                                                                quoted(alias.data(), alias.size()) +
                                                                                " twice"));
  }
}

// An alias's hash from its first and last eight bytes (aliases are short:
// '@', a position and maybe ".K").
std::size_t snp_names::slot_of(std::string_view alias) const {
  std::uint64_t first = 0, last = 0;
  if (alias.size() >= 8) {
    std::memcpy(&first, alias.data(), 8);
    std::memcpy(&last, alias.data() + alias.size() - 8, 8);
  } else {
    std::memcpy(&first, alias.data(), alias.size());
  }
  const std::uint64_t mixed = (first * 0x9e3779b97f4a7c15u) ^ (last * 0xc2b2ae3d27d4eb4fu) ^ alias.size();
  const std::size_t mask = by_alias_.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(mixed ^ (mixed >> 29));; ++slot) {
    const std::string_view listed = by_alias_[slot & mask].first;
    if (listed.data() == nullptr || listed == alias) return slot & mask;
  }
}

std::string_view snp_names::study_name_of_alias(std::string_view name) const {
  if (by_alias_.empty()) return name;
  const auto& [alias, study_name] = by_alias_[slot_of(name)];
  return alias.data() != nullptr ? study_name : name;
}
