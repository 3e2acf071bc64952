#include "snp_names.h"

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
  for (const auto& [alias, name] : aliases_) {
    if (by_alias_.emplace(alias, name).second) continue;
    throw conversion_error(exit_bad_input, located_message(path.c_str(), 0, "lists the alias " +
                                                                                quoted(alias.data(), alias.size()) +
                                                                                " twice"));
  }
}

std::string_view snp_names::study_name_of_alias(std::string_view name) const {
  const auto found = by_alias_.find(name);
  return found != by_alias_.end() ? found->second : name;
}
