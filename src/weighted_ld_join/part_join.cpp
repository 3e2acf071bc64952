#include "part_join.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "conversion_error.h"
#include "line_reader.h"
#include "snp_names.h"
#include "text_file.h"
#include "weighted_ld_files.h"
#include "word_bytes.h"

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

// A pair and its two output lines as they nearly always are: words of
// bytes above the blank, parted by single blanks, each line LF-ended and
// whole in the readers' buffers. Lines that the join takes so are lines
// that line_reader, next_word and is_line_of accept as they are; anything
// else is left to them, which read it and report what is wrong.
struct plain_pair {
  std::string_view a, b;
  std::string_view first_value, second_value;
};

// The bytes from p on are a word and then ending (' ' or '\n'); the word is
// put in word, and p moved past the ending.
inline bool take_word(const char*& p, const char* end, char ending, std::string_view& word) {
  const char* const word_end = skip_high_bytes(p, end);
  if (word_end == p || word_end == end || *word_end != ending) return false;
  word = std::string_view(p, static_cast<std::size_t>(word_end - p));
  p = word_end + 1;
  return true;
}

// Whether the n bytes at x and at y are the same, compared eight at a time
// (the last eight overlapping the ones before).
inline bool same_bytes(const char* x, const char* y, std::size_t n) {
  const auto same_word = [&](std::size_t at) {
    std::uint64_t u, v;
    std::memcpy(&u, x + at, sizeof u);
    std::memcpy(&v, y + at, sizeof v);
    return u == v;
  };
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      if (x[i] != y[i]) return false;
    }
    return true;
  }
  for (std::size_t at = 0; at + 8 < n; at += 8) {
    if (!same_word(at)) return false;
  }
  return same_word(n - 8);
}

// The output line at o is head, a word and LF; o is moved past the LF.
inline bool take_output_line(const char*& o, const char* end, const char* head, std::size_t head_size,
                             std::string_view& value) {
  const char* const start = o;
  if (static_cast<std::size_t>(end - o) < head_size || !same_bytes(o, head, head_size)) return false;
  o += head_size;
  return take_word(o, end, '\n', value) && static_cast<std::size_t>(o - start) <= line_reader::max_line_length + 1;
}

// Takes the pair at p (before pairs_end) and its lines at o (before
// output_end), moving both past them; false, with p and o anywhere, when
// they are not plain.
inline bool take_plain_pair(const char*& p, const char* pairs_end, const char*& o, const char* output_end,
                            plain_pair& pair) {
  const char* const start = p;
  std::string_view value;
  if (!take_word(p, pairs_end, ' ', pair.a) || !take_word(p, pairs_end, ' ', pair.b)) return false;
  // "A B ", the head of the pair's first line.
  const std::size_t head_size = static_cast<std::size_t>(p - start);
  if (!take_word(p, pairs_end, '\n', value) || static_cast<std::size_t>(p - start) > line_reader::max_line_length + 1) {
    return false;
  }
  if (!take_output_line(o, output_end, start, head_size, pair.first_value)) return false;
  // "B A ", the second line's head: the first's words swapped.
  const std::size_t a_size = pair.a.size(), b_size = pair.b.size();
  const char* second = o;
  if (static_cast<std::size_t>(output_end - second) < head_size || !same_bytes(second, pair.b.data(), b_size) ||
      second[b_size] != ' ' || !same_bytes(second + b_size + 1, pair.a.data(), a_size) ||
      second[head_size - 1] != ' ') {
    return false;
  }
  o += head_size;
  return take_word(o, output_end, '\n', pair.second_value) &&
         static_cast<std::size_t>(o - second) <= line_reader::max_line_length + 1;
}

// Writes "SOURCE TARGET VALUE" and LF.
void write_line(network_file& network, std::string_view source, std::string_view target, std::string_view value) {
  const std::size_t size = source.size() + target.size() + value.size() + 3;
  if (size > network_file::buffer_size) {
    for (const std::string_view text : {source, std::string_view(" "), target, std::string_view(" "), value}) {
      network.write(text);
    }
    return network.write("\n");
  }
  char* p = network.reserve(size);
  const auto put = [&p](std::string_view text, char after) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = after;
  };
  put(source, ' ');
  put(target, ' ');
  put(value, '\n');
  network.advance(p);
}

// Joins the pairs that follow in the readers' buffers while they are plain.
// Runs of lines with no alias go to the network as they were read, in one
// piece.
void join_plain_pairs(line_reader& pairs, line_reader& output, const snp_names& names, network_file& network) {
  const std::string_view pairs_ahead = pairs.ahead(), output_ahead = output.ahead();
  const char* p = pairs_ahead.data();
  const char* const pairs_end = p + pairs_ahead.size();
  const char* o = output_ahead.data();
  const char* const output_end = o + output_ahead.size();
  const char* run = o; // the start of the lines not yet written
  std::int64_t count = 0;
  plain_pair pair;
  for (;;) {
    const char* const pair_line = p;
    const char* const lines = o;
    if (!take_plain_pair(p, pairs_end, o, output_end, pair)) {
      p = pair_line;
      o = lines;
      break;
    }
    ++count;
    const std::string_view a = names.study_name(pair.a), b = names.study_name(pair.b);
    if (a.data() == pair.a.data() && b.data() == pair.b.data()) continue;
    network.write(std::string_view(run, static_cast<std::size_t>(lines - run)));
    write_line(network, a, b, pair.first_value);
    write_line(network, b, a, pair.second_value);
    run = o;
  }
  network.write(std::string_view(run, static_cast<std::size_t>(o - run)));
  pairs.skip(static_cast<std::size_t>(p - pairs_ahead.data()), count);
  output.skip(static_cast<std::size_t>(o - output_ahead.data()), 2 * count);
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
  // Larger reads than line_reader's own, for longer runs of lines written
  // at once.
  constexpr std::size_t read_size = 512 * 1024;
  line_reader pairs(pairs_file, pairs_file.name(), read_size / 2);
  line_reader output(output_file, output_file.name(), read_size);
  const std::string output_path = output_file.name();
  const std::string rerun = "; run weighted_ld in " + folder + " again";
  std::string_view pair, line;
  bool read_any = false;
  for (;;) {
    // After the first lines, the plain pairs in bulk; a pair that is not
    // plain, or runs over the end of what the readers hold, line by line.
    if (read_any) join_plain_pairs(pairs, output, names, network);
    if (!pairs.next_line(pair)) break;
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
      network.write(names.study_name(source));
      network.write(" ");
      network.write(names.study_name(target));
      network.write(" ");
      network.write(weighted);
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
