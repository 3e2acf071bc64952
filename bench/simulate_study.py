#!/usr/bin/env python3
"""A simulated study with realistic LD: a PLINK 1 binary fileset and a GTF of genes.

    bench/simulate_study.py --people N --snps S --chromosomes 1-22 --seed X --out PREFIX --genes FILE.gtf

Every haplotype is a mosaic of a few founder haplotypes: it copies one founder
and moves to another at random points, on average every --switch-kb kilobases,
with a mutation now and then. Nearby SNPs are then in strong LD and the LD
decays with distance, as in a real population. One chromosome of S SNPs
(--gap-bp apart on average, 2.5 kb unless given) is simulated and written for
each chromosome asked for, under that chromosome's name, with SNP names
rs<C * 10^6 + i>: so every
chromosome's LD table is the first one's, renamed. The GTF has a gene record
(and a transcript record) for genes of realistic lengths, about one every
160 kb, covering about a third of each chromosome. The output repeats
exactly for the same arguments.
"""
import argparse
import bisect
import gzip
import math
import random


def parse_chromosomes(text):
    names = []
    for item in text.split(","):
        first, _, last = item.partition("-")
        names += [str(c) for c in range(int(first), int(last) + 1)] if last else [first]
    return names


def spread_table(shift):
    """For each byte: its 4 bits from shift on, each moved to an even bit."""
    table = bytearray(256)
    for value in range(256):
        nibble = value >> shift & 15
        table[value] = sum(((nibble >> bit) & 1) << (2 * bit) for bit in range(4))
    return bytes(table)


LOW_NIBBLE, HIGH_NIBBLE = spread_table(0), spread_table(4)


def spread(bits, nbytes):
    """bits with bit k moved to bit 2k."""
    packed = bits.to_bytes(nbytes, "little")
    out = bytearray(2 * nbytes)
    out[0::2] = packed.translate(LOW_NIBBLE)
    out[1::2] = packed.translate(HIGH_NIBBLE)
    return int.from_bytes(out, "little")


def simulate_chromosome(rng, people, snps, switch_bp, founders, gap_bp):
    """Positions (gap_bp apart on average) and, per SNP, the .bed bytes of
    its genotypes."""
    positions = []
    position = 0
    for _ in range(snps):
        position += rng.randint(gap_bp // 5, gap_bp * 9 // 5)
        positions.append(position)
    haplotypes = 2 * people  # haplotype h and h + people are person h's
    weights = [1 / (k + 1) for k in range(founders)]
    # Each haplotype's founder at the start and the SNPs where it moves on.
    copying = rng.choices(range(founders), weights, k=haplotypes)
    members = [0] * founders
    for haplotype, founder in enumerate(copying):
        members[founder] |= 1 << haplotype
    switches = [[] for _ in range(snps)]
    for haplotype in range(haplotypes):
        at = 0.0
        while True:
            at += rng.expovariate(1 / switch_bp)
            index = bisect.bisect_left(positions, at)
            if index >= snps:
                break
            switches[index].append(haplotype)
    person_mask = (1 << people) - 1
    nbytes = (people + 7) // 8
    bed_bytes = (people + 3) // 4
    rows = []
    for index in range(snps):
        for haplotype in switches[index]:
            bit = 1 << haplotype
            members[copying[haplotype]] ^= bit
            copying[haplotype] = rng.choices(range(founders), weights)[0]
            members[copying[haplotype]] |= bit
        frequency = rng.uniform(0.1, 0.6)
        carriers = [f for f in range(founders) if rng.random() < frequency] or [rng.randrange(founders)]
        alternate = 0
        for founder in carriers:
            alternate |= members[founder]
        noise = rng.getrandbits(haplotypes)
        for _ in range(5):  # a mutation on 1 haplotype in 64
            noise &= rng.getrandbits(haplotypes)
        alternate ^= noise
        first, second = alternate & person_mask, alternate >> people
        # PLINK's codes, 2 bits a person: 00 two copies of A1 (here the
        # alternate allele), 10 one, 11 none.
        low = ~(first | second) & person_mask
        high = ~(first & second) & person_mask
        code = spread(low, nbytes) | spread(high, nbytes) << 1
        rows.append(code.to_bytes(2 * nbytes, "little")[:bed_bytes])
    return positions, rows


def write_genes(rng, path, chromosomes, length):
    with gzip.open(path, "wt") if path.endswith(".gz") else open(path, "w") as out:
        number = 0
        for chromosome in chromosomes:
            start = 0
            while True:
                start += rng.randint(10_000, 300_000)
                end = start + int(math.exp(rng.gauss(math.log(30_000), 1.0)))
                if end > length:
                    break
                number += 1
                attributes = f'gene_id "ENSG{number:011d}"; gene_type "protein_coding"; gene_name "GENE{number}";'
                for feature in ("gene", "transcript"):
                    out.write(f"chr{chromosome}\tSIM\t{feature}\t{start}\t{end}\t.\t+\t.\t{attributes}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--people", type=int, default=1000)
    parser.add_argument("--snps", type=int, default=60000, help="SNPs per chromosome")
    parser.add_argument("--chromosomes", default="1", help="for example 1-22 or 9,22")
    parser.add_argument("--switch-kb", type=float, default=200)
    parser.add_argument("--gap-bp", type=int, default=2500, help="the mean distance between SNPs")
    parser.add_argument("--founders", type=int, default=8)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True, help="prefix of the .bed, .bim and .fam")
    parser.add_argument("--genes", required=True, help="the GTF to write (.gtf or .gtf.gz)")
    args = parser.parse_args()
    chromosomes = parse_chromosomes(args.chromosomes)
    rng = random.Random(args.seed)
    positions, rows = simulate_chromosome(rng, args.people, args.snps, args.switch_kb * 1000, args.founders,
                                          args.gap_bp)
    with open(args.out + ".bed", "wb") as bed, open(args.out + ".bim", "w") as bim:
        bed.write(bytes([0x6C, 0x1B, 0x01]))
        for chromosome in chromosomes:
            bed.writelines(rows)
            code = int(chromosome) if chromosome.isdigit() else 0
            for index, position in enumerate(positions):
                alleles = "AG" if index % 3 else "CT"
                bim.write(f"{chromosome}\trs{code * 1_000_000 + index + 1}\t0\t{position}\t{alleles[0]}\t{alleles[1]}\n")
    with open(args.out + ".fam", "w") as fam:
        for person in range(args.people):
            fam.write(f"F{person + 1} P{person + 1} 0 0 {1 + person % 2} {1 + person % 2}\n")
    write_genes(rng, args.genes, chromosomes, positions[-1])


if __name__ == "__main__":
    main()
