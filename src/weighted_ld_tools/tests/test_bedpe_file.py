"""weighted_ld_export's genome-browser track: the BEDPE rows read back with
pysam and the tabix program, region queries, and what a failure leaves."""

import os
import re
import shutil
import subprocess
import unittest

from set_fixtures import GENES, PAIRS, SNPS, needs, run_command, temporary_folder, weighted_output, write_parts, write_set
from weighted_ld_tools.bedpe_file import COLUMNS, score

# A pair listed right SNP first, so that its row swaps the two, and its values.
SWAPPED_PAIRS = PAIRS + [("s4", "s2", "0.3")]
HEADER = "#" + "\t".join(COLUMNS)


def expected_rows(chromosome="chr9"):
    """The rows, made from the set's definition and weighted_ld's lines."""
    position = dict(SNPS)
    lines = [line.split() for line in weighted_output(SNPS, GENES, SWAPPED_PAIRS).splitlines()]
    rows = []
    for number, (a, b, _) in enumerate(SWAPPED_PAIRS):
        forward, backward = lines[2 * number][2], lines[2 * number + 1][2]
        if position[b] < position[a]:
            a, b, forward, backward = b, a, backward, forward
        # The LD value: the line into the gene-free SNP less 0.4, as s1..s6 lie.
        in_gene = {name: any(g[3] <= p <= g[4] for g in GENES) for name, p in SNPS}
        ld = float(forward) - (0 if in_gene[b] else 0.4)
        rows.append((position[a], position[b], number, [
            chromosome, str(position[a] - 1), str(position[a]), chromosome, str(position[b] - 1), str(position[b]),
            "%s-%s" % (a, b), str(min(1000, round(ld * 1000))), ".", ".", a, b, "%.6f" % ld, forward, backward]))
    return [row for *_, row in sorted(rows)]


