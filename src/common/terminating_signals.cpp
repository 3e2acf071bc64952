#include "terminating_signals.h"

#include <cerrno>
#include <csignal>

#ifndef _WIN32
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

struct named_signal {
  int number;
  const char* name;
};

// Each signal whose default action is to end the process (with or without a
// core dump), but SIGKILL and SIGSTOP, which cannot be caught, and SIGPIPE
// and SIGXFSZ, which the programs ignore.
constexpr named_signal fixed_signals[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},     {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"},     {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"},
    {SIGTERM, "SIGTERM"}, {SIGXCPU, "SIGXCPU"},     {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
    {SIGSYS, "SIGSYS"},
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT"},
#endif
#ifdef SIGPOLL
    {SIGPOLL, "SIGPOLL"},
#endif
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
#ifdef SIGEMT
    {SIGEMT, "SIGEMT"},
#endif
#ifdef SIGLOST
    {SIGLOST, "SIGLOST"},
#endif
};

constexpr int signal_limit = 128; // above every signal number of the systems built for

std::vector<int> terminating_signal_numbers() {
  std::vector<int> numbers;
  for (const named_signal& s : fixed_signals) numbers.push_back(s.number);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) numbers.push_back(s);
#endif
  return numbers;
}

// Set up before any handler is installed, only read by the handler.
signal_cleanup installed_cleanup = nullptr;
std::array<std::string, signal_limit> messages;
std::array<bool, signal_limit> handled{};

extern "C" void on_terminating_signal(int signal_number) {
  const int saved_errno = errno;
  if (installed_cleanup != nullptr) installed_cleanup();
  if (signal_number >= 0 && signal_number < signal_limit) {
    const std::string& message = messages[static_cast<std::size_t>(signal_number)];
    if (::write(STDERR_FILENO, message.data(), message.size()) < 0) {
      // Nothing more can be done inside a handler; the status still tells.
    }
  }
  errno = saved_errno;
  // The signal is blocked while its handler runs: raised again with the
  // default action, it ends the process as soon as the handler returns.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

} // namespace

std::string signal_name(int signal_number) {
  for (const named_signal& s : fixed_signals) {
    if (s.number == signal_number) return s.name;
  }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) {
    return signal_number == SIGRTMIN ? "SIGRTMIN" : "SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN);
  }
#endif
  return "signal " + std::to_string(signal_number);
}

bool catch_terminating_signals(signal_cleanup cleanup, const std::string& message_start,
                               const std::string& message_end) {
  release_terminating_signals();
  installed_cleanup = cleanup;
  bool all_installed = true;
  for (const int number : terminating_signal_numbers()) {
    if (number <= 0 || number >= signal_limit) continue;
    const auto index = static_cast<std::size_t>(number);
    messages[index] = message_start + signal_name(number) + message_end;
    struct sigaction previous {};
    if (::sigaction(number, nullptr, &previous) != 0) continue; // no such signal here
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_terminating_signal;
    sigfillset(&action.sa_mask); // one cleanup at a time, whatever else comes
    handled[index] = ::sigaction(number, &action, nullptr) == 0;
    all_installed = all_installed && handled[index];
  }
  return all_installed;
}

void release_terminating_signals() {
  for (std::size_t number = 0; number < handled.size(); ++number) {
    if (handled[number]) std::signal(static_cast<int>(number), SIG_DFL);
    handled[number] = false;
  }
}
#else
bool catch_terminating_signals(signal_cleanup, const std::string&, const std::string&) { return true; }
void release_terminating_signals() {}
std::string signal_name(int signal_number) { return "signal " + std::to_string(signal_number); }
#endif
