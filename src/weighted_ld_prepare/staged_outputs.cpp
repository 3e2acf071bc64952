#include "staged_outputs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#ifdef _WIN32
#include <direct.h>
#include <io.h>

#include <random>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

#include "commit_lock.h"
#include "conversion_error.h"
#include "terminating_signals.h"

namespace fs = std::filesystem;

// A path that a terminating signal removes. Each entry is complete before a
// single store links it into the list, and entries are freed only once no
// handler is installed, so that the handler may walk the list whenever it
// runs.
struct signal_removal {
  std::unique_ptr<char[]> path;
  bool folder;
  volatile std::sig_atomic_t active;
  signal_removal* next;
};

namespace {

std::atomic<signal_removal*> newest{nullptr};

// Inside the handler: unlink and rmdir only, newest first, so that a
// folder's files go before it (no handler is installed on Windows).
void remove_registered_paths() {
#ifndef _WIN32
  for (signal_removal* entry = newest.load(); entry != nullptr; entry = entry->next) {
    if (entry->active != 0) entry->folder ? ::rmdir(entry->path.get()) : ::unlink(entry->path.get());
  }
#endif
}

signal_removal* remove_on_signal(const std::string& path, bool folder) {
  auto* entry = new signal_removal{std::make_unique<char[]>(path.size() + 1), folder, 1, newest.load()};
  std::memcpy(entry->path.get(), path.c_str(), path.size() + 1);
  newest.store(entry);
  return entry;
}

void keep_on_signal(signal_removal* removal) { removal->active = 0; }

void free_removals() {
  signal_removal* entry = newest.exchange(nullptr);
  while (entry != nullptr) delete std::exchange(entry, entry->next);
}

// What the one line says after "interrupted by SIGNAME".
void announce_on_signal(const char* outcome) {
  catch_terminating_signals(remove_registered_paths, "weighted_ld_prepare: interrupted by ", outcome);
}

// Holds back every signal meanwhile; one that came acts once it is over.
class signals_held {
public:
#ifndef _WIN32
  signals_held() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~signals_held() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
  sigset_t previous_;
#else
  // Nothing to hold where no handler is installed; not an unused variable.
  signals_held() {}
  ~signals_held() {}
#endif
};

[[noreturn]] void file_failure(const std::string& path, const char* what, int error) {
  throw conversion_error(exit_io_failure, located_message(path.c_str(), 0, std::string(what) + ": " +
                                                                               std::strerror(error)));
}

std::string directory_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path().string() : "."; }

// A new folder in directory, with a name no other folder there has; "" with
// errno set when none could be made.
std::string make_private_folder(const std::string& directory) {
#ifndef _WIN32
  std::string folder = (fs::path(directory) / ".weighted_ld_prepare.XXXXXX").string();
  return ::mkdtemp(folder.data()) != nullptr ? folder : "";
#else
  static std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string folder = (fs::path(directory) / (std::string(".weighted_ld_prepare.") + suffix)).string();
    if (::_mkdir(folder.c_str()) == 0) return folder;
    if (errno != EEXIST) return "";
  }
  return "";
#endif
}

// A new file, never one that exists nor the target of a link; nullptr with
// errno set when it cannot be made.
std::FILE* create_exclusively(const std::string& path) {
#ifndef _WIN32
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
#else
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY; // O_EXCL refuses a link as any file
#endif
  const int descriptor = ::open(path.c_str(), flags, 0666);
  std::FILE* stream = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
  if (stream == nullptr && descriptor >= 0) {
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
  return stream;
}

// Anything but a folder (a link is not followed).
bool holds_file(const std::string& path) {
  std::error_code ignored;
  const fs::file_status status = fs::symlink_status(path, ignored);
  return fs::exists(status) && !fs::is_directory(status);
}

// The commit locks of the directories the files go to, taken in the one
// order all runs share and held to the end of the commit. While they are
// held, a signal removes the lock files with the rest.
class held_locks {
public:
  explicit held_locks(const std::vector<std::string>& directories) {
    try {
      for (const std::string& directory : commit_lock::lock_order(directories)) {
        locks_.push_back(std::make_unique<commit_lock>(directory)); // waits for another run's commit
        const signals_held held;
        removals_.push_back(remove_on_signal(locks_.back()->path(), false));
      }
    } catch (...) {
      release();
      throw;
    }
  }
  ~held_locks() { release(); }
  held_locks(const held_locks&) = delete;
  held_locks& operator=(const held_locks&) = delete;

private:
  void release() {
    const signals_held held;
    for (signal_removal* removal : removals_) keep_on_signal(removal);
    while (!locks_.empty()) locks_.pop_back();
  }
  std::vector<std::unique_ptr<commit_lock>> locks_;
  std::vector<signal_removal*> removals_;
};

} // namespace

