// weighted_ld_prepare: writes weighted_ld's three input files from PLINK's
// .bim and LD table and a gene annotation.
#include <csignal>
#include <cstdio>

#include "conversion_error.h"
#include "input_check.h"
#include "options.h"
#include "prepare_run.h"

int main(int argc, char** argv) {
  // A file-size limit reached is then a write error with its message, not a
  // silent death by signal that leaves a temporary file behind.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  prepare_options options;
  try {
    options = parse_options(argc, argv);
  } catch (const conversion_error& error) {
    std::fprintf(stderr, "weighted_ld_prepare: %s\n", one_line(error.what()).c_str());
    return error.status();
  }
  if (options.help) {
    std::fputs(usage_text, stdout);
    return exit_ok;
  }
  if (options.version) {
    std::fputs(version_text, stdout);
    return exit_ok;
  }
  if (options.check) return run_reporting_errors([&] { check_inputs(options, stdout); });
  return run_preparation(options);
}
