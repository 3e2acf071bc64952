"""Small set folders for the tests, with weighted_ld's output computed as
weighted_ld computes it: the LD value read as a float, 0.8 - (weight of the
line's second SNP - value) in double precision, six decimals."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)

# A locus of six SNPs; GENEA holds s2 and s3, GENEB (no name, so its id) holds
# s3, and GENEC, whose start is after its end, holds nothing.
SNPS = [("s1", 1000), ("s2", 2000), ("s3", 3000), ("s4", 4000), ("s5", 5000), ("s6", 6000)]
GENES = [("ENSG1", "GENEA", "protein_coding", 1500, 3000), ("ENSG2", ".", "lncRNA", 2500, 3500),
         ("ENSG3", "GENEC", "protein_coding", 4500, 4400)]
PAIRS = [("s1", "s2", "0.024"), ("s2", "s3", "0.9"), ("s3", "s4", "0.5"), ("s1", "s5", "0.25"),
         ("s5", "s6", "0.87162151")]


def as_float(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def weighted_output(snps, genes, pairs):
    position = dict(reversed(snps))
    weight = {name: 0.8 if any(g[3] <= p <= g[4] for g in genes) else 0.4 for name, p in position.items()}
    lines = []
    for a, b, value in pairs:
        lines.append("%s %s %f\n" % (a, b, 0.8 - (weight[b] - as_float(value))))
        lines.append("%s %s %f\n" % (b, a, 0.8 - (weight[a] - as_float(value))))
    return "".join(lines)


def write_set(folder, snps=SNPS, genes=GENES, pairs=PAIRS, output=None):
    """Writes the four files into folder; output=None writes weighted_ld's
    output of the other three."""
    files = {
        "chr9_raw_processed.txt": "".join("%s %d A/G\n" % snp for snp in snps),
        "chr9_gene_processed.txt": "".join("%s %s %s %d %d\n" % g for g in genes),
        "chr9_LD_unweighted.txt": "".join("%s %s %s\n" % p for p in pairs),
        "chr9_LD_processed.txt": weighted_output(snps, genes, pairs) if output is None else output,
    }
    os.makedirs(folder, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)


def write_parts(folder, *parts):
    """Writes a --split folder as weighted_ld_prepare does: part-0001/, ...
    from write_set's arguments for each part, and their count."""
    from weighted_ld_tools.set_folder import PART_COUNT
    for number, arguments in enumerate(parts, 1):
        write_set(os.path.join(folder, "part-%04d" % number), **arguments)
    with open(os.path.join(folder, PART_COUNT), "w") as out:
        out.write("%d\n" % len(parts))


def have(module):
    try:
        __import__(module)
        return True
    except ImportError:
        return False


def needs(*modules):
    """Skips the test, saying why, where a library is missing."""
    missing = [m for m in modules if not have(m)]
    return unittest.skipIf(missing, "%s not installed (Debian: %s)" %
                           (", ".join(missing), " ".join("python3-" + m for m in missing)))


class temporary_folder(unittest.TestCase):
    def setUp(self):
        self._temporary = tempfile.TemporaryDirectory()
        self.folder = self._temporary.name

    def tearDown(self):
        self._temporary.cleanup()

    def path(self, *names):
        return os.path.join(self.folder, *names)


def run_command(command, *arguments, environment=None, folder=None):
    """Runs a build-tree launcher in folder: (exit status, stdout, stderr)."""
    build = os.path.abspath(os.environ.get("WEIGHTED_LD_BUILD", os.path.join(TOOLS, "..", "..", "build")))
    done = subprocess.run([os.path.join(build, command), *arguments], capture_output=True, text=True,
                          env=dict(os.environ, **(environment or {})), cwd=folder)
    return done.returncode, done.stdout, done.stderr


def block_locus(snp_count=240, reach=30, seed=5):
    """(snps, genes, pairs) of a made-up locus with LD blocks: snp_count SNPs
    about 2.6 kb apart, every SNP paired with the next `reach`, r² high
    inside a block and low across blocks; eight genes, one of them without
    a name."""
    import random
    rng = random.Random(seed)
    snps, position, block, blocks = [], 1000000, 0, []
    for i in range(snp_count):
        position += rng.randint(1500, 3700)
        snps.append(("rs%d" % (5000 + 7 * i), position))
        if rng.random() < 0.06:
            block += 1
        blocks.append(block)
    low, high = snps[0][1], snps[-1][1]
    genes = []
    for g in range(8):
        start = rng.randint(low, high - 40000)
        genes.append(("ENSG%011d" % g, "." if g == 3 else "GENE%s" % "ABCDEFGH"[g], "protein_coding", start,
                      start + rng.randint(2000, 40000)))
    pairs = []
    for i in range(snp_count):
        for j in range(i + 1, min(snp_count, i + reach + 1)):
            strength = 0.95 if blocks[i] == blocks[j] else 0.1
            pairs.append((snps[i][0], snps[j][0], "%.4f" % min(1.0, strength * rng.random() ** 0.5)))
    return snps, genes, pairs
