#!/usr/bin/python3
"""Deterministic data for bench/pictures.sh.

  picture_data.py set DIR      a full part: weighted_ld's three inputs for
                               2000 SNPs over 1.6 Mb in LD blocks, 100,000
                               pairs (each SNP with its nearest 50 or 51) and
                               60 genes
  picture_data.py nodes FILE   a node table of a whole chromosome: 274,054
                               SNPs over 138 Mb (none in a centromere gap),
                               2,000 genes in gene-rich and gene-poor
                               stretches, each SNP's degree and value_sum
                               from the length of its LD block, longer where
                               linkage is high
  picture_data.py region DIR   a dense 1 Mb region as PLINK 1.9 would give
                               it, for weighted_ld_prepare --split:
                               region.bim (6,048 SNPs), region.ld (its
                               392,116 pairs of highest r², in PLINK's
                               order), which --split cuts into 8 parts, and
                               genes.bed (25 genes)

The numbers are made up with a fixed seed; only their sizes and shapes
matter."""

import collections
import math
import random
import sys

PART_SNPS, PART_PAIRS, PART_GENES = 2000, 100000, 60
CHROMOSOME_SNPS, CHROMOSOME_GENES, CHROMOSOME_LENGTH = 274054, 2000, 138000000
GAP = (39000000, 68000000)  # no SNP there, as around a centromere
REGION_SNPS, REGION_PAIRS, REGION_GENES, REGION = 6048, 392116, 25, (40000000, 41000000)


def blocks(positions, length):
    """The block number of each SNP: runs of SNPs, each as long as
    length(position of its first SNP)."""
    block, left, numbers = 0, 0, []
    for position in positions:
        if left == 0:
            block, left = block + 1, length(position)
        numbers.append(block)
        left -= 1
    return numbers


def genes(count, rng, low, high, longest=1500000):
    """(name, start, end) of count genes of lognormal length (median 25 kb)."""
    made = []
    for number in range(count):
        length = int(min(rng.lognormvariate(math.log(25000), 1.0), longest))
        start = rng.randint(low, high - length)
        made.append(("GENE%d" % (number + 1), start, start + length))
    return sorted(made, key=lambda g: g[1])


def write_set(folder):
    rng = random.Random(21)
    positions = sorted(rng.sample(range(21000000, 22600000), PART_SNPS))
    names = ["rs%d" % (7000000 + 13 * i) for i in range(PART_SNPS)]
    block = blocks(positions, lambda _: rng.randint(15, 120))
    with open(folder + "/chr9_raw_processed.txt", "w") as out:
        for name, position in zip(names, positions):
            out.write("%s %d A/G\n" % (name, position))
    with open(folder + "/chr9_gene_processed.txt", "w") as out:
        for name, start, end in genes(PART_GENES, rng, positions[0], positions[-1]):
            out.write("ENSG%s %s protein_coding %d %d\n" % (name[4:].zfill(11), name, start, end))
    pairs = 0
    with open(folder + "/chr9_LD_unweighted.txt", "w") as out:
        for distance in range(1, PART_SNPS):
            for i in range(PART_SNPS - distance):
                if pairs == PART_PAIRS:
                    return
                j = i + distance
                strength = 0.95 if block[i] == block[j] else 0.08
                r2 = min(1.0, strength * math.exp(-distance / 30) * rng.betavariate(2, 1.2) + rng.random() * 0.01)
                out.write("%s %s %.6g\n" % (names[i], names[j], r2))
                pairs += 1


def smooth_field(rng, waves=12):
    """A random function of the position, smooth over megabases, in 0..1."""
    terms = [(rng.uniform(2e6, 25e6), rng.uniform(0, 2 * math.pi)) for _ in range(waves)]
    scale = 0.5 / waves ** 0.5
    return lambda x: 0.5 + scale * sum(math.sin(2 * math.pi * x / length + phase) for length, phase in terms)


