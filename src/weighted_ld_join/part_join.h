// One set folder (a --split part) joined into the network: checked to be
// complete, its lines written with the study names.
#pragma once

#include <string>
#include <vector>

#include "network_file.h"

// The files of a set that the join reads, the output last.
std::vector<std::string> set_files(const std::string& folder);

// Checks that the folder's weighted_ld output is there, is not older than
// the set's other files, and holds two lines per pair of the pair list,
// "A B" and "B A" with the pair's names; then writes its lines to network,
// each alias replaced by its study name. Throws a conversion_error that
// names the file at fault.
void join_part(const std::string& folder, network_file& network);
