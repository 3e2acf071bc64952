// weighted_ld_prepare: writes weighted_ld's three input files from PLINK's
// .bim and LD table and a gene annotation.
#include <cstdio>

#include "conversion_error.h"
#include "options.h"
#include "prepare_run.h"

int main(int argc, char** argv) {
  prepare_options options;
  try {
    options = parse_options(argc, argv);
  } catch (const conversion_error& error) {
    std::fprintf(stderr, "weighted_ld_prepare: %s\n", error.what());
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
  return run_preparation(options);
}
