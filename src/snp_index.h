// Finds a SNP by name in snp_table through a fixed-size hash index,
// built once after the table is loaded.
#pragma once

#include <cstddef>

// Indexes snp_name[0 .. snp_count-1]; of two SNPs with one name, the first
// read is the one found.
void index_snp_names();

// The index of the first SNP whose name equals name[0 .. length-1] byte for
// byte, or snp_count when there is none.
int find_snp(const char* name, std::size_t length);

// The same, for a name whose first 24 bytes may be read even past its end,
// as a record_reader field's: its key is read a whole word at a time.
int find_padded_snp(const char* name, std::size_t length);
