// The whole preparation: the three inputs read in turn, the outputs (the
// set or the --split parts, and the node table) written under temporary
// names and put in place together.
#pragma once

#include <functional>

#include "options.h"

// Prepares weighted_ld's inputs and returns the exit status. Prints one
// summary line on stderr on success, one error line on failure.
int run_preparation(const prepare_options& options);

// Runs work: an error (or memory that runs out) is one line on stderr.
// Returns the exit status.
int run_reporting_errors(const std::function<void()>& work);
