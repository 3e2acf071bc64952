// Preloaded into the program by the commit tests (LD_PRELOAD), as the
// environment says:
//   WEIGHTED_LD_RENAME_FAULT="N fail"    the Nth call of rename fails with EIO
//   WEIGHTED_LD_RENAME_FAULT="N SIGNAL"  the Nth call raises that signal (a
//                                        number) before it renames
//   WEIGHTED_LD_RENAME_DELAY=SECONDS     each call waits that long first, so
//                                        that another run falls between two
//   WEIGHTED_LD_RENAME_MARK=PATH         made once the first rename is done
//   WEIGHTED_LD_RENAME_WATCH=PATH:PATH   after each rename, one line on
//                                        stderr for each of these paths that
//                                        does not exist
// Every other call renames.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

void wait_seconds(const char* text) {
  const double seconds = text != nullptr ? std::atof(text) : 0;
  if (seconds <= 0) return;
  timespec pause{static_cast<std::time_t>(seconds), static_cast<long>((seconds - static_cast<long>(seconds)) * 1e9)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

void report_missing(const char* watched, const char* from, const char* to) {
  if (watched == nullptr) return;
  const std::string list = watched;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    const std::string path = list.substr(start, end - start);
    struct stat status;
    if (!path.empty() && lstat(path.c_str(), &status) != 0) {
      std::fprintf(stderr, "rename_fault: %s is missing after the rename of %s to %s\n", path.c_str(), from, to);
    }
    start = end + 1;
  }
}

} // namespace

extern "C" int rename(const char* from, const char* to) {
  static int calls = 0;
  using rename_function = int (*)(const char*, const char*);
  static const auto next = reinterpret_cast<rename_function>(dlsym(RTLD_NEXT, "rename"));
  const char* fault = std::getenv("WEIGHTED_LD_RENAME_FAULT");
  int at = 0;
  char action[16] = "";
  ++calls;
  if (fault != nullptr && std::sscanf(fault, "%d %15s", &at, action) == 2 && calls == at) {
    if (std::strcmp(action, "fail") == 0) {
      errno = EIO;
      return -1;
    }
    std::raise(std::atoi(action));
  }
  wait_seconds(std::getenv("WEIGHTED_LD_RENAME_DELAY"));
  const int result = next(from, to);
  const int error = errno;
  const char* mark = std::getenv("WEIGHTED_LD_RENAME_MARK");
  if (mark != nullptr && calls == 1) ::close(::open(mark, O_WRONLY | O_CREAT, 0666));
  report_missing(std::getenv("WEIGHTED_LD_RENAME_WATCH"), from, to);
  errno = error;
  return result;
}
