// A set's alias table, chr9_snp_names.txt: each line "ALIAS<TAB>NAME" for a
// SNP whose study name weighted_ld's files hold as an alias (@POSITION or
// @POSITION.K), so that the join writes the study name instead. Every name
// of the set that starts with '@' is an alias, so one that the table lacks
// means a table that lost rows: an error, never the alias written as a
// study name.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weighted_ld_files.h"

class snp_names {
public:
  // Reads the alias table of the set folder, and checks it against the SNP
  // list: each alias that the list names has a row, and each row's alias is
  // named there. A set without a table (written before aliases were) has
  // no alias, unless its SNP list holds a name that starts like one, with
  // '@': then the table is missing, which is an error. Throws a
  // conversion_error that names the file.
  explicit snp_names(const std::string& folder);
  snp_names(const snp_names&) = delete; // by_alias_ points into aliases_
  snp_names& operator=(const snp_names&) = delete;

  // The study name that a name of the set's pairs stands for: the alias's,
  // or the name itself. An alias without a row throws a conversion_error.
  std::string_view study_name(std::string_view name) const {
    return looks_like_alias(name) ? study_name_of_alias(name) : name;
  }

private:
  std::string_view study_name_of_alias(std::string_view name) const;
  // Throws the error of an alias that file names and the table lacks.
  [[noreturn]] void fail_without_row(std::string_view alias, const char* file) const;
  // Checks the SNP list of the folder against the table, or against there
  // being none.
  void check_snp_list(const std::string& folder, bool table_exists) const;

  // The slot of alias in by_alias_: its own, or the empty one where it
  // would go.
  std::size_t slot_of(std::string_view alias) const;

  std::string path_; // of the table
  std::vector<std::pair<std::string, std::string>> aliases_; // as the table lists them
  // Open addressing, a power of two of slots at most half full, for a
  // lookup of a few instructions: (alias, name) into aliases_, or empty.
  std::vector<std::pair<std::string_view, std::string_view>> by_alias_;
};

// The next word of text, which it then starts after, or "" when none is
// left; words are parted by blanks, tabs, vertical tabs and form feeds, as
// weighted_ld parts fields.
std::string_view next_word(std::string_view& text);
