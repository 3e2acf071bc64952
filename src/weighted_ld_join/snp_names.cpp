#include "snp_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "conversion_error.h"
#include "line_reader.h"
#include "text_file.h"
#include "weighted_ld_files.h"

namespace fs = std::filesystem;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool looks_like_alias(std::string_view name) { return !name.empty() && name.front() == '@'; }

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

std::string_view next_word(std::string_view& text) {
  std::size_t start = 0;
  while (start < text.size() && is_blank(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !is_blank(text[end])) ++end;
  const std::string_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

snp_names snp_names::read(const std::string& folder) {
  snp_names names;
  const std::string path = (fs::path(folder) / snp_names_file_name).string();
  std::error_code error;
  if (!fs::exists(path, error)) {
    check_no_alias(folder, path);
    return names;
  }
  text_file table(path);
  line_reader lines(table, table.name());
  std::string_view line;
  while (lines.next_line(line)) {
    const std::string_view alias = next_word(line), name = next_word(line);
    if (alias.empty()) continue;
    if (name.empty() || !next_word(line).empty()) lines.fail("expected an alias and a name, parted by a tab");
    if (!looks_like_alias(alias)) lines.fail("not an alias: " + quoted(alias.data(), alias.size()));
    names.aliases_.emplace_back(alias, name);
  }
  std::sort(names.aliases_.begin(), names.aliases_.end());
  for (std::size_t i = 1; i < names.aliases_.size(); ++i) {
    const std::string& alias = names.aliases_[i].first;
    if (alias == names.aliases_[i - 1].first) {
      throw conversion_error(exit_bad_input,
                             located_message(path.c_str(), 0, "lists the alias " +
                                                                  quoted(alias.data(), alias.size()) + " twice"));
    }
  }
  return names;
}

std::string_view snp_names::study_name(std::string_view name) const {
  if (!looks_like_alias(name)) return name;
  const auto found = std::lower_bound(aliases_.begin(), aliases_.end(), name,
                                      [](const auto& entry, std::string_view key) { return entry.first < key; });
  return found != aliases_.end() && found->first == name ? std::string_view(found->second) : name;
}
