#include "gene_annotation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "line_reader.h"
#include "lower_case.h"
#include "position_text.h"
#include "weighted_ld_files.h"

namespace {

bool ends_with_letters(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && lower_case(text.substr(text.size() - ending.size())) == ending;
}

std::int32_t read_bound(const line_reader& reader, std::string_view text, const char* what) {
  std::int32_t value = 0;
  const std::string problem = position_problem(text, what, value);
  if (!problem.empty()) reader.fail(problem);
  return value;
}

// weighted_ld splits its gene list at blanks and tabs, and reads the three
// text fields only to throw them away: blanks inside become '_', an empty
// field '.'.
void put_text(std::string& line, std::string_view text) {
  if (text.empty()) text = ".";
  for (const char c : text) line += (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r') ? '_' : c;
  line += ' ';
}

// The genes of the chromosome and what else the file held.
struct gene_reader {
  const line_reader& reader;
  chromosome_filter on_chromosome;
  gene_annotation annotation;
  bool any_gene_feature = false;

  // Whether the record is on the chromosome; notes its name when not.
  bool keeps(std::string_view chromosome) {
    if (on_chromosome(chromosome)) return true;
    ++annotation.skipped.other_chromosome;
    annotation.chromosomes_seen.note(chromosome);
    return false;
  }

  void add(std::string_view id, std::string_view name, std::string_view type, std::string_view start_text,
           std::int32_t start, std::string_view end_text, std::int32_t end) {
    if (annotation.genes.size() == max_genes) {
      reader.fail("more than " + std::to_string(max_genes) +
                  " genes on the chromosome, more than weighted_ld's gene table holds");
    }
    gene added{start, end, std::string(id), std::string(name), {}};
    for (const std::string_view text : {id, name, type}) put_text(added.list_line, text);
    added.list_line.append(start_text).append(" ").append(end_text).append("\n");
    annotation.genes.push_back(std::move(added));
  }
};

// The closing quote of the value that text starts with, past the quotes
// escaped by a backslash; or the end of the text.
std::size_t closing_quote(std::string_view text) {
  std::size_t i = 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return std::min(i, text.size());
}

// The value of key in a GTF attribute column: key "value"; key "value"; ...
// An escaped quote stays in the value as written (x\"y).
std::string_view gtf_attribute(std::string_view attributes, std::string_view key) {
  while (!attributes.empty()) {
    const std::size_t start = attributes.find_first_not_of(" \t;");
    if (start == std::string_view::npos) break;
    attributes.remove_prefix(start);
    const std::size_t key_end = attributes.find_first_of(" \t");
    const std::string_view name = attributes.substr(0, key_end);
    attributes.remove_prefix(key_end == std::string_view::npos ? attributes.size() : key_end);
    attributes.remove_prefix(std::min(attributes.find_first_not_of(" \t"), attributes.size()));
    std::string_view value;
    if (!attributes.empty() && attributes[0] == '"') {
      const std::size_t close = closing_quote(attributes);
      value = attributes.substr(1, close - 1);
      attributes.remove_prefix(std::min(close + 1, attributes.size()));
    } else {
      const std::size_t value_end = attributes.find(';');
      value = attributes.substr(0, value_end);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      attributes.remove_prefix(value_end == std::string_view::npos ? attributes.size() : value_end);
    }
    if (name == key) return value;
  }
  return {};
}

void read_gtf_genes(line_reader& reader, gene_reader& genes) {
  std::vector<std::string_view> fields;
  std::string_view line;
  while (reader.next_line(line)) {
    if (line.empty() || line[0] == '#') continue;
    split_fields(line, "\t", fields);
    if (fields.size() != 9) {
      reader.fail("expected 9 tab-separated fields, found " + std::to_string(fields.size()));
    }
    genes.annotation.features_seen.note(fields[2]);
    genes.any_gene_feature |= fields[2] == "gene";
    if (!genes.keeps(fields[0])) continue;
    if (fields[2] != "gene") {
      ++genes.annotation.skipped.not_gene;
      continue;
    }
    const std::int32_t start = read_bound(reader, fields[3], "gene start");
    const std::int32_t end = read_bound(reader, fields[4], "gene end");
    std::string_view type = gtf_attribute(fields[8], "gene_type");
    if (type.empty()) type = gtf_attribute(fields[8], "gene_biotype");
    genes.add(gtf_attribute(fields[8], "gene_id"), gtf_attribute(fields[8], "gene_name"), type, fields[3], start,
              fields[4], end);
  }
}

bool starts_with_word(std::string_view line, std::string_view word) {
  return line.substr(0, word.size()) == word &&
         (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

void read_bed_genes(line_reader& reader, gene_reader& genes) {
  std::vector<std::string_view> fields;
  std::string_view line;
  while (reader.next_line(line)) {
    if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#' ||
        starts_with_word(line, "track") || starts_with_word(line, "browser")) {
      continue;
    }
    // Columns are separated by tabs; a file without tabs by blanks.
    if (line.find('\t') != std::string_view::npos) {
      split_fields(line, "\t", fields);
    } else {
      split_fields(line, " ", fields);
      fields.erase(std::remove(fields.begin(), fields.end(), std::string_view()), fields.end());
    }
    if (fields.size() < 3 || fields.size() > 12) {
      reader.fail("expected 3 to 12 BED columns, found " + std::to_string(fields.size()));
    }
    if (!genes.keeps(fields[0])) continue;
    const std::int32_t start = read_bound(reader, fields[1], "BED start");
    const std::int32_t end = read_bound(reader, fields[2], "BED end");
    if (start < 0 || start == INT32_MAX) {
      reader.fail("BED start is outside 0 to 2147483646: " + quoted(fields[1].data(), fields[1].size()));
    }
    genes.add(fields.size() > 3 ? fields[3] : ".", ".", ".", std::to_string(start + 1), start + 1, fields[2], end);
  }
}

} // namespace

annotation_format annotation_format_of(const std::string& path) {
  std::string_view name = path;
  for (const std::string_view compressed : {".gz", ".zst"}) {
    if (ends_with_letters(name, compressed)) {
      name.remove_suffix(compressed.size());
      break;
    }
  }
  if (ends_with_letters(name, ".gtf")) return annotation_format::gtf;
  if (ends_with_letters(name, ".bed")) return annotation_format::bed;
  throw conversion_error(exit_bad_input,
                         located_message(path.c_str(), 0,
                                         "gene annotation of unknown format: the name must end in .gtf or .bed "
                                         "(either one optionally followed by .gz or .zst)"));
}

gene_annotation read_genes(byte_source& source, const char* genes_name, annotation_format format,
                           std::string_view chromosome) {
  line_reader reader(source, genes_name);
  gene_reader genes{reader, chromosome_filter(chromosome, true), {}, false};
  if (format == annotation_format::gtf) {
    read_gtf_genes(reader, genes);
  } else {
    read_bed_genes(reader, genes);
  }
  gene_annotation& annotation = genes.annotation;
  if (annotation.genes.empty()) {
    std::string what = "no gene on chromosome " + std::string(chromosome);
    if (format == annotation_format::gtf && !annotation.features_seen.empty() && !genes.any_gene_feature) {
      what = "no record with the feature 'gene' (features: " + annotation.features_seen.text() + ")";
    } else if (!annotation.chromosomes_seen.empty()) {
      what += "; the annotation has chromosomes " + annotation.chromosomes_seen.text();
    } else {
      what += "; the annotation holds no gene record";
    }
    throw conversion_error(exit_bad_input, located_message(genes_name, 0, what));
  }
  return std::move(annotation);
}

std::string gene::label() const {
  for (const std::string* text : {&name, &id}) {
    if (!text->empty() && *text != ".") return *text;
  }
  return std::to_string(start) + "-" + std::to_string(end);
}
