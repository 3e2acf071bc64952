// weighted_ld: turns the LD pairs of one chromosome into weighted, directed
// LD pairs. Reads and writes fixed files in the working directory; reads no
// argument but --help and --version.
#include <csignal>
#include <cstdio>

#include "command_line.h"
#include "conversion_run.h"

int main(int argc, char** argv) {
  if (const char* text = informational_text(argc, argv)) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
      std::perror("weighted_ld: standard output: cannot write");
      return 2;
    }
    return 0;
  }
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
