#include "output_guard.h"

#include <csignal>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#endif

#ifndef _WIN32
namespace {

// A duplicate of the output's descriptor: it stays valid however the stream
// is closed, so the handler never truncates a descriptor reused for another
// file.
volatile std::sig_atomic_t guarded_descriptor = -1;

struct guarded_signal {
  int number;
  const char* name;
  std::string message; // composed beforehand: the handler may only write bytes
  bool handled;
};
guarded_signal guarded_signals[] = {
    {SIGINT, "SIGINT", {}, false}, {SIGTERM, "SIGTERM", {}, false}, {SIGHUP, "SIGHUP", {}, false}};

extern "C" void on_interrupt(int signal_number) {
  const int descriptor = guarded_descriptor;
  if (descriptor >= 0 && ::ftruncate(descriptor, 0) != 0) {
    // Nothing more can be done inside a handler; the status still tells.
  }
  for (const guarded_signal& guarded : guarded_signals) {
    if (guarded.number == signal_number &&
        ::write(STDERR_FILENO, guarded.message.data(), guarded.message.size()) < 0) {
      // As above.
    }
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

} // namespace

void guard_output(std::FILE* stream, const char* file_name) {
  struct stat status;
  const int descriptor = ::fileno(stream);
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return;
  guarded_descriptor = ::dup(descriptor);
  for (guarded_signal& guarded : guarded_signals) {
    guarded.message = std::string("weighted_ld: ") + file_name + ": interrupted by " + guarded.name +
                      "; output left empty\n";
    struct sigaction previous {};
    ::sigaction(guarded.number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    guarded.handled = ::sigaction(guarded.number, &action, nullptr) == 0;
  }
}

void release_output() {
  for (guarded_signal& guarded : guarded_signals) {
    if (guarded.handled) std::signal(guarded.number, SIG_DFL);
    guarded.handled = false;
  }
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
