// weighted_ld_prepare's reader of PLINK's LD table (PLINK 1.9's and PLINK
// 2's), over a fixed variant list and annotation.
#include "prepare_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  companion_inputs inputs;
  inputs.genes = fixed_genes;
  inputs.bim = fixed_bim;
  inputs.ld.assign(reinterpret_cast<const char*>(data), size);
  inputs.format = annotation_format::bed;
  check_companion(inputs);
  return 0;
}
