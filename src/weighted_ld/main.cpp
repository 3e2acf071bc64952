// weighted_ld: turns the LD pairs of chromosome 9 into weighted, directed LD
// pairs. Reads and writes fixed files in the working directory; takes no
// arguments.
#include <csignal>

#include "conversion_run.h"

int main() {
  // An output pipe closed early, or a file-size limit reached, is then a
  // write error with its message, not a silent death by signal.
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return run_conversion();
}
