// PLINK's .bim variant list, turned into weighted_ld's SNP list.
#pragma once

#include <string_view>

#include "block_writer.h"
#include "kept_snps.h"
#include "record_reader.h"

// Writes "NAME POSITION A1/A2" for every SNP of the chromosome that snps
// holds, in .bim order. Throws conversion_error on bad input, on a held name
// listed twice on the chromosome, and on a held name the .bim lacks (located
// at its first pair in the LD table ld_name).
void copy_kept_snps(byte_source& bim, const char* bim_name, std::string_view chromosome,
                    kept_snps& snps, const char* ld_name, block_writer& out);
