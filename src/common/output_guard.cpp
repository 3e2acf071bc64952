#include "output_guard.h"

#include <csignal>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "conversion_error.h"
#include "terminating_signals.h"
#endif

#ifndef _WIN32
namespace {

// A duplicate of the output's descriptor: it stays valid however the stream
// is closed, so the handler never truncates a descriptor reused for another
// file.
volatile std::sig_atomic_t guarded_descriptor = -1;

void empty_guarded_output() {
  const int descriptor = guarded_descriptor;
  if (descriptor >= 0 && ::ftruncate(descriptor, 0) != 0) {
    // Nothing more can be done inside a handler; the status still tells.
  }
}

conversion_error guard_failure(const char* file_name, const std::string& why) {
  return conversion_error(exit_io_failure,
                          located_message(file_name, 0, "cannot guard against an interruption: " + why));
}

} // namespace

void guard_output(std::FILE* stream, const char* file_name) {
  struct stat status;
  const int descriptor = ::fileno(stream);
  if (::fstat(descriptor, &status) != 0) throw guard_failure(file_name, std::strerror(errno));
  const bool emptied = S_ISREG(status.st_mode); // not a pipe or a device
  if (emptied) {
    guarded_descriptor = ::dup(descriptor);
    if (guarded_descriptor < 0) throw guard_failure(file_name, std::strerror(errno));
  }
  if (!catch_terminating_signals(emptied ? empty_guarded_output : nullptr,
                                 std::string("weighted_ld: ") + file_name + ": interrupted by ",
                                 emptied ? "; output left empty\n" : "; output incomplete\n")) {
    release_output();
    throw guard_failure(file_name, "a signal handler could not be installed");
  }
}

void release_output() {
  release_terminating_signals();
  const int descriptor = guarded_descriptor;
  guarded_descriptor = -1;
  if (descriptor >= 0) ::close(descriptor);
}

void discard_output(const char*) {
  const int descriptor = guarded_descriptor;
  if (descriptor >= 0 && ::ftruncate(descriptor, 0) != 0) {
    // The failure is reported already; the status tells.
  }
  release_output();
}
#else
void guard_output(std::FILE*, const char*) {}
void release_output() {}

void discard_output(const char* file_name) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file_name, ignored)) return;
  if (std::FILE* stream = std::fopen(file_name, "w")) std::fclose(stream);
}
#endif
