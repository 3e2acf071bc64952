#include "signal_removals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "terminating_signals.h"

// Each entry is complete before a single store links it into the list, and
// entries are freed only when no handler is installed, so that the handler
// may walk the list whenever it runs.
struct signal_removal {
  std::unique_ptr<char[]> path;
  bool directory;
  volatile std::sig_atomic_t active;
  signal_removal* next;
};

namespace {

std::atomic<signal_removal*> newest{nullptr};
int active_count = 0;

// Inside the handler: unlink and rmdir only (no handler is installed on
// Windows).
void remove_registered_paths() {
#ifndef _WIN32
  for (signal_removal* entry = newest.load(); entry != nullptr; entry = entry->next) {
    if (entry->active != 0) entry->directory ? ::rmdir(entry->path.get()) : ::unlink(entry->path.get());
  }
#endif
}

void free_entries() {
  signal_removal* entry = newest.exchange(nullptr);
  while (entry != nullptr) delete std::exchange(entry, entry->next);
}

} // namespace

signal_removal* remove_on_signal(const std::string& path, bool directory) {
  auto* entry = new signal_removal{std::make_unique<char[]>(path.size() + 1), directory, 1, newest.load()};
  std::memcpy(entry->path.get(), path.c_str(), path.size() + 1);
  newest.store(entry);
  if (active_count++ == 0) {
    catch_terminating_signals(remove_registered_paths, "weighted_ld_prepare: interrupted by ", "; no file written\n");
  }
  return entry;
}

void keep_on_signal(signal_removal* removal) {
  if (removal == nullptr || removal->active == 0) return;
  removal->active = 0;
  if (--active_count == 0) {
    release_terminating_signals();
    free_entries();
  }
}
