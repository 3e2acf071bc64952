// Gene annotations (GTF or BED): the genes of one chromosome, held in
// memory, read before anything else so that their errors come at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_reader.h"
#include "seen_names.h"

// by_content: told by the first record, for a name that does not tell it
// (a pipe, as from <(zcat genes.gtf.gz | grep ...), or another extension).
enum class annotation_format { by_content, gtf, bed };

// The format named by the file's extension: .gtf or .bed, either one
// optionally followed by .gz or .zst.
annotation_format annotation_format_of(const std::string& path);

// The longest gene ID, name or type held: BED's limit for its name column.
constexpr std::size_t max_gene_text = 255;

struct gene {
  std::int32_t start, end; // 1-based, both inclusive
  std::string id;          // GTF gene_id, BED name
  std::string name;        // GTF gene_name
  // The gene list's line: "ID NAME TYPE START END", the bounds as plain
  // decimals.
  std::string list_line;

  // The name a user knows it by, as the gene list writes it (gene_text):
  // gene_name, else gene_id or the BED name, else its bounds.
  std::string label() const;
};

// A gene's text field as the gene list writes it: weighted_ld splits its
// gene list at blanks and tabs, and the node table and the graph files join
// a SNP's genes with commas, so blanks and commas inside become '_'.
std::string gene_text(std::string_view text);

struct annotation_counts {
  long long other_chromosome = 0; // records on other chromosomes
  long long not_gene = 0;         // GTF records whose feature is not "gene"
  long long other_type = 0;       // GTF genes of a type that gene_types does not list
};

struct gene_annotation {
  std::vector<gene> genes; // in file order
  annotation_counts skipped;
  seen_names chromosomes_seen; // the other chromosomes
  seen_names features_seen;    // the GTF features
  seen_names types_seen;       // the types of the genes that gene_types leaves out
};

// Reads the genes of the chromosome (XY takes those of X). From a GTF: the
// records whose feature is "gene", with gene_id, gene_name and gene_type or
// gene_biotype, only those of the gene_types when any are given; from a
// BED: start + 1, end and the name column. A missing text field is written
// as ".". Throws conversion_error on bad input, on what weighted_ld could
// not read back, on gene_types with a BED, and when the chromosome has no
// gene, naming what the file holds instead.
gene_annotation read_genes(byte_source& genes, const char* genes_name, annotation_format format,
                           std::string_view chromosome, const std::vector<std::string>& gene_types = {});

// What a reader of an annotation hands the genes to.
class gene_sink {
public:
  // Whether the genes of this chromosome (as a record writes it) are
  // wanted; the others' records are counted and passed over.
  virtual bool wants(std::string_view chromosome) = 0;
  // Takes a gene of a wanted chromosome; returns how many genes the reading
  // of that chromosome holds now, which may not pass max_genes.
  virtual std::size_t add(std::string_view chromosome, gene&& g) = 0;

protected:
  ~gene_sink() = default;
};

// Reads the annotation as read_genes does, with the same errors (and no
// gene at all is one), handing each gene that sink wants to it; returns the
// counts and names of what was passed over, with no gene.
gene_annotation read_annotation(byte_source& genes, const char* genes_name, annotation_format format,
                                const std::vector<std::string>& gene_types, gene_sink& sink);
