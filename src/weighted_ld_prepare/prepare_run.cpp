/*
 * Runs one preparation from parsed options to exit status and reports it on stderr.
 * run_preparation either has the variant list renamed or calls prepare, which reads the
 * annotation, the variant list and the LD table, streams the kept pairs into network_parts and
 * commits the outputs at the end. Failures travel as exceptions to run_reporting_errors, which
 * turns them into one line and a status. The order inside prepare matters: the checks that can
 * refuse the input come before the commit, so a refused run puts no new set in place.
 */
#include "prepare_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <new>
#include <string>
#include <vector>

#include "bim_table.h"
#include "conversion_error.h"
#include "gene_annotation.h"
#include "input_file.h"
#include "ld_table.h"
#include "network_parts.h"
#include "node_table.h"
#include "node_table_path.h"
#include "region.h"
#include "renamed_variant_list.h"
#include "staged_outputs.h"

namespace {

// What prepare hands to print_summary. It holds its own copies, since the tables and the parts are
// gone by the time the summary is printed.
struct prepared_counts {
  ld_pair_counts pairs;
  int snps = 0;
  int snps_in_genes = 0;
  std::size_t genes = 0;
  annotation_counts annotation;
  int parts = 0;
  int renamed = 0, aliased = 0; // SNPs of the network
  std::vector<std::string> removed; // weighted_ld's output of other files
};

// strtod alone would accept too much. An end at the start means no number was read, and an end
// before the terminator means text was left over, as in "0.2x". The finite test refuses "nan",
// "inf" and a number too large for a double, such as 1e999, which strtod returns as infinity.
double read_min_value(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) {
    throw conversion_error(exit_bad_input, "option --min-value " + quoted(text.data(), text.size()) +
                                               ": expected a finite number such as 0.2");
  }
  return value;
}

std::string pairs_of(long long count) { return std::to_string(count) + (count == 1 ? " pair" : " pairs"); }

// Why no pair was kept: what the table held instead.
[[noreturn]] void no_pair_kept(const ld_pair_counts& counts, const char* ld_name, const std::string& chromosome,
                               const prepare_options& options, const std::string& region) {
  // Called with no pair kept, so the pairs of the wanted chromosome are those refused for one of
  // these three reasons. Zero means that the table had none for it, and the message then lists the
  // chromosomes it did hold.
  const long long on_chromosome = counts.not_finite + counts.outside_region + counts.below_min_value;
  std::string what;
  if (on_chromosome == 0) {
    what = "no pair on chromosome " + quoted(chromosome.data(), chromosome.size());
    if (counts.other_chromosomes.empty()) {
      what += "; the LD table holds no pair";
    } else {
      what += counts.other_chromosomes.size() == 1 ? "; the LD table holds chromosome " : "; the LD table holds chromosomes ";
      for (std::size_t i = 0; i < counts.other_chromosomes.size(); ++i) {
        const std::string& name = counts.other_chromosomes[i].first;
        what += (i == 0 ? "" : ", ") + quoted(name.data(), name.size()) + " (" +
                pairs_of(counts.other_chromosomes[i].second) + ")";
      }
    }
  } else {
    // With 3 pairs outside the region and 2 below the minimum, the text gives 5 pairs on the
    // chromosome, then "3 outside the region ..., 2 below --min-value ...".
    what = "no pair kept of the " + pairs_of(on_chromosome) + " on chromosome " + quoted(chromosome.data(), chromosome.size()) + ":";
    std::string reasons;
    // Leaves out reasons that count zero; the first one follows the colon with a space, later ones
    // are joined with a comma.
    const auto reason = [&](long long count, const std::string& text) {
      if (count > 0) reasons += (reasons.empty() ? " " : ", ") + std::to_string(count) + " " + text;
    };
    reason(counts.outside_region, "outside the region " + region);
    reason(counts.below_min_value, "below --min-value " + quoted(options.min_value.data(), options.min_value.size()));
    reason(counts.not_finite, "with value nan or inf");
    what += reasons;
  }
  throw conversion_error(exit_bad_input, located_message(ld_name, 0, what));
}

