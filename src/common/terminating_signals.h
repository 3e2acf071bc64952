// Ending cleanly when a signal ends the process: a program's partial output
// must not be left looking complete.
#pragma once

#include <string>

// What a handler does before the process ends: async-signal-safe calls
// only (ftruncate, unlink, write), on data set up beforehand.
using signal_cleanup = void (*)();

// Installs one handler for every signal whose default action ends the
// process and that a program can catch: the usual ones (SIGHUP, SIGINT,
// SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
// ...), the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, ...) and the
// real-time signals. SIGPIPE and SIGXFSZ are left to the caller, who ignores
// them so that they become write errors; a signal ignored when the program
// started (as nohup and a shell's background jobs start them) stays
// ignored. The handler runs cleanup, writes
// message_start + the signal's name + message_end on stderr, and ends the
// process by the same signal, so that the shell sees 128 + its number.
// Returns false when a handler could not be installed; on Windows it
// installs nothing and returns true.
bool catch_terminating_signals(signal_cleanup cleanup, const std::string& message_start,
                               const std::string& message_end);

// Back to the default actions, once there is nothing left to clean up.
void release_terminating_signals();

// "SIGINT", "SIGRTMIN+3", ... for a signal number; "signal N" otherwise.
std::string signal_name(int signal_number);
