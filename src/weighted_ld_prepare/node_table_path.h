// The node table's path, checked before anything is written: it must not
// name an input, nor a file that the set (or a --split part) takes.
#pragma once

#include "options.h"

// Throws an I/O conversion_error, "FILE: --node-table ...; nothing
// written", when --node-table is the same file as --bim, --ld or --genes
// (a link to one too), names a file of the set written into --output-dir
// or weighted_ld's output there, or lies inside a --split part (a folder
// part-* in the --split directory).
void check_node_table_path(const prepare_options& options);
