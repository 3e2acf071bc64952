/*
 * Turns the gene records of a GTF or BED annotation into genes, each with its finished line for
 * the gene list, and hands them to a gene_sink. read_records is the loop behind both entry points:
 * it settles the format, from the caller or from the first record, and sends each line to
 * gene_reader's GTF or BED routine. Those drop records by chromosome, feature and type, and note
 * what they drop, which no_gene_message reports when no gene is left. read_genes gathers one
 * chromosome's genes through a sink of its own, while read_annotation leaves them to the caller's
 * sink.
 */
#include "gene_annotation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "line_reader.h"
#include "lower_case.h"
#include "numbers.h"
#include "position_text.h"
#include "weighted_ld_files.h"

namespace {

// Only text is lowered, so ending has to be given in lower case: ".GTF" matches ".gtf".
bool ends_with_letters(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && lower_case(text.substr(text.size() - ending.size())) == ending;
}

std::int32_t read_bound(const line_reader& reader, std::string_view text, const char* what) {
  std::int32_t value = 0;
  // An empty problem means that value was filled in; otherwise the message names the bound by
  // what, and the reader adds the place.
  const std::string problem = position_problem(text, what, value);
  if (!problem.empty()) reader.fail(problem);
  return value;
}

// weighted_ld reads the three text fields only to throw them away: they
// are written by gene_text, an empty field as '.'. A field that starts with
// a byte-order mark is refused, as weighted_ld would drop the mark from its
// first line.
void put_text(const line_reader& reader, std::string& line, std::string_view text, const char* what) {
  // Checking the raw text is enough, as gene_text replaces byte for byte and never changes the
  // length.
  if (text.size() > max_gene_text) {
    reader.fail(std::string(what) + " is longer than " + std::to_string(max_gene_text) +
                " bytes: " + quoted(text.data(), text.size()));
  }
  if (starts_with_byte_order_mark(text)) reader.fail(byte_order_mark_problem(text, what));
  line += text.empty() ? "." : gene_text(text);
  line += ' ';
}

// The word must end at a blank or at the end of the line: "track name=x" starts with "track",
// "track1" does not.
bool starts_with_word(std::string_view line, std::string_view word) {
  return line.substr(0, word.size()) == word &&
         (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

bool is_integer(std::string_view text) {
  std::int32_t ignored;
  // Any status but not_a_number counts, so a number that is refused later as a bound still marks
  // its column as numeric here.
  return parse_position(text.data(), text.size(), ignored) != number_status::not_a_number;
}

// A BED line's columns: separated by tabs, or in a file without tabs by blanks.
void split_bed_fields(std::string_view line, std::vector<std::string_view>& fields) {
  if (line.find('\t') != std::string_view::npos) {
    split_fields(line, "\t", fields);
  } else {
    split_fields(line, " ", fields);
    // Runs of blanks give empty fields, which go here: "chr1  5 9", with two blanks, is three
    // columns. With tabs an empty column stays, so that the later ones keep their places.
    fields.erase(std::remove(fields.begin(), fields.end(), std::string_view()), fields.end());
  }
}

// The closing quote of the value that text starts with, past the quotes
// escaped by a backslash; or the end of the text.
std::size_t closing_quote(std::string_view text) {
  // Starts past the opening quote. In "a\"b" the backslash at 2 makes i jump to 4, and the quote
  // at 5 closes the value. A backslash as the last byte would take i past the end, hence the min.
  std::size_t i = 1;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  return std::min(i, text.size());
}

// The value of key in a GTF attribute column: key "value"; key "value"; ...
// An escaped quote stays in the value as written (x\"y).
std::string_view gtf_attribute(std::string_view attributes, std::string_view key) {
  // Each round takes one key and its value off the front, so a key's name inside another
  // attribute's quoted value is never taken for the key.
  while (!attributes.empty()) {
    const std::size_t start = attributes.find_first_not_of(" \t;");
    if (start == std::string_view::npos) break;
    attributes.remove_prefix(start);
    const std::size_t key_end = attributes.find_first_of(" \t");
    const std::string_view name = attributes.substr(0, key_end);
    attributes.remove_prefix(key_end == std::string_view::npos ? attributes.size() : key_end);
    // When only blanks are left, find_first_not_of gives npos, and the min removes all the rest.
    attributes.remove_prefix(std::min(attributes.find_first_not_of(" \t"), attributes.size()));
    std::string_view value;
    if (!attributes.empty() && attributes[0] == '"') {
      // Without a closing quote, close is the size of the text: the value runs to the end, and the
      // min below keeps remove_prefix within bounds.
      const std::size_t close = closing_quote(attributes);
      value = attributes.substr(1, close - 1);
      attributes.remove_prefix(std::min(close + 1, attributes.size()));
    } else {
      const std::size_t value_end = attributes.find(';');
      value = attributes.substr(0, value_end);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      attributes.remove_prefix(value_end == std::string_view::npos ? attributes.size() : value_end);
    }
    // The first attribute of this name wins when the key is repeated.
    if (name == key) return value;
  }
  // A missing key looks the same as an empty value: put_text writes either as '.', and an empty
  // gene_type gives way to gene_biotype.
  return {};
}

// The format of a file whose name does not tell it, from its first record:
// a GTF record has 9 tab-separated fields, its bounds in the 4th and 5th
// and its attributes as key "value" pairs; a BED record its bounds in the
// 2nd and 3rd.
annotation_format format_of_record(const line_reader& reader, std::string_view line) {
  std::vector<std::string_view> fields;
  split_fields(line, "\t", fields);
  // The 2nd field decides between the formats: a BED record of 9 columns may have a number as its
  // name and a score after it, so its 4th and 5th are integers too, but its 2nd is the start,
  // where a GTF has text.
  if (fields.size() == 9 && is_integer(fields[3]) && is_integer(fields[4]) && !is_integer(fields[1])) {
    // Only the part before the first blank or ';' is searched: "ID=g1;Name=x" gives "ID=g1", with
    // a '=', while gene_id "a=b" gives just the key.
    const std::string_view attributes = fields[8].substr(0, fields[8].find_first_of(" \t;"));
    if (attributes.find('=') != std::string_view::npos) {
      reader.fail("this is a GFF3 record (key=value attributes), which is not read: give the annotation as a GTF "
                  "(or a BED)");
    }
    return annotation_format::gtf;
  }
  split_bed_fields(line, fields);
  if (fields.size() >= 3 && is_integer(fields[1]) && is_integer(fields[2])) return annotation_format::bed;
  reader.fail("the annotation's name does not end in .gtf or .bed, and its first record is neither a GTF record "
              "(9 tab-separated fields, start and end the 4th and 5th) nor a BED record (chromosome, start, end, "
              "...)");
}

constexpr const char* gene_types_option = "--gene-types";

[[noreturn]] void refuse_gene_types(const char* genes_name) {
  throw conversion_error(exit_bad_input,
                         located_message(genes_name, 0,
                                         std::string("option ") + gene_types_option +
                                             " selects a GTF's genes by gene_type or gene_biotype, and this "
                                             "annotation is a BED file, which has no gene types"));
}

// The genes of the chromosomes the sink wants, and what else the file held.
struct gene_reader {
  // The reader, the sink and the types are held by reference and must outlive this. read_records
  // fills the members by position, so a new or moved member changes that list too.
  const line_reader& reader;
  gene_sink& sink;
  const std::vector<std::string>& gene_types;
  gene_annotation annotation; // what was passed over; the genes go to the sink
  bool any_gene_feature = false;
  long long genes_read = 0; // handed to the sink
  // Views into the current line, good only until the next one is read; the vector is reused from
  // record to record.
  std::vector<std::string_view> fields;
  // Set by keeps() and passed on by add(), so keeps() must come first for each record.
  std::string_view chromosome; // the record's

  // Whether the record is on a chromosome wanted; notes its name when not.
  bool keeps(std::string_view record_chromosome) {
    chromosome = record_chromosome;
    if (sink.wants(chromosome)) return true;
    ++annotation.skipped.other_chromosome;
    annotation.chromosomes_seen.note(chromosome);
    return false;
  }

  // Whether gene_types lists the type (or, without gene_types, any).
  bool keeps_type(std::string_view type, std::string_view biotype) {
    if (gene_types.empty()) return true;
    for (const std::string& wanted : gene_types) {
      // The match is exact, letter case included, and either attribute is enough.
      if (type == wanted || biotype == wanted) return true;
    }
    ++annotation.skipped.other_type;
    annotation.types_seen.note(type.empty() ? biotype : type);
    return false;
  }

  // Adds a gene; the whats name its text fields' sources for messages.
  void add(std::string_view id, const char* id_what, std::string_view name, std::string_view type,
           const char* type_what, std::int32_t start, std::int32_t end) {
    // The gene keeps id and name as the file writes them; only list_line gets the cleaned text. Id
    // G1 without a name, of type lncRNA, from 100 to 200 becomes "G1 . lncRNA 100 200".
    gene added{start, end, std::string(id), std::string(name), {}};
    put_text(reader, added.list_line, id, id_what);
    put_text(reader, added.list_line, name, "gene_name");
    put_text(reader, added.list_line, type, type_what);
    added.list_line.append(std::to_string(start)).append(" ").append(std::to_string(end)).append("\n");
    ++genes_read;
    // The sink returns how many genes the chromosome now has, so exactly max_genes pass and the
    // next one fails.
    if (sink.add(chromosome, std::move(added)) > max_genes) {
      reader.fail("more than " + std::to_string(max_genes) +
                  " genes on the chromosome, more than weighted_ld's gene table holds");
    }
  }

  void read_gtf_record(std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    split_fields(line, "\t", fields);
    if (fields.size() != 9) {
      reader.fail("expected 9 tab-separated fields, found " + std::to_string(fields.size()));
    }
    // Noted before the chromosome test, so that features_seen and any_gene_feature speak for the
    // whole file and no_gene_message can tell a GTF without genes from one that lacks the
    // chromosome.
    annotation.features_seen.note(fields[2]);
    any_gene_feature |= fields[2] == "gene";
    if (!keeps(fields[0])) return;
    if (fields[2] != "gene") {
      ++annotation.skipped.not_gene;
      return;
    }
    // The bounds are read before the type test: a bad bound stops the run even on a gene whose
    // type is not wanted, but not on another chromosome or feature.
    const std::int32_t start = read_bound(reader, fields[3], "gene start");
    const std::int32_t end = read_bound(reader, fields[4], "gene end");
    const std::string_view type = gtf_attribute(fields[8], "gene_type");
    const std::string_view biotype = gtf_attribute(fields[8], "gene_biotype");
    if (!keeps_type(type, biotype)) return;
    add(gtf_attribute(fields[8], "gene_id"), "gene_id", gtf_attribute(fields[8], "gene_name"),
        type.empty() ? biotype : type, type.empty() ? "gene_biotype" : "gene_type", start, end);
  }

  void read_bed_record(std::string_view line) {
    if (is_bed_comment(line)) return;
    split_bed_fields(line, fields);
    if (fields.size() < 3 || fields.size() > 12) {
      reader.fail("expected 3 to 12 BED columns, found " + std::to_string(fields.size()));
    }
    if (!keeps(fields[0])) return;
    const std::int32_t start = read_bound(reader, fields[1], "BED start");
    const std::int32_t end = read_bound(reader, fields[2], "BED end");
    // INT32_MAX is refused because start + 1 below would overflow.
    if (start < 0 || start == INT32_MAX) {
      reader.fail("BED start is outside 0 to 2147483646: " + quoted(fields[1].data(), fields[1].size()));
    }
    // BED counts from 0 and leaves the end out, while the gene's bounds count from 1 and include
    // it: 99 to 200 becomes 100 to 200, so only the start moves. A BED has no gene name or type,
    // hence the dots.
    add(fields.size() > 3 ? fields[3] : ".", "BED name", ".", ".", "", start + 1, end);
  }

  static bool is_bed_comment(std::string_view line) {
    // The blank test comes first, so line[0] is read only when the line has a byte.
    return line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#' ||
           starts_with_word(line, "track") || starts_with_word(line, "browser");
  }
};

// Why the chromosome (every chromosome, when empty) has no gene: what the
// file held instead.
std::string no_gene_message(const gene_reader& genes, annotation_format format, std::string_view chromosome) {
  const gene_annotation& annotation = genes.annotation;
  // The cases go from the most telling to the least: no gene feature in the whole GTF, then genes
  // dropped by type, then an annotation without records, then records on other chromosomes only.
  if (format == annotation_format::gtf && !annotation.features_seen.empty() && !genes.any_gene_feature) {
    return "no record with the feature 'gene' (features: " + annotation.features_seen.text() + ")";
  }
  std::string what =
      chromosome.empty() ? "no gene" : "no gene on chromosome " + quoted(chromosome.data(), chromosome.size());
  if (annotation.skipped.other_type > 0) {
    return what + " of the types " + quoted_names(genes.gene_types, genes.gene_types.size()) + " (" +
           gene_types_option + "); its " + std::to_string(annotation.skipped.other_type) +
           (annotation.skipped.other_type == 1 ? " gene has type " : " genes have types ") +
           annotation.types_seen.text();
  }
  if (annotation.chromosomes_seen.empty()) return what + "; the annotation holds no gene record";
  return what + "; the annotation has chromosomes " + annotation.chromosomes_seen.text();
}

} // namespace

annotation_format annotation_format_of(const std::string& path) {
  std::string_view name = path;
  // At most one compression ending is taken off: "genes.GTF.gz" is tested as "genes.GTF" and is a
  // GTF.
  for (const std::string_view compressed : {".gz", ".zst"}) {
    if (ends_with_letters(name, compressed)) {
      name.remove_suffix(compressed.size());
      break;
    }
  }
  if (ends_with_letters(name, ".gtf")) return annotation_format::gtf;
  if (ends_with_letters(name, ".bed")) return annotation_format::bed;
  return annotation_format::by_content;
}

namespace {

// Reads every record; throws when no gene went to the sink, naming the
// chromosome (or none, for every chromosome).
gene_annotation read_records(byte_source& source, const char* genes_name, annotation_format format,
                             const std::vector<std::string>& gene_types, gene_sink& sink, std::string_view chromosome) {
  line_reader reader(source, genes_name);
  gene_reader genes{reader, sink, gene_types, {}, false, 0, {}, {}};
  const auto check_gene_types = [&] {
    if (format == annotation_format::bed && !gene_types.empty()) refuse_gene_types(genes_name);
  };
  // A BED known from the start is refused before any line is read; one told by its content is
  // refused at its first record, by the second call below.
  check_gene_types();
  try {
    std::string_view line;
    while (reader.next_line(line)) {
      if (format == annotation_format::by_content) {
        // Comments and blank lines tell nothing of the format. The first real record settles it
        // for the rest of the file, and is then itself read below.
        if (gene_reader::is_bed_comment(line)) continue;
        format = format_of_record(reader, line);
        check_gene_types();
      }
      if (format == annotation_format::gtf) {
        genes.read_gtf_record(line);
      } else {
        genes.read_bed_record(line);
      }
    }
  } catch (const std::bad_alloc&) {
    throw out_of_memory(genes_name, reader.line_number());
  }
  if (genes.genes_read == 0) {
    throw conversion_error(exit_bad_input, located_message(genes_name, 0, no_gene_message(genes, format, chromosome)));
  }
  // A member of a local is not moved by a plain return, so without std::move the annotation would
  // be copied.
  return std::move(genes.annotation);
}

} // namespace

gene_annotation read_genes(byte_source& source, const char* genes_name, annotation_format format,
                           std::string_view chromosome, const std::vector<std::string>& gene_types) {
  struct chromosome_sink final : gene_sink {
    // The true lets a chosen XY take the genes of X as well.
    chromosome_filter on_chromosome;
    std::vector<gene> genes;
    explicit chromosome_sink(std::string_view chromosome) : on_chromosome(chromosome, true) {}
    bool wants(std::string_view name) override { return on_chromosome(name); }
    // The name is not needed, as wants() has let through one choice of chromosome only; the size
    // returned is what the max_genes test counts.
    std::size_t add(std::string_view, gene&& g) override {
      genes.push_back(std::move(g));
      return genes.size();
    }
  } sink(chromosome);
  gene_annotation annotation = read_records(source, genes_name, format, gene_types, sink, chromosome);
  // read_records leaves annotation.genes empty, so the genes are put in only after the whole file
  // has been read.
  annotation.genes = std::move(sink.genes);
  return annotation;
}

gene_annotation read_annotation(byte_source& source, const char* genes_name, annotation_format format,
                                const std::vector<std::string>& gene_types, gene_sink& sink) {
  // The empty chromosome makes the message for a file without genes say "no gene" and name no
  // chromosome.
  return read_records(source, genes_name, format, gene_types, sink, {});
}

std::string gene_text(std::string_view text) {
  std::string written(text);
  for (char& c : written) {
    // A blank inside a field would split it in the blank-separated list line. "HLA A,B" becomes
    // "HLA_A_B".
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == ',') c = '_';
  }
  return written;
}

std::string gene::label() const {
  // The name first, then the ID; "." counts as missing. A BED gene's name is always ".", so it is
  // labelled by its 4th column or, with three columns, by its bounds, as in "100-200".
  for (const std::string* text : {&name, &id}) {
    if (!text->empty() && *text != ".") return gene_text(*text);
  }
  return std::to_string(start) + "-" + std::to_string(end);
}
