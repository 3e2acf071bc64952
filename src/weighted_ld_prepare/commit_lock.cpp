#include "commit_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "conversion_error.h"

namespace fs = std::filesystem;

const char* const commit_lock_name = ".weighted_ld_prepare.lock";

namespace {

[[noreturn]] void lock_failure(const std::string& path, const std::string& why) {
  throw conversion_error(exit_io_failure,
                         located_message(path.c_str(), 0, "cannot lock the folder for the commit: " + why));
}

} // namespace

#ifndef _WIN32

namespace {

// The file systems that keep no record locks say so with these.
bool no_locks_here(int error) { return error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP; }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

commit_lock::commit_lock(const std::string& directory) : path_((fs::path(directory) / commit_lock_name).string()) {
  for (;;) {
    descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor_ < 0) lock_failure(path_, std::strerror(errno));
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int result;
    while ((result = ::fcntl(descriptor_, F_SETLKW, &whole)) != 0 && errno == EINTR) {
    }
    if (result != 0 && no_locks_here(errno)) return;
    if (result != 0) {
      const int error = errno;
      ::close(descriptor_);
      lock_failure(path_, std::strerror(error));
    }
    // The run that held it removes the file before it lets go: then the
    // lock is the file made since.
    struct stat held, named;
    if (::fstat(descriptor_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && same_file(held, named)) return;
    ::close(descriptor_);
  }
}

commit_lock::~commit_lock() {
  ::unlink(path_.c_str());
  ::close(descriptor_);
}

namespace {

std::string directory_key(const std::string& directory) {
  struct stat status;
  if (::stat(directory.c_str(), &status) != 0) lock_failure(directory, std::strerror(errno));
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

} // namespace

#else

commit_lock::commit_lock(const std::string& directory) : path_((fs::path(directory) / commit_lock_name).string()) {
  const fs::path path = fs::path(directory) / commit_lock_name;
  // A file being deleted refuses to open for a moment; any other refusal is
  // an error once it lasts.
  for (int denied = 0;;) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = handle;
      return;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION && (error != ERROR_ACCESS_DENIED || ++denied == 100)) {
      lock_failure(path_, std::system_category().message(static_cast<int>(error)));
    }
    ::Sleep(20);
  }
}

commit_lock::~commit_lock() { ::CloseHandle(static_cast<HANDLE>(handle_)); }

namespace {

// Windows names a folder in any letter case.
std::string directory_key(const std::string& directory) {
  std::error_code ignored;
  std::string key = fs::weakly_canonical(fs::absolute(directory, ignored), ignored).string();
  std::transform(key.begin(), key.end(), key.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return key;
}

} // namespace

#endif

// By a key that is the same for every path of one directory (its device
// and inode), sorted: the same order in every run.
std::vector<std::string> commit_lock::lock_order(const std::vector<std::string>& directories) {
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const std::string& directory : directories) keyed.push_back({directory_key(directory), directory});
  std::sort(keyed.begin(), keyed.end());
  keyed.erase(std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              keyed.end());
  std::vector<std::string> order;
  for (const auto& entry : keyed) order.push_back(entry.second);
  return order;
}
