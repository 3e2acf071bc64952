// Gene annotations (GTF or BED), turned into weighted_ld's gene list.
#pragma once

#include <string>
#include <string_view>

#include "block_writer.h"
#include "record_reader.h"

enum class annotation_format { gtf, bed };

// The format named by the file's extension (.gtf or .bed, either one
// optionally followed by .gz or .zst); throws a bad-input conversion_error otherwise.
annotation_format annotation_format_of(const std::string& path);

// Writes "ID NAME TYPE START END" (1-based, both inclusive) for every gene of
// the chromosome and returns how many. From a GTF: the records whose feature
// is "gene", with gene_id, gene_name and gene_type or gene_biotype; from a
// BED: the name column, start + 1 and end. A missing text field is written
// as ".". Throws conversion_error on bad input.
long copy_genes(byte_source& genes, const char* genes_name, annotation_format format,
                std::string_view chromosome, block_writer& out);
