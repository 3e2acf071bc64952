/*
 * Writes a group of files so that they appear under their final names together or not at all. The
 * constructor makes the missing directories, create() opens each file under a temporary name, and
 * commit() closes them all before it renames any. Until commit() succeeds, the destructor undoes
 * everything. Each path is also registered for removal on a signal before it comes into being, and
 * that registration is dropped once the path is removed or committed.
 */
#include "output_set.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "conversion_error.h"
#include "signal_removals.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void file_failure(const std::string& path, const char* what, int error) {
  throw conversion_error(exit_io_failure, located_message(path.c_str(), 0, std::string(what) + ": " +
                                                                               std::strerror(error)));
}

// An earlier run's file waits here while the new one is renamed into place.
std::string earlier_path(const std::string& final_path) { return final_path + ".earlier"; }

} // namespace

output_set::output_set(const std::string& directory) : directory_(directory) {
  try {
    make_directories();
  } catch (...) {
    forget_directories(); // no destructor runs for a set not constructed
    throw;
  }
}

void output_set::make_directories() {
  std::vector<fs::path> missing;
  std::error_code error;
  // Climbs from the directory to the nearest ancestor that exists, collecting the missing ones
  // innermost first; the loop below therefore runs backwards, since a parent has to exist before
  // its child.
  for (fs::path p = fs::path(directory_).lexically_normal(); !p.empty() && !fs::exists(p, error);
       p = p.parent_path()) {
    // A path with a trailing separator, such as out/run/, has no file name at the first step; it
    // is skipped there and collected as out/run at the next.
    if (p.has_filename()) missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    // Recorded before it is created, so that there is no moment at which the directory exists but
    // would not be removed.
    made_.push_back({p->string(), remove_on_signal(p->string(), true)});
    // A false result without an error means that the directory is already there, which is
    // accepted.
    if (!fs::create_directory(*p, error) && error) file_failure(p->string(), "cannot create the directory", error.value());
  }
}

output_set::~output_set() {
  for (pending& file : files_) {
    if (file.stream != nullptr) std::fclose(file.stream);
    if (!committed_) std::remove(file.temporary_path.c_str());
    keep_on_signal(file.removal);
  }
  forget_directories();
}

// Unless the set is committed, removes the directories it made, each only
// when empty, innermost first.
void output_set::forget_directories() {
  for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
    std::error_code ignored;
    if (!committed_) fs::remove(made->path, ignored);
    keep_on_signal(made->removal);
  }
}

std::string output_set::path_of(const char* file_name) const {
  return (fs::path(directory_) / file_name).string();
}

std::FILE* output_set::create(const char* file_name) {
  const std::string final_path = path_of(file_name);
  // The temporary file lies beside the final one, so the rename in replace_all() stays within one
  // directory.
  const std::string temporary_path = final_path + ".partial";
  signal_removal* removal = remove_on_signal(temporary_path, false);
  std::FILE* stream = std::fopen(temporary_path.c_str(), "wb");
  if (stream == nullptr) {
    // Saved at once, because the next call may change errno.
    const int error = errno;
    keep_on_signal(removal);
    file_failure(temporary_path, "cannot create", error);
  }
  files_.push_back({final_path, temporary_path, stream, removal});
  return stream;
}

void output_set::commit() {
  for (pending& file : files_) {
    // Buffered data may fail to reach the disk only here. Closing every file before the first
    // rename means such a failure finds the earlier files untouched.
    const int closed = std::fclose(file.stream);
    // The stream is gone even when fclose fails, so the destructor must not close it again.
    file.stream = nullptr;
    if (closed != 0) file_failure(file.final_path, "cannot write", errno);
  }
  const signals_held held;
  replace_all();
  // Set only once replace_all() has returned; if it throws, the destructor still removes the
  // temporary files and the new directories.
  committed_ = true;
  for (pending& file : files_) keep_on_signal(std::exchange(file.removal, nullptr));
  for (made_directory& made : made_) keep_on_signal(std::exchange(made.removal, nullptr));
}

// Each earlier file is moved aside before its new one takes its name. On a
// failure the new files go and the earlier ones come back.
void output_set::replace_all() {
  std::vector<bool> moved_aside(files_.size(), false);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const pending& file = files_[i];
    std::error_code error;
    // A directory under the final name is not moved aside, so the rename onto it fails and the
    // whole set is rolled back.
    if (fs::exists(file.final_path, error) && !fs::is_directory(file.final_path, error)) {
      fs::rename(file.final_path, earlier_path(file.final_path), error);
      moved_aside[i] = !error;
    }
    if (!error) fs::rename(file.temporary_path, file.final_path, error);
    if (error) {
      // With a failure at i = 2, files 0 and 1 lose their new version and get back the earlier
      // one, if there was one. File 2 never got its new version, so it is only moved back.
      for (std::size_t j = 0; j <= i; ++j) {
        std::error_code ignored;
        if (j < i) fs::remove(files_[j].final_path, ignored);
        if (moved_aside[j]) fs::rename(earlier_path(files_[j].final_path), files_[j].final_path, ignored);
      }
      file_failure(file.final_path, "cannot replace", error.value());
    }
  }
  // The earlier files are deleted only when every new one is in place, since until then a rollback
  // may need them.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    std::error_code ignored;
    if (moved_aside[i]) fs::remove(earlier_path(files_[i].final_path), ignored);
  }
}
