#include "part_join.h"

#include <filesystem>
#include <system_error>

#include "conversion_error.h"
#include "line_reader.h"
#include "snp_names.h"
#include "text_file.h"
#include "weighted_ld_files.h"

namespace fs = std::filesystem;

namespace {

std::string in_folder(const std::string& folder, const char* name) { return (fs::path(folder) / name).string(); }

[[noreturn]] void fail(const std::string& path, std::int64_t line, exit_status status, const std::string& what) {
  throw conversion_error(status, located_message(path.c_str(), line, what));
}

// The set's inputs are there, and the output was written after each of
// them and after the alias table.
void check_times(const std::string& folder) {
  const std::string output = in_folder(folder, weighted_ld_file_name);
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(output, error);
  if (error) {
    fail(output, 0, exit_bad_input, error == std::errc::no_such_file_or_directory
                                        ? "no such file: run weighted_ld in " + folder + " first"
                                        : "cannot read: " + error.message());
  }
  for (const char* name : {snp_list_file_name, ld_pair_file_name, gene_list_file_name, snp_names_file_name}) {
    const std::string input = in_folder(folder, name);
    const fs::file_time_type input_written = fs::last_write_time(input, error);
    if (error == std::errc::no_such_file_or_directory && name == snp_names_file_name) continue;
    if (error) {
      fail(input, 0, exit_bad_input, error == std::errc::no_such_file_or_directory
                                         ? "no such file: the set is incomplete; run weighted_ld_prepare again"
                                         : "cannot read: " + error.message());
    }
    if (input_written > written) {
      fail(output, 0, exit_bad_input,
           std::string("is older than ") + name + " beside it: made from earlier inputs; run weighted_ld in " +
               folder + " again");
    }
  }
}

// Whether line is "SOURCE TARGET VALUE", as weighted_ld writes the line of
// a pair: single blanks between, and a value of one word; value is set to
// it.
bool is_line_of(std::string_view line, std::string_view source, std::string_view target, std::string_view& value) {
  const std::size_t value_start = source.size() + target.size() + 2;
  if (line.size() <= value_start || line.compare(0, source.size(), source) != 0 || line[source.size()] != ' ' ||
      line.compare(source.size() + 1, target.size(), target) != 0 || line[value_start - 1] != ' ') {
    return false;
  }
  value = line.substr(value_start);
  std::string_view rest = value;
  return next_word(rest).size() == value.size();
}

std::string quoted_words(std::string_view a, std::string_view b) {
  const std::string words = std::string(a) + " " + std::string(b);
  return quoted(words.data(), words.size());
}

} // namespace

std::vector<std::string> set_files(const std::string& folder) {
  std::vector<std::string> files;
  for (const char* name :
       {snp_list_file_name, ld_pair_file_name, gene_list_file_name, snp_names_file_name, weighted_ld_file_name}) {
    files.push_back(in_folder(folder, name));
  }
  return files;
}

void join_part(const std::string& folder, network_file& network) {
  check_times(folder);
  const snp_names names(folder);
  text_file pairs_file(in_folder(folder, ld_pair_file_name));
  text_file output_file(in_folder(folder, weighted_ld_file_name));
  line_reader pairs(pairs_file, pairs_file.name());
  line_reader output(output_file, output_file.name());
  const std::string output_path = output_file.name();
  const std::string rerun = "; run weighted_ld in " + folder + " again";
  std::string_view pair, line;
  bool read_any = false;
  while (pairs.next_line(pair)) {
    const std::string_view a = next_word(pair), b = next_word(pair), value = next_word(pair);
    if (a.empty()) continue;
    if (value.empty() || !next_word(pair).empty()) pairs.fail("expected 3 fields: two SNP names and an LD value");
    for (const auto& [source, target] : {std::pair{a, b}, std::pair{b, a}}) {
      if (!output.next_line(line)) {
        fail(output_path, 0, exit_bad_input,
             read_any ? "ends before the pair at " + std::string(ld_pair_file_name) + ":" +
                            std::to_string(pairs.line_number()) + ": cut short" + rerun
                      : std::string("is empty, but ") + ld_pair_file_name +
                            " holds pairs: weighted_ld empties its output when it fails" + rerun);
      }
      read_any = true;
      std::string_view weighted;
      if (!is_line_of(line, source, target, weighted)) {
        output.fail(quoted(line.data(), line.size()) + " is not weighted_ld's line " +
                    quoted_words(source, target) + " for the pair at " + ld_pair_file_name + ":" +
                    std::to_string(pairs.line_number()) + ": the output is from other inputs" + rerun);
      }
      if (names.empty()) {
        network.write(line);
      } else {
        network.write(names.study_name(source));
        network.write(" ");
        network.write(names.study_name(target));
        network.write(" ");
        network.write(weighted);
      }
      network.write("\n");
    }
  }
  while (output.next_line(line)) {
    std::string_view rest = line;
    if (next_word(rest).empty()) continue;
    output.fail(std::string("a line beyond the pairs of ") + ld_pair_file_name + ": the output is from other inputs" +
                rerun);
  }
}
