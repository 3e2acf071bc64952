#include "gene_weighting.h"

#include <cstdint>

#include "tables.h"

#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
#include <immintrin.h>
#define WEIGHTED_LD_SSE2_SCAN 1
#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__)
#define WEIGHTED_LD_AVX2_SCAN 1
#endif
#endif

namespace {

// The plain scan: every SNP against every gene, in file order.
void weigh_by_plain_scan() {
  for (int s = 0; s < snp_table.snp_count; ++s) {
    const std::int32_t position = snp_table.snp_position[s];
    bool inside = false;
    for (int g = 0; g < gene_table.gene_count; ++g) {
      inside |= position >= gene_table.gene_start[g] && position <= gene_table.gene_end[g];
    }
    snp_table.snp_weight[s] = inside ? gene_weight : base_weight;
  }
}

#ifdef WEIGHTED_LD_SSE2_SCAN

// The vector scans test a gene with one subtraction and one compare. A gene
// [start, end] with start <= end holds p exactly when the unsigned
// d = p - start is at most span = end - start, that is when ~d = start - 1 - p
// is at least ~span. Flipping the top bit turns that unsigned test into the
// signed one the vector units have: shifted - p > limit, with
// shifted = (start - 1) ^ 2^31 and limit = (~span ^ 2^31) - 1. The - 1 cannot
// wrap: ~span ^ 2^31 is the lowest int32 only for the gene over all 2^32
// positions, which is marked instead. A reversed gene (start > end) holds
// nothing: its limit is the highest int32, which no value exceeds.
constexpr int lanes = 8; // genes per AVX2 compare; two SSE2 compares
alignas(32) std::int32_t gene_shifted[max_genes];
alignas(32) std::int32_t gene_limit[max_genes];
static_assert(max_genes % lanes == 0);

// Fills the two columns, padded with genes that hold nothing to a whole
// number of 8-gene groups; returns false when some gene holds every position.
bool shift_genes(int& group_count) {
  const int count = gene_table.gene_count;
  group_count = (count + lanes - 1) / lanes;
  bool holds_all = false;
  for (int g = 0; g < group_count * lanes; ++g) {
    const bool holds_some = g < count && gene_table.gene_start[g] <= gene_table.gene_end[g];
    const auto start = static_cast<std::uint32_t>(holds_some ? gene_table.gene_start[g] : 0);
    const std::uint32_t span = holds_some ? static_cast<std::uint32_t>(gene_table.gene_end[g]) - start : 0;
    holds_all |= holds_some && span == UINT32_MAX;
    gene_shifted[g] = static_cast<std::int32_t>((start - 1) ^ 0x80000000u);
    gene_limit[g] = holds_some ? static_cast<std::int32_t>((~span ^ 0x80000000u) - 1) : INT32_MAX;
  }
  return !holds_all;
}

// Each group of genes is loaded once for snps_per_pass SNPs, whose results
// stay in registers.
constexpr int snps_per_pass = 12;

void set_weights(int first, int count, const int (&any_inside)[snps_per_pass]) {
  for (int i = 0; i < count; ++i) {
    snp_table.snp_weight[first + i] = any_inside[i] != 0 ? gene_weight : base_weight;
  }
}

void weigh_sse2(int first, int count, int group_count) {
  __m128i position[snps_per_pass];
  __m128i inside[snps_per_pass];
  for (int i = 0; i < snps_per_pass; ++i) {
    position[i] = _mm_set1_epi32(i < count ? snp_table.snp_position[first + i] : 0);
    inside[i] = _mm_setzero_si128();
  }
  const auto* shifted = reinterpret_cast<const __m128i*>(gene_shifted);
  const auto* limit = reinterpret_cast<const __m128i*>(gene_limit);
  for (int quad = 0; quad < group_count * 2; ++quad) {
    const __m128i quad_shifted = _mm_load_si128(shifted + quad);
    const __m128i quad_limit = _mm_load_si128(limit + quad);
    for (int i = 0; i < snps_per_pass; ++i) {
      const __m128i held = _mm_cmpgt_epi32(_mm_sub_epi32(quad_shifted, position[i]), quad_limit);
      inside[i] = _mm_or_si128(inside[i], held);
    }
  }
  int any_inside[snps_per_pass];
  for (int i = 0; i < snps_per_pass; ++i) any_inside[i] = _mm_movemask_epi8(inside[i]);
  set_weights(first, count, any_inside);
}

#ifdef WEIGHTED_LD_AVX2_SCAN
// AVX2's three-operand form needs no copies: per SNP and group a
// subtraction, a compare and an or, for 8 genes.
__attribute__((target("avx2"))) void weigh_avx2(int first, int count, int group_count) {
  __m256i position[snps_per_pass];
  __m256i inside[snps_per_pass];
  for (int i = 0; i < snps_per_pass; ++i) {
    position[i] = _mm256_set1_epi32(i < count ? snp_table.snp_position[first + i] : 0);
    inside[i] = _mm256_setzero_si256();
  }
  const auto* shifted = reinterpret_cast<const __m256i*>(gene_shifted);
  const auto* limit = reinterpret_cast<const __m256i*>(gene_limit);
  for (int group = 0; group < group_count; ++group) {
    const __m256i group_shifted = _mm256_load_si256(shifted + group);
    const __m256i group_limit = _mm256_load_si256(limit + group);
    for (int i = 0; i < snps_per_pass; ++i) {
      const __m256i held = _mm256_cmpgt_epi32(_mm256_sub_epi32(group_shifted, position[i]), group_limit);
      inside[i] = _mm256_or_si256(inside[i], held);
    }
  }
  int any_inside[snps_per_pass];
  for (int i = 0; i < snps_per_pass; ++i) any_inside[i] = _mm256_movemask_epi8(inside[i]);
  set_weights(first, count, any_inside);
}
#endif

void weigh_by_vector_scan(gene_scan scan) {
  int group_count = 0;
  if (!shift_genes(group_count)) {
    for (int s = 0; s < snp_table.snp_count; ++s) snp_table.snp_weight[s] = gene_weight;
    return;
  }
  for (int first = 0; first < snp_table.snp_count; first += snps_per_pass) {
    const int left = snp_table.snp_count - first;
    const int count = left < snps_per_pass ? left : snps_per_pass;
#ifdef WEIGHTED_LD_AVX2_SCAN
    if (scan == gene_scan::avx2) {
      weigh_avx2(first, count, group_count);
      continue;
    }
#endif
    weigh_sse2(first, count, group_count);
  }
  (void)scan;
}

#endif

} // namespace

bool gene_scan_available(gene_scan scan) {
  switch (scan) {
  case gene_scan::plain:
    return true;
  case gene_scan::sse2:
#ifdef WEIGHTED_LD_SSE2_SCAN
    return true;
#else
    return false;
#endif
  case gene_scan::avx2:
#ifdef WEIGHTED_LD_AVX2_SCAN
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
  }
  return false;
}

void assign_gene_weights_by(gene_scan scan) {
#ifdef WEIGHTED_LD_SSE2_SCAN
  if (scan != gene_scan::plain && gene_scan_available(scan)) {
    weigh_by_vector_scan(scan);
    return;
  }
#endif
  (void)scan;
  weigh_by_plain_scan();
}

void assign_gene_weights() {
  static const gene_scan best = gene_scan_available(gene_scan::avx2)   ? gene_scan::avx2
                                : gene_scan_available(gene_scan::sse2) ? gene_scan::sse2
                                                                       : gene_scan::plain;
  assign_gene_weights_by(best);
}
