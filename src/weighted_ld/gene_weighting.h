// Weights every SNP by whether it lies inside a gene.
#pragma once

constexpr double base_weight = 0.4; // a SNP outside every gene
constexpr double gene_weight = 0.8; // a SNP inside at least one gene
// A line's value is weight_reference - (weight of its second SNP - LD value).
constexpr double weight_reference = 0.8;

// Sets snp_weight[0 .. snp_count-1]: gene_weight when the SNP's position lies
// in some gene's inclusive range [gene_start, gene_end], else base_weight.
// Every SNP is compared with every gene, by the fastest scan available.
void assign_gene_weights();

// The scans, which give the same weights: the plain loop, and two vector
// scans that compare 4 (SSE2) or 8 (AVX2) genes at a time. The vector scans
// exist only in x86 builds without WEIGHTED_LD_NO_SIMD, and AVX2 only where
// the processor has it (and not on Windows, whose compiler cannot align
// spilled AVX registers).
enum class gene_scan { plain, sse2, avx2 };
bool gene_scan_available(gene_scan scan);
void assign_gene_weights_by(gene_scan scan);
