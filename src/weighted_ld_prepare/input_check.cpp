/*
 * Reads the gene annotation, and the .bim when one is given, through to the end and prints what
 * they hold as tab-separated facts. check_inputs drives it: gene_counter takes the genes as the
 * annotation is read, find_anywhere then turns each --region into bounds, and variant_counter
 * counts the .bim's SNPs against those bounds. That order matters, since each step uses what the
 * one before has collected. Printing comes last, so an input error leaves nothing on the output.
 */
#include "input_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bim_table.h"
#include "chromosome_name.h"
#include "conversion_error.h"
#include "gene_annotation.h"
#include "input_file.h"
#include "lower_case.h"
#include "name_list.h"
#include "region.h"

namespace {

// A text as one field of a line: control bytes (no field may hold a tab or
// a line end) written as \xNN.
std::string field(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Through unsigned char, since where char is signed a byte from 0x80 up would be negative,
    // pass the test below 0x20 and index before the table. A tab (0x09) becomes \x09, from hex[0]
    // and hex[9]; UTF-8 bytes stay as they are.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

struct chromosome_count {
  std::string name; // as the file writes it
  std::string code;
  long long count = 0;
  // Positions, filled in for SNPs; the gene counts leave both at 0.
  std::int32_t first = 0, last = 0;
};

// The chromosomes a file names, in file order, found by name; the last one
// found is looked at first, as files repeat their names line after line.
class chromosome_counts {
public:
  // Finds the entry of a name, or appends one with a count of 0. Two spellings get an entry each,
  // even when they share a code. The reference holds only until a new name is added, as the list
  // may then move.
  chromosome_count& of(std::string_view name) {
    if (last_ < list_.size() && list_[last_].name == name) return list_[last_];
    const auto found = index_.find(std::string(name));
    if (found != index_.end()) {
      last_ = found->second;
    } else {
      last_ = list_.size();
      index_.emplace(std::string(name), last_);
      list_.push_back({std::string(name), chromosome_code(name)});
    }
    return list_[last_];
  }
  const std::vector<chromosome_count>& list() const { return list_; }

private:
  std::vector<chromosome_count> list_;
  std::unordered_map<std::string, std::size_t> index_;
  std::size_t last_ = 0;
};

// Every chromosome's genes counted; the genes that the regions may name
// kept, with their chromosomes.
struct gene_counter final : gene_sink {
  chromosome_counts chromosomes;
  // Keyed by code, not by name, so that spellings sharing a code add up to one total: the number
  // that add must return for the max_genes limit.
  std::unordered_map<std::string, std::size_t> by_code; // what the reading of each chromosome holds
  std::unordered_set<std::string> wanted_names;          // in lower case
  gene_annotation named;                                 // the genes kept
  // Parallel to named.genes: both grow together in add, so one index serves for both.
  std::vector<std::string> named_chromosomes;            // each one's chromosome

  bool wants(std::string_view) override { return true; }
  std::size_t add(std::string_view chromosome, gene&& g) override {
    chromosome_count& counted = chromosomes.of(chromosome);
    ++counted.count;
    // Only a first selection, without regard to case, that keeps memory small; genes_named later
    // picks the matches among these genes.
    if (wanted_names.count(lower_case(g.name)) > 0 || wanted_names.count(lower_case(g.id)) > 0) {
      named.genes.push_back(std::move(g));
      named_chromosomes.push_back(counted.name);
    }
    return ++by_code[counted.code];
  }
};

struct found_region {
  std::string text;
  std::string chromosome; // as written in the range, or the gene's in the annotation
  region bounds{};
  long long snps = 0;
};

[[noreturn]] void fail_region(const std::string& text, const std::string& what) {
  throw conversion_error(exit_bad_input, "option --region " + quoted(text.data(), text.size()) + ": " + what);
}

// A range on its own chromosome, or the one gene of that name or ID on any
// chromosome, found as a conversion of that chromosome finds it.
found_region find_anywhere(const std::string& text, const prepare_options& options, const gene_counter& genes,
                           const char* genes_name) {
  // The SNP count starts at 0 and is raised by variant_counter, if a .bim is read.
  found_region found{text, {}, {}, 0};
  if (names_range(text)) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) fail_region(text, "name the range's chromosome, as in C:START-END");
    found.chromosome = text.substr(0, colon);
    // A range takes its bounds from its own text and --flank, so an empty annotation is enough
    // here.
    found.bounds = find_region(text, options.flank, gene_annotation{}, genes_name, found.chromosome);
    return found;
  }
  const std::vector<const gene*> matches = genes_named(text, genes.named);
  if (matches.empty()) fail_region(text, std::string("no gene in ") + genes_name + " has that name or ID");
  gene_annotation on_chromosome;
  std::vector<std::string> chromosomes;
  std::string code;
  for (const gene* g : matches) {
    // The matches point into genes.named.genes, so the pointer's distance from its start is the
    // index of the gene's chromosome.
    const std::string& name = genes.named_chromosomes[static_cast<std::size_t>(g - genes.named.genes.data())];
    if (std::find(chromosomes.begin(), chromosomes.end(), name) == chromosomes.end()) chromosomes.push_back(name);
    // The first match sets the code and each later one must share it. Codes are compared, not
    // names, so two spellings of one chromosome do not count as two; the first spelling found is
    // the one reported.
    if (code.empty()) code = chromosome_code(name);
    if (chromosome_code(name) != code) {
      fail_region(text, "genes of that name or ID lie on chromosomes " +
                            quoted_names(chromosomes, chromosomes.size()) +
                            "; give one's ID, or its range C:START-END");
    }
    on_chromosome.genes.push_back(*g);
  }
  found.chromosome = chromosomes.front();
  found.bounds = find_region(text, options.flank, on_chromosome, genes_name, found.chromosome);
  return found;
}