// Why no SNP of the kept pairs lies in a gene: most likely, the .bim and the
// annotation place the chromosome's positions by different genome builds.
[[noreturn]] void no_snp_in_genes(int snps, const bim_table& bim, const char* bim_name,
                                  const gene_annotation& annotation, const char* genes_name,
                                  const std::string& chromosome) {
  // Needs at least one SNP in the table, which holds because prepare comes here only after a pair
  // was kept. The range covers every SNP of the table, not only those of the kept pairs.
  std::int32_t first_snp = bim.position(0), last_snp = first_snp;
  for (int snp = 1; snp < bim.size(); ++snp) {
    first_snp = std::min(first_snp, bim.position(snp));
    last_snp = std::max(last_snp, bim.position(snp));
  }
  // front() needs a list with at least one gene.
  std::int32_t first_gene = annotation.genes.front().start, last_gene = annotation.genes.front().end;
  for (const gene& g : annotation.genes) {
    // Both ends enter both bounds, so the range is right whichever of start and end is larger: a
    // gene from 500 to 300 still gives 300-500.
    first_gene = std::min({first_gene, g.start, g.end});
    last_gene = std::max({last_gene, g.start, g.end});
  }
  const auto range = [](std::int32_t first, std::int32_t last) {
    return std::to_string(first) + "-" + std::to_string(last);
  };
  throw conversion_error(
      exit_bad_input,
      located_message(genes_name, 0,
                      "none of the " + std::to_string(snps) + " SNPs of the kept pairs lies in a gene: on chromosome " +
                          quoted(chromosome.data(), chromosome.size()) + " the genes lie at " + range(first_gene, last_gene) + " and the SNPs of " +
                          bim_name + " at " + range(first_snp, last_snp) +
                          "; check that both files use the same genome build, or give --allow-intergenic for a "
                          "locus known to lie outside every gene"));
}

// The gene list's text, written into every part.
std::string gene_list_of(const gene_annotation& annotation) {
  // Nothing is put between the lines, so each list_line has to bring its own line end.
  std::string text;
  for (const gene& g : annotation.genes) text += g.list_line;
  return text;
}

// The stream belongs to outputs, which creates and closes it; the writer only fills it. The flush
// must come before the close, while the stream can still take what the writer holds.
void write_nodes(staged_outputs& outputs, const std::string& path, const bim_table& bim, const node_counts& counts,
                 const gene_annotation& annotation, const gene_intervals& intervals) {
  std::FILE* file = outputs.create(path);
  block_writer out(file, path.c_str());
  write_node_table(out, bim, counts, annotation.genes, intervals);
  out.flush();
  outputs.close(file);
}

prepared_counts prepare(const prepare_options& options) {
  // Declared before parts, which is given a reference to work with, so that it is destroyed after
  // it, also when an exception unwinds this function.
  staged_outputs outputs; // from here on, a signal prints one line
  // Comes before any input is opened, so a bad --node-table is refused without waiting for a long
  // read.
  check_node_table_path(options);
  const annotation_format format = annotation_format_of(options.gene_file);
  pair_filter filter;
  filter.chromosome = options.chromosome;
  filter.value_column = options.value_column;
  if (!options.min_value.empty()) {
    // The separate flag is needed because no value of min_value could stand for not given: 0 and
    // negative numbers are valid minimums.
    filter.has_min_value = true;
    filter.min_value = read_min_value(options.min_value);
  }
  // The annotation first, so that its errors come at once; the LD table is
  // opened before the .bim is read, so that a missing one is found early.
  input_file genes(options.gene_file, input_role::annotation);
  const gene_annotation annotation = read_genes(genes, genes.name(), format, options.chromosome, options.gene_types);
  input_file bim_input(options.bim_file, input_role::snp_list);
  input_file ld(options.ld_file, input_role::ld_table);
  std::string region_description;
  if (!options.region.empty()) {
    // Needs the annotation already read, since --region may name a gene whose bounds are looked up
    // there. The bounds must be in the filter before read_ld_pairs runs.
    const region r = find_region(options.region, options.flank, annotation, genes.name(), options.chromosome);
    filter.has_region = true;
    filter.region_start = r.start;
    filter.region_end = r.end;
    region_description = region_text(r);
  }
  const bim_table bim = read_bim(bim_input, bim_input.name(), options.chromosome);
  const std::string gene_list = gene_list_of(annotation);

  prepared_counts counts;
  network_parts parts(bim, bim_input.name(), gene_list, outputs, options.output_dir, options.split, ld.name());
  // The node table's counts, taken only when it is asked for.
  std::optional<node_counts> node_counted;
  // The cast gives both branches one type, so the reference can bind to either object. With a node
  // table the pairs go to node_counted, which is given parts; the code below still asks parts for
  // the network, so the pairs have to reach it that way.
  kept_pair_sink& sink =
      options.node_table.empty() ? static_cast<kept_pair_sink&>(parts) : node_counted.emplace(bim, parts);
  counts.pairs = read_ld_pairs(ld, ld.name(), filter, bim, bim_input.name(), sink);
  // Must come before the gene check: with no pair kept there is no SNP in the network either, and
  // the user would be told about genes instead of the real cause.
  if (counts.pairs.kept == 0) no_pair_kept(counts.pairs, ld.name(), options.chromosome, options, region_description);
  const gene_intervals intervals(annotation.genes);
  counts.snps_in_genes = count_snps_in_genes(bim, parts.in_network(), intervals);
  // A single SNP inside a gene is enough to pass. The option lifts this error alone; an empty
  // network is refused above in either case.
  if (counts.snps_in_genes == 0 && !options.allow_intergenic) {
    no_snp_in_genes(parts.snp_count(), bim, bim_input.name(), annotation, genes.name(), options.chromosome);
  }
  parts.close();
  // The node table is created through the same outputs as the parts, so one commit covers them all
  // and a failure while writing it stops the run before that commit.
  if (node_counted) write_nodes(outputs, options.node_table, bim, *node_counted, annotation, intervals);
  counts.parts = parts.finish();
  // The last step that changes the output files; an exception from any step above skips it. It
  // returns the paths that the summary reports as removed.
  counts.removed = outputs.commit();
  counts.snps = parts.snp_count();
  for (int snp = 0; snp < bim.size(); ++snp) {
    // Adds 0 or 1 for each SNP, and SNPs outside the network count for nothing. The two totals are
    // independent: a SNP that is both renamed and aliased adds one to each.
    counts.renamed += parts.in_network()[snp] && bim.renamed(snp);
    counts.aliased += parts.in_network()[snp] && bim.aliased(snp);
  }
  counts.genes = annotation.genes.size();
  counts.annotation = annotation.skipped;
  return counts;
}

