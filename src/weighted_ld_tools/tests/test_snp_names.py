"""A set whose SNPs weighted_ld's files hold as aliases (@POSITION): the
network shows the study names of the alias table, chr9_snp_names.txt, and
the check of the output against the pairs works on the set's own names. A
table that lacks a row of the set's aliases, or has one the set lacks, is
refused; a study name that starts with '@' is an alias too, and comes back
as it was through the commands."""

import os
import re
import xml.etree.ElementTree as tree

from set_fixtures import GENES, needs, run_command, temporary_folder, write_parts, write_set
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

    def test_a_study_name_that_starts_with_an_at_sign(self):
        write_set(self.folder, snps=SNPS, pairs=PAIRS)
        write_names(self.folder, "@2000\t@5\n@5000\t@5000\n")
        self.assertEqual(read_network(self.folder).names, ["s1", "@5", "s3", "s4", "@5000"])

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
                 ("one field", "@2000\n", r"chr9_snp_names.txt:1: expected 2 fields, found 1$"),
                 ("a row lost", "@2000\t%s\n" % INDEL,
                  r"chr9_snp_names.txt: has no row for the alias '@5000' that chr9_raw_processed.txt names: the set "
                  r"is incomplete; run weighted_ld_prepare again$"),
                 ("empty, but the set has aliases", "",
                  r"chr9_snp_names.txt: has no row for the alias '@2000' that chr9_raw_processed.txt names"),
                 ("a row of another run", NAMES + "@7\tx\n",
                  r"chr9_snp_names.txt: has a row for the alias '@7', which chr9_raw_processed.txt does not name: "
                  r"the table is from another run; run weighted_ld_prepare again$")]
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


class StudyNamesThroughTheCommands(temporary_folder):
    """weighted_ld_prepare and weighted_ld of the build on a study with the
    ID '@5' (aliased, as its SNP list would otherwise hold a name that reads
    as an alias) and a long one; the commands show both IDs as they were,
    and refuse the set, with one line and no file, once a row is lost."""

    def prepare(self):
        with open(self.path("study.bim"), "w") as out:
            out.write("9 rs1 0 100 A G\n9 @5 0 150 A G\n9 %s 0 16001031 A CGACGGCAGC\n9 rs4 0 16001040 A G\n" % INDEL)
        with open(self.path("study.ld"), "w") as out:
            out.write("CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n9 1 rs1 9 1 @5 0.5\n9 1 @5 9 1 %s 0.25\n"
                      "9 1 %s 9 1 rs4 0.125\n" % (INDEL, INDEL))
        with open(self.path("genes.bed"), "w") as out:
            out.write("chr9\t0\t200\tG\n")
        status, _, errors = run_command("weighted_ld_prepare", "--bim", "study.bim", "--ld", "study.ld", "--genes",
                                        "genes.bed", "--chromosome", "9", "--output-dir", "set", folder=self.folder)
        self.assertEqual(status, 0, errors)
        self.assertEqual(run_command("weighted_ld", folder=self.path("set"))[0], 0)

    def test_an_id_that_starts_with_an_at_sign_comes_back(self):
        self.prepare()
        with open(self.path("set", "chr9_snp_names.txt")) as table:
            self.assertEqual(table.read(), "@150\t@5\n@16001031\t%s\n" % INDEL)
        self.assertEqual(run_command("weighted_ld_export", "set", "-o", "set.graphml", folder=self.folder), (0, "", ""))
        ns = {"g": "http://graphml.graphdrawing.org/xmlns"}
        graph = tree.parse(self.path("set.graphml")).getroot().find("g:graph", ns)
        self.assertEqual([node.get("id") for node in graph.findall("g:node", ns)], ["rs1", "@5", INDEL, "rs4"])
        self.assertEqual([(edge.get("source"), edge.get("target")) for edge in graph.findall("g:edge", ns)][::2],
                         [("rs1", "@5"), ("@5", INDEL), (INDEL, "rs4")])

    @needs("matplotlib")
    def test_a_lost_row_is_one_line_and_no_file(self):
        self.prepare()
        with open(self.path("set", "chr9_snp_names.txt"), "w") as table:
            table.write("@16001031\t%s\n" % INDEL)
        os.utime(self.path("set", "chr9_snp_names.txt"), (0, 0))
        before = sorted(os.listdir(self.folder))
        for command, output in (("weighted_ld_plot", "set.png"), ("weighted_ld_export", "set.graphml")):
            with self.subTest(command):
                self.assertEqual(run_command(command, "set", "-o", output, folder=self.folder),
                                 (1, "", "%s: set/chr9_snp_names.txt: has no row for the alias '@150' that "
                                  "chr9_raw_processed.txt names: the set is incomplete; run weighted_ld_prepare "
                                  "again\n" % command))
                self.assertEqual(sorted(os.listdir(self.folder)), before)
