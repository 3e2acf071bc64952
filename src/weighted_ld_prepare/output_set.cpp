#include "output_set.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "conversion_error.h"

namespace {

[[noreturn]] void file_failure(const std::string& path, const char* what, int error) {
  throw conversion_error(exit_io_failure, located_message(path.c_str(), 0, std::string(what) + ": " +
                                                                               std::strerror(error)));
}

} // namespace

output_set::output_set(const std::string& directory) : directory_(directory) {}

output_set::~output_set() {
  for (pending& file : files_) {
    if (file.stream != nullptr) std::fclose(file.stream);
    if (!committed_) std::remove(file.temporary_path.c_str());
  }
}

std::string output_set::path_of(const char* file_name) const {
  return (std::filesystem::path(directory_) / file_name).string();
}

std::FILE* output_set::create(const char* file_name) {
  const std::string final_path = path_of(file_name);
  const std::string temporary_path = final_path + ".partial";
  std::FILE* stream = std::fopen(temporary_path.c_str(), "wb");
  if (stream == nullptr) file_failure(temporary_path, "cannot create", errno);
  files_.push_back({final_path, temporary_path, stream});
  return stream;
}

void output_set::commit() {
  for (pending& file : files_) {
    const int closed = std::fclose(file.stream);
    file.stream = nullptr;
    if (closed != 0) file_failure(file.final_path, "cannot write", errno);
  }
  for (const pending& file : files_) {
    std::error_code error;
    std::filesystem::rename(file.temporary_path, file.final_path, error);
    if (error) file_failure(file.final_path, "cannot replace", error.value());
  }
  committed_ = true;
}
