// The paths that a terminating signal removes before the process ends: the
// temporary output files and the directories made for them, so that an
// interrupted run leaves nothing behind.
#pragma once

#include <csignal>
#include <string>

struct signal_removal;

// Registers path, to be unlinked (a file) or removed when empty (a
// directory) if a signal ends the process. Later registrations are removed
// first: register a directory before the files made in it. The first
// registration installs the handlers of every catchable terminating signal
// (see terminating_signals.h); the handler prints
// "weighted_ld_prepare: interrupted by SIGNAL; no file written".
signal_removal* remove_on_signal(const std::string& path, bool directory);

// A signal no longer removes the path (it was renamed into place or removed
// already). Once no path is left, the handlers are released.
void keep_on_signal(signal_removal* removal);

// Holds back every signal while files are renamed, so that none comes
// between the renames; one that came meanwhile acts once the set is whole.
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
