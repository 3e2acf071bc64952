// weighted_ld_join's run: the parts of a folder checked and joined into one
// network file; one line on stderr and a nonzero status on failure.
#pragma once

#include "join_options.h"

int run_join(const join_options& options);