staged_outputs::staged_outputs() { announce_on_signal("; no file written\n"); }

staged_outputs::~staged_outputs() {
  for (const open_file& file : open_) std::fclose(file.stream);
  if (!committed_) remove_made();
  release_terminating_signals();
  free_removals();
}

// Newest first: the files, then the folders they were in, each folder only
// when empty.
void staged_outputs::remove_made() {
  for (auto m = made_.rbegin(); m != made_.rend(); ++m) {
    std::error_code ignored;
    fs::remove(m->path, ignored);
    keep_on_signal(m->removal);
  }
}

// Each missing folder of directory, outermost first. Signals are held from
// the making of each to its registration, so that a signal never removes a
// folder another program made meanwhile.
void staged_outputs::make_directories(const std::string& directory) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path p = fs::path(directory).lexically_normal(); !p.empty() && !fs::exists(p, error);
       p = p.parent_path()) {
    if (p.has_filename()) missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    const signals_held held;
    const bool made_now = fs::create_directory(*p, error);
    if (error) file_failure(p->string(), "cannot create the directory", error.value());
    if (made_now) made_.push_back({p->string(), remove_on_signal(p->string(), true)});
  }
}

// The run's own folder in directory, made on first use; path names the file
// wanted, for messages.
std::string staged_outputs::staging_folder(const std::string& directory, const std::string& path) {
  const auto found = staging_.find(directory);
  if (found != staging_.end()) return found->second;
  make_directories(directory);
  const signals_held held;
  const std::string folder = make_private_folder(directory);
  if (folder.empty()) file_failure(path, "cannot create", errno);
  made_.push_back({folder, remove_on_signal(folder, true)});
  return staging_[directory] = folder;
}

std::FILE* staged_outputs::create_file(const std::string& temporary_path, const std::string& path) {
  const signals_held held;
  std::FILE* stream = create_exclusively(temporary_path);
  if (stream == nullptr) file_failure(path, "cannot create", errno);
  made_.push_back({temporary_path, remove_on_signal(temporary_path, false)});
  open_.push_back({stream, path});
  return stream;
}

std::FILE* staged_outputs::create(const std::string& path) {
  const fs::path place(path);
  const std::string temporary = (fs::path(staging_folder(directory_of(place), path)) / place.filename()).string();
  std::FILE* stream = create_file(temporary, path);
  moves_.push_back({temporary, path, false});
  return stream;
}

std::string staged_outputs::create_folder(const std::string& directory, const std::string& name) {
  const std::string folder = (fs::path(staging_folder(directory, directory)) / name).string();
  const signals_held held;
  std::error_code error;
  if (!fs::create_directory(folder, error)) file_failure(folder, "cannot create", error ? error.value() : EEXIST);
  made_.push_back({folder, remove_on_signal(folder, true)});
  return folder;
}

std::FILE* staged_outputs::create_in(const std::string& folder, const char* name, const std::string& path) {
  return create_file((fs::path(folder) / name).string(), path);
}

void staged_outputs::place(const std::string& folder, const std::string& path) { moves_.push_back({folder, path, true}); }

void staged_outputs::close(std::FILE* stream) {
  const auto file = std::find_if(open_.begin(), open_.end(), [&](const open_file& f) { return f.stream == stream; });
  const std::string path = file->path;
  open_.erase(file);
  if (std::fclose(stream) != 0) file_failure(path, "cannot write", errno);
}

void staged_outputs::remove_on_commit(const std::string& path) { removals_.push_back(path); }

