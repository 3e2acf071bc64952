// The LD pair rewrite over a fixed SNP table: names of several lengths, a
// duplicate, SNPs inside and outside genes.
#include "conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string snps =
      "a 5 x\nb 15 x\nrs1 25 x\nrs22 35 x\na 15 x\nrs1234567890123456 -5 x\n\xc3\xa9 0 x\n";
  static const std::string genes = "g1 x y 10 20\ng2 x y -10 -1\ng3 x y 40 30\n";
  check_conversion(snps, genes, std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
