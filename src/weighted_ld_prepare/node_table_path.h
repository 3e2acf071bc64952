// The node table's path, checked before anything is written: it must not
// name an input, nor a file that the set (or a --split part) takes.
#pragma once

#include "options.h"

// Throws an I/O conversion_error, "FILE: --node-table ...; nothing
// written", when --node-table is the same file as --bim, --ld or --genes
// (a link to one too), is --output-dir, has a name of the program's own
// (.weighted_ld_prepare.*), names a file of the set written into
// --output-dir or weighted_ld's output there, or a --split part (part-* in
// the --split directory) or a path inside one, whether or not it exists.
void check_node_table_path(const prepare_options& options);