std::vector<std::string> staged_outputs::commit() {
  while (!open_.empty()) close(open_.back().stream);
  std::vector<std::string> directories;
  for (const move& m : moves_) directories.push_back(directory_of(m.final_path));
  for (const std::string& path : removals_) directories.push_back(directory_of(path));
  const held_locks locks(directories);
  std::vector<std::string> removed;
  const signals_held held;
  std::vector<step> done;
  std::string failure;
  for (const move& m : moves_) {
    if (failure.empty()) failure = put_in_place(m, done);
  }
  for (const std::string& path : removals_) {
    if (!failure.empty() || !holds_file(path)) continue;
    done.push_back({path, "", "", false});
    const std::error_code error = move_aside(done.back());
    if (error) failure = located_message(path.c_str(), 0, "cannot remove: " + error.message());
    if (!error) removed.push_back(path);
  }
  if (!failure.empty()) throw conversion_error(exit_io_failure, failure + take_back(done));
  committed_ = true;
  std::error_code ignored;
  for (const step& s : done) {
    if (!s.aside_path.empty()) fs::remove(s.aside_path, ignored);
  }
  for (const auto* folders : {&aside_, &staging_}) {
    for (const auto& [directory, folder] : *folders) fs::remove(folder, ignored);
  }
  for (const made& m : made_) keep_on_signal(m.removal);
  announce_on_signal("; the new files were complete and are kept\n");
  return removed;
}

// The path in the run's folder of earlier files beside s.final_path, that
// folder made on first use; "" with errno set when it cannot be made.
std::string staged_outputs::aside_path_of(const step& s) {
  const fs::path place(s.final_path);
  const std::string directory = directory_of(place);
  std::string& folder = aside_[directory];
  if (folder.empty()) folder = make_private_folder(directory);
  return folder.empty() ? "" : (fs::path(folder) / place.filename()).string();
}

// The earlier file at s.final_path into the run's folder of earlier files
// beside it.
std::error_code staged_outputs::move_aside(step& s) {
  const std::string aside = aside_path_of(s);
  if (aside.empty()) return std::error_code(errno, std::generic_category());
  std::error_code error;
  fs::rename(s.final_path, aside, error);
  if (!error) s.aside_path = aside;
  return error;
}

// A second link to the earlier file at s.final_path, in the run's folder of
// earlier files, so that the new file replaces it in one rename and its name
// is never missing; where no hard link can be made (a file system without
// them), the earlier file is moved aside.
std::error_code staged_outputs::keep_earlier(step& s) {
  const std::string aside = aside_path_of(s);
  if (aside.empty()) return std::error_code(errno, std::generic_category());
  std::error_code error;
  fs::create_hard_link(s.final_path, aside, error);
  if (error) return move_aside(s);
  s.aside_path = aside;
  s.linked = true;
  return error;
}

// Returns the message of a failure, or "".
std::string staged_outputs::put_in_place(const move& m, std::vector<step>& done) {
  done.push_back({m.final_path, "", "", false});
  std::error_code error;
  if (!m.folder && holds_file(m.final_path)) error = keep_earlier(done.back());
  if (!error) fs::rename(m.temporary_path, m.final_path, error);
  if (!error) {
    done.back().temporary_path = m.temporary_path;
    return "";
  }
  return located_message(m.final_path.c_str(), 0,
                         std::string(m.folder ? "cannot rename into place: " : "cannot replace: ") + error.message());
}

// Newest first: each earlier file back in its place, over the new one where
// it was kept as a second link, else with the new one moved back under its
// temporary name first. Returns what could not be put back, for the message.
std::string staged_outputs::take_back(const std::vector<step>& done) {
  std::string not_back;
  for (auto s = done.rbegin(); s != done.rend(); ++s) {
    std::error_code error;
    const bool placed = !s->temporary_path.empty();
    if (s->linked && !placed) {
      fs::remove(s->aside_path, error); // the earlier file never left its place
      continue;
    }
    if (placed && !s->linked) fs::rename(s->final_path, s->temporary_path, error);
    if (!error && !s->aside_path.empty()) fs::rename(s->aside_path, s->final_path, error);
    if (error) {
      not_back += "; " + s->final_path + " could not be put back (" + error.message() + ")" +
                  (s->aside_path.empty() ? "" : ": the earlier file is " + s->aside_path);
    }
  }
  std::error_code ignored;
  for (const auto& [directory, folder] : aside_) fs::remove(folder, ignored); // when empty
  return not_back;
}
