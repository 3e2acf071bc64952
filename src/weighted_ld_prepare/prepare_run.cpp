#include "prepare_run.h"

#include <cstdio>
#include <string>

#include "bim_file.h"
#include "conversion_error.h"
#include "gene_annotation.h"
#include "input_file.h"
#include "ld_table.h"
#include "output_set.h"
#include "weighted_ld_files.h"

namespace {

struct prepared_counts {
  ld_pair_counts pairs;
  int snps = 0;
  long genes = 0;
};

prepared_counts prepare(const prepare_options& options) {
  const annotation_format format = annotation_format_of(options.gene_file);
  input_file ld(options.ld_file, input_role::ld_table);
  input_file bim(options.bim_file, input_role::snp_list);
  input_file genes(options.gene_file, input_role::annotation);
  output_set outputs(options.output_dir);
  prepared_counts counts;
  kept_snps snps;

  const std::string ld_pairs_path = outputs.path_of(ld_pair_file_name);
  {
    block_writer out(outputs.create(ld_pair_file_name), ld_pairs_path.c_str());
    counts.pairs = copy_ld_pairs(ld, ld.name(), options.chromosome, out, snps);
    out.flush();
  }
  const std::string snp_list_path = outputs.path_of(snp_list_file_name);
  {
    block_writer out(outputs.create(snp_list_file_name), snp_list_path.c_str());
    copy_kept_snps(bim, bim.name(), options.chromosome, snps, ld.name(), out);
    counts.snps = snps.count();
    out.flush();
  }
  const std::string gene_list_path = outputs.path_of(gene_list_file_name);
  {
    block_writer out(outputs.create(gene_list_file_name), gene_list_path.c_str());
    counts.genes = copy_genes(genes, genes.name(), format, options.chromosome, out);
    out.flush();
  }
  outputs.commit();
  return counts;
}

} // namespace

int run_preparation(const prepare_options& options) {
  try {
    const prepared_counts counts = prepare(options);
    std::fprintf(stderr,
                 "weighted_ld_prepare: pairs kept: %lld; pairs skipped: %lld on other chromosomes, %lld with "
                 "value nan or inf; SNPs: %d; genes: %ld\n",
                 counts.pairs.kept, counts.pairs.other_chromosome, counts.pairs.not_finite, counts.snps,
                 counts.genes);
    return exit_ok;
  } catch (const conversion_error& error) {
    std::fprintf(stderr, "weighted_ld_prepare: %s\n", error.what());
    return error.status();
  }
}
