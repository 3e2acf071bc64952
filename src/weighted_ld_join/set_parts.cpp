/*
 * Turns the folder given to the join into the list of set folders to read, and throws when that
 * list would be incomplete or mixed. A folder with a SNP list is returned alone; otherwise the
 * entries that part_number accepts are sorted by number and matched against 1, 2, 3 and so on, up
 * to the count in the count file. The sort must come before the matching, whose checks rely on the
 * earlier names having had their expected numbers.
 */
#include "set_parts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "conversion_error.h"
#include "text_file.h"
#include "weighted_ld_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* prepare_again = "run weighted_ld_prepare --split again";

// The number of a part's folder name (part-0001 is 1), or 0 for any other name.
long part_number(const std::string& name) {
  // At most nine digits, so that std::stol cannot overflow even a 32-bit long. part-0000 gives 0
  // too, and so is passed over like any foreign name.
  constexpr std::string_view prefix = "part-";
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 9 ||
      name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
    return 0;
  }
  return std::stol(name.substr(prefix.size()));
}

[[noreturn]] void fail(const std::string& folder, exit_status status, const std::string& what) {
  throw conversion_error(status, located_message(folder.c_str(), 0, what));
}

// part-NUMBER with at least digits digits, as weighted_ld_prepare names it.
std::string part_name(long number, std::size_t digits) {
  std::string text = std::to_string(number);
  return "part-" + std::string(std::max(digits, text.size()) - text.size(), '0') + text;
}

// The count of the parts that weighted_ld_prepare --split wrote into folder
// with them: one line of 1 to 9 digits, the first not 0.
long recorded_part_count(const std::string& folder) {
  const std::string path = (fs::path(folder) / part_count_file_name).string();
  std::error_code error;
  if (!fs::exists(path, error)) {
    fail(path, exit_bad_input,
         std::string("no such file: the count of the parts, which weighted_ld_prepare --split writes with them, ") +
             "is missing, and without it a lost last part would go unseen; " + prepare_again);
  }
  text_file file(path);
  char text[16];
  const std::size_t size = file.read(text, sizeof text);
  const std::string_view line(text, size);
  // The size test comes first, as back() and front() need a non-empty line; a size of 10 is nine
  // digits and LF. "12" with LF gives 12, while "012" with LF, "12" without it and "12" with CR LF
  // are refused.
  if (size < 2 || size > 10 || line.back() != '\n' || line.front() == '0' ||
      line.substr(0, size - 1).find_first_not_of("0123456789") != std::string_view::npos) {
    throw conversion_error(exit_bad_input, located_message(path.c_str(), 1, "not a count of parts: " +
                                                                                quoted(text, std::min<std::size_t>(size, 12)) +
                                                                                "; " + prepare_again));
  }
  return std::stol(std::string(line.substr(0, size - 1)));
}

} // namespace

std::vector<std::string> set_folders(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) fail(folder, exit_io_failure, "no such folder");
  if (fs::exists(fs::path(folder) / snp_list_file_name, error)) return {folder};
  std::vector<std::string> names;
  fs::directory_iterator entries(folder, error);
  if (error) fail(folder, exit_io_failure, "cannot list: " + error.message());
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    std::error_code ignored;
    if (part_number(name) > 0 && entry.is_directory(ignored)) names.push_back(name);
  }
  // With the count file there but no part left, the checks go on, and the one after the loop
  // reports part 1 as missing.
  if (names.empty() && !fs::exists(fs::path(folder) / part_count_file_name, error)) {
    fail(folder, exit_bad_input,
         std::string("holds neither ") + snp_list_file_name + " nor the parts of weighted_ld_prepare --split " +
             "(part-0001/, ...)");
  }
  const long count = recorded_part_count(folder);
  // Directory order is unspecified, and sorting as text would put part-10000 before part-9999.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return part_number(a) < part_number(b);
  });
  const std::size_t digits = std::max<std::size_t>(4, std::to_string(count).size());
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const long expected = static_cast<long>(i) + 1;
    // The names before this one hold 1 to i, so a smaller number repeats the previous one:
    // part-0001 and part-1 both give 1, and the second meets expected 2. At i = 0 this cannot
    // hold, since the numbers are above 0, so names[i - 1] exists.
    if (part_number(names[i]) < expected) {
      fail(folder, exit_bad_input, "two parts of one number: " + names[i - 1] + " and " + names[i]);
    }
    // Tested before the gap: with a count of 2 and parts 1, 2 and 4, part 4 is reported as left
    // over, not part 3 as missing.
    if (expected > count) {
      fail((fs::path(folder) / names[i]).string(), exit_bad_input,
           "a part beyond the " + std::to_string(count) + " that " + part_count_file_name +
               " counts: left from another run; " + prepare_again + " into a new or empty folder");
    }
    if (part_number(names[i]) != expected) {
      fail((fs::path(folder) / part_name(expected, names[i].size() - 5)).string(), exit_bad_input,
           "no such part, but " + names[i] + " is there: a part is missing; " + prepare_again);
    }
    folders.push_back((fs::path(folder) / names[i]).string());
  }
  // The parts found run from 1 without a gap here, so what is missing is at the end: 2 folders
  // against a count of 3 report part-0003.
  if (static_cast<long>(names.size()) < count) {
    fail((fs::path(folder) / part_name(static_cast<long>(names.size()) + 1, digits)).string(), exit_bad_input,
         "no such part, but " + std::string(part_count_file_name) + " counts " + std::to_string(count) +
             " parts: a part is missing; " + prepare_again);
  }
  return folders;
}
