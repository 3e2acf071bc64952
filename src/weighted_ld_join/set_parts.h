// The set folders that a join reads: one set folder, or the parts that
// weighted_ld_prepare --split wrote.
#pragma once

#include <string>
#include <vector>

// DIR itself when it holds a SNP list (chr9_raw_processed.txt); else its
// --split parts, part-0001/, part-0002/, ..., in part order, numbered from 1
// without a gap, as many as DIR/part_count.txt counts. Throws a
// conversion_error that names DIR, the count or the part otherwise.
std::vector<std::string> set_folders(const std::string& folder);
