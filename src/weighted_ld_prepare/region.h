// --region and --flank: the stretch of the chromosome whose pairs are kept.
#pragma once

#include <cstdint>
#include <string>

#include "gene_annotation.h"

struct region {
  std::int32_t start, end; // 1-based, both inclusive
};

// START-END (commas allowed between digits), or the bounds of the one gene
// whose GTF gene_name or gene_id, or BED name, is the text; widened by
// flank ("" for none) on both sides. Throws a bad-input conversion_error
// naming the option, or the matching genes when there are several.
region find_region(const std::string& text, const std::string& flank, const gene_annotation& annotation,
                   const char* genes_name, const std::string& chromosome);

// "START-END" for messages.
std::string region_text(const region& r);
