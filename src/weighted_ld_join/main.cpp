// weighted_ld_join: the weighted_ld outputs of weighted_ld_prepare --split's
// parts, joined in part order into one network, with the study names.
#include <csignal>
#include <cstdio>

#include "conversion_error.h"
#include "join_options.h"
#include "join_run.h"

int main(int argc, char** argv) {
  // A full pipe or a file-size limit is then a write error with its
  // message, not a silent death by signal that leaves a temporary file.
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  join_options options;
  try {
    options = parse_join_options(argc, argv);
  } catch (const conversion_error& error) {
    std::fprintf(stderr, "weighted_ld_join: %s\n", one_line(error.what()).c_str());
    return error.status();
  }
  if (options.help) {
    std::fputs(join_usage_text, stdout);
    return exit_ok;
  }
  if (options.version) {
    std::fputs(join_version_text, stdout);
    return exit_ok;
  }
  return run_join(options);
}
