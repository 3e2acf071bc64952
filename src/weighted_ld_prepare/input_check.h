// weighted_ld_prepare --check: the annotation (and the .bim) read whole, as
// a conversion reads them, with the same errors; no file written. What they
// hold is printed on stdout, one fact a line, its fields separated by tabs,
// so that a workflow judges a study by this program's own reading:
//
//   genes       CHROMOSOME CODE COUNT                    each chromosome of the annotation with genes
//   snps        CHROMOSOME CODE COUNT FIRST LAST GENES   each chromosome of the .bim
//   chromosome  NAME CODE                                each --chromosome
//   region      TEXT CHROMOSOME CODE START END SNPS      each --region
//
// CHROMOSOME as the file writes it (a range's as written); CODE what
// --chromosome matches (chromosome_code); FIRST and LAST the lowest and
// highest positions; GENES the genes a conversion of that chromosome reads
// (for XY, also X's); START and END a region's bounds, with --flank; SNPS
// the .bim's SNPs of the region's chromosome inside them, or - without
// --bim. Lines of a kind come in file order, or in the order given.
#pragma once

#include <cstdio>

#include "options.h"

// Prints the facts on out. Throws conversion_error for what a conversion
// would refuse, and for a failed write.
void check_inputs(const prepare_options& options, std::FILE* out);
