#include "gene_annotation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "line_reader.h"
#include "position_text.h"
#include "weighted_ld_files.h"

namespace {

bool ends_with_letters(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const char c = text[text.size() - ending.size() + i];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != ending[i]) return false;
  }
  return true;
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

struct gene_writer {
  block_writer& out;
  const line_reader& reader;
  long count = 0;
  std::string line;

  void write(std::string_view id, std::string_view name, std::string_view type, std::string_view start,
             std::string_view end) {
    if (count == max_genes) {
      reader.fail("more than " + std::to_string(max_genes) +
                  " genes on the chromosome, more than weighted_ld's gene table holds");
    }
    line.clear();
    for (const std::string_view text : {id, name, type}) put_text(line, text);
    line.append(start).append(" ").append(end).append("\n");
    char* p = out.reserve(line.size());
    std::memcpy(p, line.data(), line.size());
    out.commit(p + line.size());
    ++count;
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

void copy_gtf_genes(line_reader& reader, std::string_view chromosome, gene_writer& writer) {
  std::vector<std::string_view> fields;
  std::string_view line;
  while (reader.next_line(line)) {
    if (line.empty() || line[0] == '#') continue;
    split_fields(line, "\t", fields);
    if (fields.size() != 9) {
      reader.fail("expected 9 tab-separated fields, found " + std::to_string(fields.size()));
    }
    if (fields[2] != "gene" || !same_chromosome(fields[0], chromosome)) continue;
    read_bound(reader, fields[3], "gene start");
    read_bound(reader, fields[4], "gene end");
    std::string_view type = gtf_attribute(fields[8], "gene_type");
    if (type.empty()) type = gtf_attribute(fields[8], "gene_biotype");
    writer.write(gtf_attribute(fields[8], "gene_id"), gtf_attribute(fields[8], "gene_name"), type, fields[3],
                 fields[4]);
  }
}

bool starts_with_word(std::string_view line, std::string_view word) {
  return line.substr(0, word.size()) == word &&
         (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

void copy_bed_genes(line_reader& reader, std::string_view chromosome, gene_writer& writer) {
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
    if (!same_chromosome(fields[0], chromosome)) continue;
    const std::int32_t start = read_bound(reader, fields[1], "BED start");
    read_bound(reader, fields[2], "BED end");
    if (start < 0 || start == INT32_MAX) {
      reader.fail("BED start is outside 0 to 2147483646: " + quoted(fields[1].data(), fields[1].size()));
    }
    writer.write(fields.size() > 3 ? fields[3] : ".", ".", ".", std::to_string(start + 1), fields[2]);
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

long copy_genes(byte_source& genes, const char* genes_name, annotation_format format,
                std::string_view chromosome, block_writer& out) {
  line_reader reader(genes, genes_name);
  gene_writer writer{out, reader, 0, {}};
  if (format == annotation_format::gtf) {
    copy_gtf_genes(reader, chromosome, writer);
  } else {
    copy_bed_genes(reader, chromosome, writer);
  }
  return writer.count;
}
