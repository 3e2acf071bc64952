// weighted_ld_prepare's reader of gene annotations: each input read as a
// GTF, as a BED, told by its first record, and told so with --gene-types.
#include "prepare_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  companion_inputs inputs;
  inputs.genes.assign(reinterpret_cast<const char*>(data), size);
  inputs.bim = fixed_bim;
  inputs.ld = fixed_ld;
  for (const annotation_format format :
       {annotation_format::gtf, annotation_format::bed, annotation_format::by_content}) {
    inputs.format = format;
    inputs.gene_types.clear();
    check_companion(inputs);
  }
  inputs.gene_types = {"protein_coding", "lncRNA"};
  check_companion(inputs);
  return 0;
}
