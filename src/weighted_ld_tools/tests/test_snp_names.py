"""A set whose SNPs weighted_ld's files hold as aliases (@POSITION): the
network shows the study names of the alias table, chr9_snp_names.txt, and
the check of the output against the pairs works on the set's own names."""

import re

from set_fixtures import GENES, temporary_folder, write_parts, write_set
from weighted_ld_tools.errors import tool_error
from weighted_ld_tools.set_folder import read_network

INDEL = "chr9:16001031:CGACGGCAGC:A"
# s2 and s5 have names too long for weighted_ld: @2000 and @5000 in the set.
SNPS = [("s1", 1000), ("@2000", 2000), ("s3", 3000), ("s4", 4000), ("@5000", 5000)]
PAIRS = [("s1", "@2000", "0.5"), ("@2000", "s3", "0.25"), ("s4", "@5000", "0.125")]
NAMES = "@2000\t%s\n@5000\trs123456789012345678901\n" % INDEL


def write_names(folder, text):
    with open(folder + "/chr9_snp_names.txt", "w") as out:
        out.write(text)


class StudyNames(temporary_folder):
    def test_aliases_become_study_names(self):
        write_set(self.folder, snps=SNPS, pairs=PAIRS)
        write_names(self.folder, NAMES)
        network = read_network(self.folder)
        self.assertEqual(network.names, ["s1", INDEL, "s3", "s4", "rs123456789012345678901"])
        self.assertEqual(network.sources[:4], [0, 1, 1, 2])
        self.assertEqual(network.lds[:2], [0.5, 0.5])

    def test_one_snp_in_two_parts(self):
        write_parts(self.folder, dict(snps=SNPS, pairs=PAIRS[:2]), dict(snps=SNPS, pairs=PAIRS[2:]))
        for part in ("part-0001", "part-0002"):
            write_names(self.path(part), NAMES)
        write_set(self.path("whole"), snps=SNPS, pairs=PAIRS)
        write_names(self.path("whole"), NAMES)
        self.assertEqual(read_network(self.folder), read_network(self.path("whole")))

    def test_an_empty_table_and_none(self):
        write_set(self.folder)
        self.assertEqual(read_network(self.folder).names[0], "s1")
        write_names(self.folder, "")
        self.assertEqual(read_network(self.folder).names[0], "s1")

    def test_broken_tables(self):
        cases = [("no table, but an alias", None,
                  r"chr9_snp_names.txt: no such file, and the SNP list names '@2000', an alias: the set is "
                  r"incomplete; run weighted_ld_prepare again$"),
                 ("not an alias", "s1\tx\n", r"chr9_snp_names.txt:1: not an alias: 's1'$"),
                 ("an alias twice", "@2000\ta\n@2000\tb\n", r"chr9_snp_names.txt:2: lists the alias '@2000' twice$"),
                 ("one field", "@2000\n", r"chr9_snp_names.txt:1: expected 2 fields, found 1$")]
        for what, text, message in cases:
            with self.subTest(what):
                write_set(self.folder, snps=SNPS, pairs=PAIRS, genes=GENES)
                if text is not None:
                    write_names(self.folder, text)
                with self.assertRaises(tool_error) as raised:
                    read_network(self.folder)
                self.assertRegex(str(raised.exception), "^" + re.escape(self.folder) + "/" + message)
                self.tearDown()
                self.setUp()
