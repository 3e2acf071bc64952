// The whole conversion: fixed files in the working directory, phases in order.
#pragma once

#include "weighted_ld_files.h"

// Converts the files of the working directory and returns the exit status.
// Silent on success; on failure prints one line on stderr and leaves the
// weighted LD file empty (or untouched, when an input could not be opened).
int run_conversion();