// Builds a single line on stderr from several calls, so each optional piece brings its own
// separator and the newline is written only at the end.
void print_summary(const prepared_counts& counts, const prepare_options& options) {
  const ld_pair_counts& pairs = counts.pairs;
  std::fprintf(stderr,
               "weighted_ld_prepare: pairs kept: %lld; pairs skipped: %lld on other chromosomes, %lld with value nan "
               "or inf, %lld outside the region, %lld below the minimum value; value column: %s, %lld negative; "
               "SNPs: %d, %d in genes; genes: %zu; annotation records skipped: %lld on other chromosomes, %lld not "
               "genes",
               pairs.kept, pairs.other_chromosome, pairs.not_finite, pairs.outside_region, pairs.below_min_value,
               one_line(pairs.value_column).c_str(), pairs.negative, counts.snps, counts.snps_in_genes, counts.genes,
               counts.annotation.other_chromosome, counts.annotation.not_gene);
  // Without --gene-types the count is left out, since no gene is refused for its type.
  if (!options.gene_types.empty()) std::fprintf(stderr, ", %lld of other gene types", counts.annotation.other_type);
  // The sum only tests whether either count is above zero; both are printed even if one of them is
  // 0.
  if (counts.renamed + counts.aliased > 0) {
    std::fprintf(stderr, "; SNPs renamed (ID '.' or listed more than once): %d, aliased in weighted_ld's files: %d",
                 counts.renamed, counts.aliased);
  }
  if (options.split) std::fprintf(stderr, "; parts: %d", counts.parts);
  // File names pass through one_line because the summary has to stay on one line.
  for (const std::string& path : counts.removed) {
    std::fprintf(stderr, "; removed the earlier %s, which was not made from the new files", one_line(path).c_str());
  }
  std::fputc('\n', stderr);
}

void print_renamed_summary(const renamed_counts& counts) {
  std::fprintf(stderr,
               "weighted_ld_prepare: variants: %lld; chromosomes: %d; renamed: %lld with ID '.', %lld listed more "
               "than once on their chromosome; names held as an alias in weighted_ld's files: %lld\n",
               counts.variants, counts.chromosomes, counts.missing_ids, counts.repeated, counts.to_alias);
}

} // namespace

// The work runs inside a lambda, so both modes share one handling of errors. Each summary takes
// the finished result as its argument, so a run that throws prints no summary.
int run_preparation(const prepare_options& options) {
  return run_reporting_errors([&] {
    if (!options.renamed_bim.empty()) {
      print_renamed_summary(write_renamed_variant_list(options.bim_file, options.renamed_bim));
    } else {
      print_summary(prepare(options), options);
    }
  });
}

// Gives exit_ok when work returns, the error's own status for a conversion_error, and the I/O
// status when memory runs out. Other exception types are not caught here and pass on to the
// caller.
int run_reporting_errors(const std::function<void()>& work) {
  try {
    work();
    return exit_ok;
  } catch (const conversion_error& error) {
    std::fprintf(stderr, "weighted_ld_prepare: %s\n", one_line(error.what()).c_str());
    return error.status();
  } catch (const std::bad_alloc&) {
    // A fixed text, so that reporting the lack of memory doesn't build a string first.
    std::fprintf(stderr, "weighted_ld_prepare: out of memory\n");
    return exit_io_failure;
  }
}
