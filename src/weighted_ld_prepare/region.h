// --region and --flank: the stretch of the chromosome whose pairs are kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Whether text is shaped as a range, [CHROMOSOME:]START-END, rather than a
// gene's name (its numbers are read by find_region).
bool names_range(const std::string& text);

// The genes whose GTF gene_name or gene_id, or BED name, is name: those
// that match as written, else those that match in any letter case.
std::vector<const gene*> genes_named(const std::string& name, const gene_annotation& annotation);

// "START-END" for messages.
std::string region_text(const region& r);
