#include "set_parts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "conversion_error.h"
#include "weighted_ld_files.h"

namespace fs = std::filesystem;

namespace {

// The number of a part's folder name (part-0001 is 1), or 0 for any other name.
long part_number(const std::string& name) {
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
  if (names.empty()) {
    fail(folder, exit_bad_input,
         std::string("holds neither ") + snp_list_file_name + " nor the parts of weighted_ld_prepare --split " +
             "(part-0001/, ...)");
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return part_number(a) < part_number(b);
  });
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const long expected = static_cast<long>(i) + 1;
    if (part_number(names[i]) < expected) {
      fail(folder, exit_bad_input, "two parts of one number: " + names[i - 1] + " and " + names[i]);
    }
    if (part_number(names[i]) != expected) {
      std::string missing = std::to_string(expected);
      missing.insert(0, std::max<std::size_t>(names[i].size() - 5, missing.size()) - missing.size(), '0');
      fail((fs::path(folder) / ("part-" + missing)).string(), exit_bad_input,
           "no such part, but " + names[i] + " is there: a part is missing; run weighted_ld_prepare --split again");
    }
    folders.push_back((fs::path(folder) / names[i]).string());
  }
  return folders;
}
