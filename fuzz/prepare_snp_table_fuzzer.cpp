// weighted_ld_prepare's reader of the variant list (.bim, .pvar), with an
// LD table that pairs each SNP of the chromosome read with the next one, so
// that the SNP list written holds them.
#include "prepare_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  companion_inputs inputs;
  inputs.genes = fixed_genes;
  inputs.bim.assign(reinterpret_cast<const char*>(data), size);
  inputs.format = annotation_format::bed;
  inputs.ld = "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n";
  try {
    text_source source(inputs.bim);
    const bim_table table = read_bim(source, "bim", "9");
    for (int snp = 0; snp < table.size() && snp < max_snps; ++snp) {
      const int other = snp + 1 < table.size() ? snp + 1 : snp;
      inputs.ld.append("9 0 ").append(table.name(snp)).append(" 9 0 ").append(table.name(other)).append(" 0.5\n");
    }
  } catch (const conversion_error& error) {
    check_companion_error(error, {"bim"}, {&inputs.bim});
    return 0;
  }
  check_companion(inputs);
  return 0;
}
