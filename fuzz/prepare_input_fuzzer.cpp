// weighted_ld_prepare's input files, plain, gzip or zstd, told by their
// first bytes: each input read through them as the LD table and as the
// annotation.
#include "input_file.h"
#include "prepare_support.h"

namespace {

void check_as(const std::string& bytes, input_role role) {
  companion_inputs inputs;
  inputs.genes = fixed_genes;
  inputs.bim = fixed_bim;
  inputs.ld = fixed_ld;
  text_source genes(inputs.genes), bim(inputs.bim), ld(inputs.ld);
  // The file holds bytes, compressed or not: the line of an error is not checked.
  input_file file(memory_stream(bytes), role == input_role::ld_table ? "ld" : "genes", role);
  if (role == input_role::ld_table) {
    check_companion(inputs, genes, bim, file, {&inputs.genes, &inputs.bim, nullptr});
  } else {
    check_companion(inputs, file, bim, ld, {nullptr, &inputs.bim, &inputs.ld});
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0; // fmemopen takes no empty buffer
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_as(bytes, input_role::ld_table);
  check_as(bytes, input_role::annotation);
  return 0;
}
