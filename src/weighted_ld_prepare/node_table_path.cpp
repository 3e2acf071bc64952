#include "node_table_path.h"

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <string>
#include <system_error>

#include "conversion_error.h"
#include "weighted_ld_files.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(const prepare_options& options, const std::string& what) {
  throw conversion_error(exit_io_failure,
                         located_message(options.node_table.c_str(), 0, "--node-table " + what + "; nothing written"));
}

// Device and inode, where both exist.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code unknown;
  return fs::equivalent(a, b, unknown);
}

// Absolute, without links, . or .., as far as the path exists; no
// trailing separator.
fs::path resolved(const fs::path& path) {
  std::error_code ignored;
  fs::path full = fs::weakly_canonical(fs::absolute(path, ignored), ignored);
  return full.has_filename() ? full : full.parent_path();
}

// A path that does not exist yet is the same as another when it resolves
// to it.
bool same_place(const fs::path& a, const fs::path& b) { return same_file(a, b) || resolved(a) == resolved(b); }

// Where path lies in the --split directory: in the place of a part (a name
// part-* there, as the parts' glob reads it), inside one, or neither.
enum class part_place { none, part, inside };

part_place place_in_parts(const fs::path& path, const fs::path& directory) {
  const fs::path full = resolved(path);
  const fs::path top = resolved(directory);
  const auto [in_top, in_full] = std::mismatch(top.begin(), top.end(), full.begin(), full.end());
  if (in_top != top.end() || in_full == full.end() || in_full->string().rfind("part-", 0) != 0) {
    return part_place::none;
  }
  return std::next(in_full) == full.end() ? part_place::part : part_place::inside;
}

} // namespace

void check_node_table_path(const prepare_options& options) {
  if (options.node_table.empty()) return;
  const fs::path table = options.node_table;
  for (const auto& [option, input] : {std::pair{"--bim", &options.bim_file}, std::pair{"--ld", &options.ld_file},
                                      std::pair{"--genes", &options.gene_file}}) {
    if (same_file(table, *input)) refuse(options, std::string("is the same file as ") + option + " " + *input);
  }
  // The commit's lock file and folders have names of this program's own.
  const fs::path name = table.lexically_normal();
  if ((name.has_filename() ? name : name.parent_path()).filename().string().rfind(".weighted_ld_prepare.", 0) == 0) {
    refuse(options, "names a file of weighted_ld_prepare's own (.weighted_ld_prepare.*)");
  }
  if (same_place(table, options.output_dir)) refuse(options, "is the output directory " + options.output_dir);
  if (options.split) {
    const part_place place = place_in_parts(table, options.output_dir);
    if (place == part_place::part) {
      refuse(options, "names a part of the --split directory " + options.output_dir + " (part-*)");
    }
    if (place == part_place::inside) {
      refuse(options, "is inside a part of the --split directory " + options.output_dir);
    }
    if (same_place(table, fs::path(options.output_dir) / part_count_file_name)) {
      refuse(options, std::string("names ") + part_count_file_name + ", the count of the parts of the --split directory " +
                          options.output_dir);
    }
    return;
  }
  for (const auto& [name, what] : {std::pair{snp_list_file_name, "the SNP list of"},
                                   std::pair{ld_pair_file_name, "the LD pair list of"},
                                   std::pair{gene_list_file_name, "the gene list of"},
                                   std::pair{snp_names_file_name, "the alias table of"},
                                   std::pair{weighted_ld_file_name, "weighted_ld's output beside"}}) {
    if (same_place(table, fs::path(options.output_dir) / name)) {
      refuse(options, std::string("names ") + what + " the set written into " + options.output_dir);
    }
  }
}
