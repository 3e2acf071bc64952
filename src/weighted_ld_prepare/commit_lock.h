// One commit at a time into a directory: two runs that write into one
// folder each put their whole set in place, one after the other, never
// mixed.
//
// The lock is the lock file .weighted_ld_prepare.lock in the directory,
// which exists only while a run commits. On Linux and the other POSIX
// systems it is an fcntl() record lock, which network file systems share
// between machines; the holder removes the file before it lets go, and a
// run that waited on a removed file takes the one made since. Where the file
// system keeps no locks (fcntl() fails with ENOLCK, ENOSYS or EOPNOTSUPP),
// the commit goes on unlocked. On Windows the file is opened for this run
// alone, and deleted when it is closed, by the system also when the process
// is killed.
#pragma once

#include <string>
#include <vector>

// The lock file's name in each directory.
extern const char* const commit_lock_name;

class commit_lock {
public:
  // Waits until no other run holds the lock of directory, then holds it.
  // Throws an I/O conversion_error that names the lock file when it cannot
  // be made (a link or a folder there, no permission).
  explicit commit_lock(const std::string& directory);
  // Removes the lock file, which lets the next run go on.
  ~commit_lock();
  commit_lock(const commit_lock&) = delete;
  commit_lock& operator=(const commit_lock&) = delete;

  const std::string& path() const { return path_; }

  // The directories each once, in the one order in which every run takes
  // their locks, so that two runs never wait for each other.
  static std::vector<std::string> lock_order(const std::vector<std::string>& directories);

private:
  std::string path_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int descriptor_ = -1;
#endif
};
