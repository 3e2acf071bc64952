// The whole conversion: the input holds the SNP list, the gene list and the
// LD pairs, in that order, split at the first two lines that hold only "--".
#include "conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  static const std::string separator = "\n--\n";
  const std::size_t first = input.find(separator);
  if (first == std::string::npos) return 0;
  const std::size_t second = input.find(separator, first + separator.size());
  if (second == std::string::npos) return 0;
  check_conversion(input.substr(0, first + 1),
                   input.substr(first + separator.size(), second + 1 - first - separator.size()),
                   input.substr(second + separator.size()));
  return 0;
}
