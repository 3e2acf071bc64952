// Weights every SNP by whether it lies inside a gene.
#pragma once

constexpr double base_weight = 0.4; // a SNP outside every gene
constexpr double gene_weight = 0.8; // a SNP inside at least one gene

// Sets snp_weight[0 .. snp_count-1]: gene_weight when the SNP's position lies
// in some gene's inclusive range [gene_start, gene_end], else base_weight.
void assign_gene_weights();