// Every chromosome's SNPs counted, with the lowest and highest position,
// and the SNPs inside each region on its chromosome.
struct variant_counter final : variant_sink {
  chromosome_counts chromosomes;
  std::vector<found_region>& regions;
  // Holds indices into regions, worked out once per chromosome name at its first SNP. The regions
  // must therefore be complete before the first add.
  std::vector<std::vector<std::size_t>> regions_of; // by chromosome, in chromosomes' order
  std::size_t last = 0;

  explicit variant_counter(std::vector<found_region>& found) : regions(found) {}
  bool wants(std::string_view) override { return true; }
  void add(const variant_record& v) override {
    chromosome_count& counted = chromosomes.of(v.chromosome);
    // Entries are only ever appended, so a name seen for the first time has an index equal to
    // regions_of's size, and the two lists stay in step.
    const std::size_t index = static_cast<std::size_t>(&counted - chromosomes.list().data());
    if (index == regions_of.size()) {
      regions_of.emplace_back();
      chromosome_filter on_chromosome(counted.name);
      for (std::size_t r = 0; r < regions.size(); ++r) {
        if (on_chromosome(regions[r].chromosome)) regions_of.back().push_back(r);
      }
    }
    // The first SNP sets both ends; starting from 0, the lowest position would stay 0. Positions
    // 500, 200, 900 give first 200 and last 900.
    if (counted.count++ == 0) counted.first = counted.last = v.position;
    counted.first = std::min(counted.first, v.position);
    counted.last = std::max(counted.last, v.position);
    for (const std::size_t r : regions_of[index]) {
      // Adds 1 or 0, with both bounds inclusive: for 100 to 200, positions 100 and 200 count and
      // 201 does not. A SNP in two overlapping regions counts in both.
      regions[r].snps += v.position >= regions[r].bounds.start && v.position <= regions[r].bounds.end;
    }
  }
};

void print_facts(std::FILE* out, const gene_counter& genes, const variant_counter* variants,
                 const std::vector<found_region>& regions, const std::vector<std::string>& chromosomes) {
  for (const chromosome_count& c : genes.chromosomes.list()) {
    std::fprintf(out, "genes\t%s\t%s\t%lld\n", field(c.name).c_str(), field(c.code).c_str(), c.count);
  }
  if (variants != nullptr) {
    for (const chromosome_count& c : variants->chromosomes.list()) {
      long long genes_read = 0;
      chromosome_filter genes_of(c.name, true);
      // Sums over the annotation's spellings that the filter accepts, as the .bim may write the
      // chromosome differently.
      for (const chromosome_count& g : genes.chromosomes.list()) genes_read += genes_of(g.name) ? g.count : 0;
      std::fprintf(out, "snps\t%s\t%s\t%lld\t%ld\t%ld\t%lld\n", field(c.name).c_str(), field(c.code).c_str(), c.count,
                   static_cast<long>(c.first), static_cast<long>(c.last), genes_read);
    }
  }
  for (const std::string& name : chromosomes) {
    std::fprintf(out, "chromosome\t%s\t%s\n", field(name).c_str(), field(chromosome_code(name)).c_str());
  }
  for (const found_region& r : regions) {
    // "-" tells that no .bim was read, where 0 means that it has no SNP in the region.
    const std::string snps = variants != nullptr ? std::to_string(r.snps) : "-";
    std::fprintf(out, "region\t%s\t%s\t%s\t%ld\t%ld\t%s\n", field(r.text).c_str(), field(r.chromosome).c_str(),
                 field(chromosome_code(r.chromosome)).c_str(), static_cast<long>(r.bounds.start),
                 static_cast<long>(r.bounds.end), snps.c_str());
  }
}

} // namespace

void check_inputs(const prepare_options& options, std::FILE* out) {
  gene_counter genes;
  // Before the annotation is read, as add keeps a gene only if its name or ID is already in this
  // set.
  for (const std::string& text : options.regions) genes.wanted_names.insert(lower_case(text));
  input_file annotation(options.gene_file, input_role::annotation);
  read_annotation(annotation, annotation.name(), annotation_format_of(options.gene_file), options.gene_types, genes);
  std::vector<found_region> regions;
  for (const std::string& text : options.regions) {
    regions.push_back(find_anywhere(text, options, genes, annotation.name()));
  }
  std::unique_ptr<variant_counter> variants;
  if (!options.bim_file.empty()) {
    input_file bim(options.bim_file, input_role::snp_list);
    // Outside the try block, so that the handler can still ask which line was reached.
    record_reader reader(bim, bim.name(), 0);
    variants = std::make_unique<variant_counter>(regions);
    try {
      read_variant_list(reader, *variants);
    } catch (const std::bad_alloc&) {
      throw out_of_memory(bim.name(), reader.record_line());
    }
  }
  print_facts(out, genes, variants.get(), regions, options.chromosomes);
  // The results of the single fprintf calls are not looked at: fflush forces out what is still
  // buffered, and ferror tells of a write that failed earlier.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    throw conversion_error(exit_io_failure, std::string("standard output: cannot write: ") + std::strerror(errno));
  }
}
