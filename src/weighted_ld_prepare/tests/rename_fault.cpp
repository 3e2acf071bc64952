// Preloaded into the program by the commit tests (LD_PRELOAD): the Nth call
// of rename fails with EIO, or raises a signal before it renames, as
// WEIGHTED_LD_RENAME_FAULT="N fail" or "N SIGNAL-NUMBER" says. Every other
// call renames.
#include <dlfcn.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
  static int calls = 0;
  using rename_function = int (*)(const char*, const char*);
  static const auto next = reinterpret_cast<rename_function>(dlsym(RTLD_NEXT, "rename"));
  const char* fault = std::getenv("WEIGHTED_LD_RENAME_FAULT");
  int at = 0;
  char action[16] = "";
  if (fault != nullptr && std::sscanf(fault, "%d %15s", &at, action) == 2 && ++calls == at) {
    if (std::strcmp(action, "fail") == 0) {
      errno = EIO;
      return -1;
    }
    std::raise(std::atoi(action));
  }
  return next(from, to);
}