def write_nodes(path):
    rng = random.Random(9)
    span = CHROMOSOME_LENGTH - (GAP[1] - GAP[0])
    positions = set()
    while len(positions) < CHROMOSOME_SNPS:
        position = rng.randint(200000, 200000 + span)
        positions.add(position if position < GAP[0] else position + GAP[1] - GAP[0])
    positions = sorted(positions)
    # Genes cluster where gene_density is high; LD blocks are long where
    # linkage is high.
    gene_density, linkage = smooth_field(rng), smooth_field(rng)
    gene_list = []
    while len(gene_list) < CHROMOSOME_GENES:
        name, start, end = genes(1, rng, 200000, 200000 + CHROMOSOME_LENGTH)[0]
        if not GAP[0] <= start <= GAP[1] and rng.random() < gene_density(start) ** 2:
            gene_list.append(("GENE%d" % (len(gene_list) + 1), start, end))
    gene_list.sort(key=lambda g: g[1])
    block_of = blocks(positions, lambda position: rng.randint(2, 10 + int(220 * linkage(position) ** 2)))
    sizes = collections.Counter(block_of)
    with open(path, "w") as out:
        out.write("snp\tposition\tweight\tgenes\tdegree\tvalue_sum\tgene_keys\n")
        g = 0
        for i, position in enumerate(positions):
            while g < len(gene_list) and gene_list[g][2] < position - 1500000:
                g += 1
            inside = [name for name, start, end in gene_list[g:g + 400] if start <= position <= end]
            degree = max(1, int((sizes[block_of[i]] - 1) * rng.uniform(0.5, 1)) + rng.randint(0, 8))
            value_sum = degree * rng.uniform(0.25, 0.7)
            # The made-up genes' names are unique: each is its own key.
            out.write("rs%d\t%d\t%s\t%s\t%d\t%.6f\t%s\n" % (100000 + i, position, "0.8" if inside else "0.4",
                                                            ",".join(inside) or ".", degree, value_sum,
                                                            ",".join(inside) or "."))


def region_r2(rng, positions):
    """r² of every pair, as a list of arrays (SNP i with each later SNP): LD
    that decays with distance (scale 25 kb) and across 30 recombination hot
    spots, or, between SNPs of one of 200 founder patterns, that reaches
    farther (scale 300 kb); capped by the two allele frequencies, as r² is,
    and varied at random."""
    import numpy as np
    hot_spots = np.sort(rng.choice(np.arange(*REGION), 30, replace=False))
    heat = np.concatenate([[0], np.cumsum(rng.uniform(0.5, 2.0, len(hot_spots)))])[np.searchsorted(hot_spots, positions)]
    maf = rng.uniform(0.02, 0.5, len(positions))
    odds = maf / (1 - maf)
    pattern = rng.integers(0, 200, len(positions))
    rows = []
    for i in range(len(positions) - 1):
        ratio = odds[i + 1:] / odds[i]
        distance = positions[i + 1:] - positions[i]
        near = np.exp(-distance / 25000 - 1.5 * (heat[i + 1:] - heat[i]))
        far = (pattern[i + 1:] == pattern[i]) * np.exp(-distance / 300000)
        rows.append(np.maximum(near, far) * np.minimum(ratio, 1 / ratio) * rng.beta(4, 1.2, len(ratio)))
    return rows


def write_region(folder):
    import numpy as np
    rng = np.random.default_rng(27)
    positions = np.sort(rng.choice(np.arange(*REGION), REGION_SNPS, replace=False))
    names = ["rs%d" % (30000000 + 17 * i) for i in range(REGION_SNPS)]
    rows = region_r2(rng, positions)
    values = np.concatenate(rows)
    # The REGION_PAIRS highest, in PLINK's order: by the first SNP, then the second.
    kept = np.sort(np.argsort(-values, kind="stable")[:REGION_PAIRS])
    first = np.repeat(np.arange(len(rows)), [len(row) for row in rows])[kept]
    second = first + 1 + (kept - np.concatenate([[0], np.cumsum([len(row) for row in rows])])[first])
    with open(folder + "/region.bim", "w") as out:
        out.writelines("9\t%s\t0\t%d\tA\tG\n" % (name, position) for name, position in zip(names, positions))
    with open(folder + "/region.ld", "w") as out:
        out.write(" CHR_A         BP_A         SNP_A  CHR_B         BP_B         SNP_B           R2 \n")
        out.writelines("%6d %12d %13s %6d %12d %13s %12.6g \n" % (9, positions[a], names[a], 9, positions[b], names[b], r2)
                       for a, b, r2 in zip(first.tolist(), second.tolist(), values[kept].tolist()))
    with open(folder + "/genes.bed", "w") as out:
        for name, start, end in genes(REGION_GENES, random.Random(27), REGION[0], REGION[1], 200000):
            out.write("chr9\t%d\t%d\t%s\n" % (start - 1, end, name))


if __name__ == "__main__":
    {"set": write_set, "nodes": write_nodes, "region": write_region}[sys.argv[1]](sys.argv[2])
