#!/usr/bin/python3
"""Writes PLINK text files (PREFIX.ped, PREFIX.map) of a simulated locus with
LD blocks, for the README's picture (doc/pictures.sh).

  simulate_locus.py PREFIX

300 SNPs on 1 Mb of chromosome 9 (130.0 to 131.0 Mb), 200 people. The locus
is cut into blocks at random recombination hot spots; in each block every
haplotype copies one of a few founder haplotypes, mostly the founder of the
same number as in the block before, so that LD is strong inside a block and
fades across blocks. A few alleles are flipped at random. Fixed seed."""

import random
import sys

SNPS, PEOPLE, START, LENGTH = 300, 200, 130000000, 1000000


def main(prefix):
    rng = random.Random(2026)
    positions = sorted(rng.sample(range(START, START + LENGTH), SNPS))
    hot_spots = sorted(rng.sample(range(START + 20000, START + LENGTH - 20000), 11))
    block = [sum(position > spot for spot in hot_spots) for position in positions]
    founders = 5
    # Each founder's allele at each SNP: 1 (the minor allele) for a random
    # subset of the founders, chosen per SNP.
    founder_alleles = [[0] * SNPS for _ in range(founders)]
    for snp in range(SNPS):
        carriers = rng.sample(range(founders), rng.randint(1, 2))
        for founder in carriers:
            founder_alleles[founder][snp] = 1
    haplotypes = []
    for _ in range(2 * PEOPLE):
        founder, previous_block, haplotype = rng.randrange(founders), -1, []
        for snp in range(SNPS):
            if block[snp] != previous_block and rng.random() > 0.55:
                founder = rng.randrange(founders)
            previous_block = block[snp]
            allele = founder_alleles[founder][snp]
            haplotype.append(allele ^ (rng.random() < 0.02))
        haplotypes.append(haplotype)
    with open(prefix + ".map", "w") as out:
        for snp, position in enumerate(positions):
            out.write("9 rs%d 0 %d\n" % (5000001 + 37 * snp, position))
    with open(prefix + ".ped", "w") as out:
        for person in range(PEOPLE):
            first, second = haplotypes[2 * person], haplotypes[2 * person + 1]
            genotypes = " ".join("%s %s" % ("AG"[a], "AG"[b]) for a, b in zip(first, second))
            out.write("F%d P%d 0 0 %d -9 %s\n" % (person, person, 1 + person % 2, genotypes))


if __name__ == "__main__":
    main(sys.argv[1])