@needs("pysam")
class BedpeTrack(temporary_folder):
    def export(self, *options, pairs=SWAPPED_PAIRS):
        write_set(self.path("set"), pairs=pairs)
        return run_command("weighted_ld_export", self.path("set"), "-o", self.path("ld.bedpe.gz"), *options)

    def test_rows_read_back_with_pysam(self):
        import pysam
        self.assertEqual(self.export("--chromosome-name", "chr9"), (0, "", ""))
        with pysam.TabixFile(self.path("ld.bedpe.gz")) as track:
            self.assertEqual(list(track.header), [HEADER])
            self.assertEqual([row.split("\t") for row in track.fetch()], expected_rows())
        # bgzip's blocks, readable as plain gzip too.
        with open(self.path("ld.bedpe.gz"), "rb") as data:
            self.assertEqual(data.read(4), b"\x1f\x8b\x08\x04")

    def test_parts_merge_into_one_order(self):
        """A --split folder whose second part holds the leftmost pairs: the
        rows of both parts, in one order, as from the one set."""
        import pysam
        first, second = SWAPPED_PAIRS[2:], SWAPPED_PAIRS[:2]
        write_parts(self.path("parts"), dict(pairs=first), dict(pairs=second))
        status = run_command("weighted_ld_export", self.path("parts"), "-o", self.path("ld.bedpe.gz"),
                             "--chromosome-name", "chr9")
        self.assertEqual(status, (0, "", ""))
        with pysam.TabixFile(self.path("ld.bedpe.gz")) as track:
            self.assertEqual([row.split("\t") for row in track.fetch()], expected_rows())

    def test_region_queries(self):
        """A region returns every pair whose span, from its left SNP to its
        right one, crosses it: with pysam and with the tabix program."""
        self.assertEqual(self.export("--chromosome-name", "9"), (0, "", ""))
        rows = expected_rows("9")
        cases = [("9:1000-1000", 1000, 1000), ("9:1001-1999", 1001, 1999), ("9:2500-2600", 2500, 2600),
                 ("9:5000-5000", 5000, 5000), ("9:6000-9000", 6000, 9000), ("9:6001-9000", 6001, 9000),
                 ("9:1-999", 1, 999)]
        import pysam
        track = pysam.TabixFile(self.path("ld.bedpe.gz"))
        for region, start, end in cases:
            want = ["\t".join(row) for row in rows if int(row[1]) < end and int(row[5]) >= start]
            with self.subTest(region):
                self.assertEqual(list(track.fetch(region=region)), want)
                if shutil.which("tabix"):
                    done = subprocess.run(["tabix", self.path("ld.bedpe.gz"), region], capture_output=True, text=True)
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                    self.assertEqual(done.stdout.splitlines(), want)
        track.close()

    def test_score(self):
        for ld, want in ((0.0, 0), (0.0004, 0), (0.0005, 1), (0.5, 500), (0.9994, 999), (0.9995, 1000),
                         (1.0, 1000), (1.25, 1000), (-0.3, 0)):
            with self.subTest(ld):
                self.assertEqual(score(ld), want)

    def test_errors_leave_the_earlier_track(self):
        for name in ("ld.bedpe.gz", "ld.bedpe.gz.tbi"):
            with open(self.path(name), "w") as earlier:
                earlier.write("earlier " + name)
        folder = re.escape(self.path("set"))
        cases = [
            ((), dict(), r"a \.bedpe\.gz track names the chromosome on each row: give --chromosome-name "
                         r"\(see --help\)"),
            (("--chromosome-name", "chr 9"), dict(),
             r"--chromosome-name 'chr 9' cannot be a BEDPE chromosome: it must be a word of printable characters "
             r"that does not start with '#'"),
            (("--chromosome-name", "#9"), dict(), r"--chromosome-name '#9' cannot be a BEDPE chromosome"),
            (("--chromosome-name", "9"), dict(snps=[("s1", 0)] + SNPS[1:]),
             folder + r": SNP 's1' is at position 0; a BEDPE file with a tabix index holds positions 1 to 536870912"),
            (("--chromosome-name", "9"), dict(output="s1 s2 0.5\n"),
             folder + r"/chr9_LD_processed.txt:1: value is not weighted_ld's six-decimal number"),
        ]
        for options, set_files, message in cases:
            with self.subTest(message):
                write_set(self.path("set"), **set_files)
                status, stdout, stderr = run_command("weighted_ld_export", self.path("set"), "-o",
                                                     self.path("ld.bedpe.gz"), *options)
                self.assertEqual((status, stdout), (1, ""))
                self.assertRegex(stderr, r"\Aweighted_ld_export: %s.*\n\Z" % message)
                self.assertEqual(sorted(os.listdir(self.folder)), ["ld.bedpe.gz", "ld.bedpe.gz.tbi", "set"])
                for name in ("ld.bedpe.gz", "ld.bedpe.gz.tbi"):
                    with open(self.path(name)) as kept:
                        self.assertEqual(kept.read(), "earlier " + name)

    def test_no_ld_cutoff_in_a_track(self):
        status, _, stderr = self.export("--chromosome-name", "9", "--ld-cutoff", "0.2")
        self.assertEqual(status, 1)
        self.assertEqual(stderr, "weighted_ld_export: --ld-cutoff is written into a graph file; a .bedpe.gz track "
                                 "does not hold it (see --help)\n")


class MissingPysam(temporary_folder):
    def test_named_by_its_debian_package(self):
        os.makedirs(self.path("fake", "pysam"))
        with open(self.path("fake", "pysam", "__init__.py"), "w") as fake:
            fake.write("raise ImportError('No module named %r' % __name__, name=__name__)\n")
        write_set(self.path("set"))
        status, _, stderr = run_command("weighted_ld_export", self.path("set"), "-o", self.path("ld.bedpe.gz"),
                                        "--chromosome-name", "9", environment={"PYTHONPATH": self.path("fake")})
        self.assertEqual(status, 1)
        self.assertRegex(stderr, r"\Aweighted_ld_export: pysam: not installed for \S+; on Debian: "
                                 r"apt-get install python3-pysam\n\Z")
        self.assertEqual(sorted(os.listdir(self.folder)), ["fake", "set"])


if __name__ == "__main__":
    unittest.main()
