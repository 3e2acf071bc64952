"""Writes a small imputed study with every kind of variant ID, from
simulated phased genotypes with LD:

    variant_id_study.py FOLDER PEOPLE CHROMOSOME:VARIANTS:START...

For each chromosome C (given with or without chr), FOLDER/chrC.dose.vcf.gz
(gzip), as an imputation server writes it: records on chrC, an R2 INFO field
(imputation quality, below 0.3 for about 1 in 8 variants), GT and DS FORMAT
fields. The IDs: mostly rsIDs; indels of 4 to 13 bases named
chr:pos:ref:alt (longer than 19 bytes); '.'; an rsID repeated at another
position; split multi-allelic sites (two records of one ID and position,
with other ALT alleles); some rare variants (MAF below 0.01). Each
haplotype copies its neighbour's allele with a high probability, so nearby
variants are in LD. Deterministic (a fixed seed). Prints, one line each, the
counts: variants, 'R2<0.3' variants, long IDs, '.' IDs, repeated IDs,
split sites.
"""
import collections
import gzip
import os
import random
import sys

BASES = "ACGT"


def variants(rng, chromosome, count, start):
    """The records' (position, ID, REF, ALT, frequency, R2) of a chromosome,
    in position order."""
    records, position, rsid, repeated = [], start, 0, []
    while len(records) < count:
        position += rng.randint(50, 600)
        kind = rng.random()
        ref = rng.choice(BASES)
        alt = rng.choice([b for b in BASES if b != ref])
        frequency = rng.uniform(0.05, 0.5) if rng.random() > 0.06 else rng.uniform(0.001, 0.008)
        # Written with 3 decimals, never 0.300: plink2 reads a threshold in
        # single precision, so that R2 >= 0.3 drops R2=0.300.
        r2 = rng.uniform(0.05, 0.2995) if rng.random() < 0.12 else rng.uniform(0.3005, 1.0)
        if kind < 0.12:
            # An indel named chr:pos:ref:alt, of 4 to 13 bases.
            ref = ref + "".join(rng.choice(BASES) for _ in range(rng.randint(3, 12)))
            name = f"chr{chromosome}:{position}:{ref}:{alt}"
        elif kind < 0.16:
            name = "."
        elif kind < 0.18:
            # A split multi-allelic site: two records, one ID, one position.
            other = rng.choice([b for b in BASES if b not in (ref, alt)])
            name = f"rs{9000000 + len(records)}"
            records.append((position, name, ref, alt, frequency, r2))
            records.append((position, name, ref, other, rng.uniform(0.05, 0.3), r2))
            continue
        elif kind < 0.20 and repeated:
            # An rsID listed before, at another position (merged rsIDs).
            name = repeated.pop()
        else:
            rsid += 1
            name = f"rs{1000000 * len(chromosome) + rsid}"
            if rng.random() < 0.05:
                repeated.append(name)
        records.append((position, name, ref, alt, frequency, r2))
    return records[:count]


def haplotypes(rng, records, people):
    """Each record's alleles (0 or 1) of the 2 * people haplotypes: each
    haplotype keeps its previous allele's rank (a uniform draw) with
    probability 0.95, else draws anew; the allele is ALT when the draw falls
    below the frequency."""
    draws = [rng.random() for _ in range(2 * people)]
    rows = []
    for _, _, _, _, frequency, _ in records:
        draws = [d if rng.random() < 0.95 else rng.random() for d in draws]
        rows.append([1 if d < frequency else 0 for d in draws])
    return rows


def write_vcf(path, chromosome, records, rows, people):
    with gzip.open(path, "wt", compresslevel=3) as out:
        out.write("##fileformat=VCFv4.2\n##source=variant_id_study.py\n")
        out.write(f"##contig=<ID=chr{chromosome}>\n")
        out.write('##INFO=<ID=AF,Number=A,Type=Float,Description="ALT allele frequency">\n')
        out.write('##INFO=<ID=R2,Number=1,Type=Float,Description="Estimated imputation accuracy">\n')
        out.write('##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">\n')
        out.write('##FORMAT=<ID=DS,Number=A,Type=Float,Description="ALT dosage">\n')
        out.write("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t"
                  + "\t".join(f"P{i + 1:04d}" for i in range(people)) + "\n")
        for (position, name, ref, alt, frequency, r2), row in zip(records, rows):
            calls = "\t".join(f"{row[2 * i]}|{row[2 * i + 1]}:{row[2 * i] + row[2 * i + 1]}"
                              for i in range(people))
            out.write(f"chr{chromosome}\t{position}\t{name}\t{ref}\t{alt}\t.\tPASS\tAF={frequency:.4f};R2={r2:.3f}"
                      f"\tGT:DS\t{calls}\n")


def main():
    folder, people = sys.argv[1], int(sys.argv[2])
    rng = random.Random(26)
    counts = {"variants": 0, "low R2": 0, "long IDs": 0, "'.' IDs": 0, "repeated IDs": 0, "split sites": 0}
    for layout in sys.argv[3:]:
        chromosome, count, start = layout.split(":")
        chromosome = chromosome.removeprefix("chr")
        records = variants(rng, chromosome, int(count), int(start))
        write_vcf(os.path.join(folder, f"chr{chromosome}.dose.vcf.gz"), chromosome, records,
                  haplotypes(rng, records, people), people)
        names = [name for _, name, _, _, _, _ in records]
        positions = collections.defaultdict(set)
        for position, name, *_ in records:
            positions[name].add(position)
        sites = collections.Counter((position, name) for position, name, *_ in records if name != ".")
        counts["variants"] += len(records)
        counts["low R2"] += sum(r2 < 0.3 for *_, r2 in records)
        counts["long IDs"] += sum(len(name) > 19 for name in names)
        counts["'.' IDs"] += names.count(".")
        counts["repeated IDs"] += sum(1 for name, at in positions.items() if name != "." and len(at) > 1)
        counts["split sites"] += sum(1 for count in sites.values() if count > 1)
    for name, count in counts.items():
        print(f"{name}: {count}")


if __name__ == "__main__":
    main()
