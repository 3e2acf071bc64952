"""Reading a set folder: the network, the recovered LD values, --split parts,
and the one-line errors for a folder whose output is not its inputs'."""

import os
import random
import re
import unittest

from set_fixtures import GENES, PAIRS, SNPS, TOOLS, temporary_folder, weighted_output, write_parts, write_set
from weighted_ld_tools.errors import tool_error
from weighted_ld_tools.records import records
from weighted_ld_tools import set_folder
from weighted_ld_tools.set_folder import gene, gene_finder, read_network


class ReadNetwork(temporary_folder):
    def test_nodes_edges_and_recovered_values(self):
        write_set(self.folder)
        network = read_network(self.folder)
        self.assertEqual(network.names, ["s1", "s2", "s3", "s4", "s5", "s6"])
        self.assertEqual(network.positions, [1000, 2000, 3000, 4000, 5000, 6000])
        # GENEB has no name: its id stands for it; GENEC covers nothing.
        self.assertEqual(network.snp_genes, [[], ["GENEA"], ["GENEA", "ENSG2"], [], [], []])
        self.assertEqual(network.pair_count(), 5)
        self.assertEqual(network.degrees(), [2, 2, 2, 1, 2, 1])
        edges = list(zip(network.sources, network.targets, network.values, network.lds))
        # s1 -> s2 (in a gene): the value itself; s2 -> s1: the value + 0.4,
        # recovered to exactly 0.024, with no trace of the 0.4.
        self.assertEqual(edges[0], (0, 1, 0.024, 0.024))
        self.assertEqual(edges[1], (1, 0, 0.424, 0.024))
        # 0.87162151 is read in single precision as 0.8716215..., so it is
        # written 1.271621 and recovered as 0.871621, not 0.871622.
        self.assertEqual(edges[8][2:], (1.271621, 0.871621))

    def test_recovered_value_table(self):
        # (LD value, the second SNP's weight) -> (written value, recovered).
        cases = [("0.5", "s4", 0.9, 0.5), ("0.5", "s2", 0.5, 0.5), ("-0.3", "s4", 0.1, -0.3),
                 ("-0.5", "s4", -0.1, -0.5), ("1", "s4", 1.4, 1.0), ("0", "s2", 0.0, 0.0),
                 ("1e-7", "s4", 0.4, 0.0), ("0.0000006", "s4", 0.400001, 0.000001)]
        for value, target, written, recovered in cases:
            with self.subTest(value=value, target=target):
                write_set(self.folder, pairs=[("s1", target, value)])
                network = read_network(self.folder)
                self.assertEqual((network.values[0], network.lds[0]), (written, recovered))

    def test_a_position_of_many_leading_zeros(self):
        write_set(self.folder)
        with open(self.path("chr9_raw_processed.txt"), "w") as out:
            out.write("".join("%s +%s%d A/G\n" % (name, "0" * 5000, position) for name, position in SNPS))
        self.assertEqual(read_network(self.folder).positions, [p for _, p in SNPS])

    def test_first_of_two_snps_of_one_name(self):
        snps = SNPS + [("s1", 9999)]
        write_set(self.folder, snps=snps)
        self.assertEqual(read_network(self.folder).positions[0], 1000)

    def test_split_parts_are_one_network(self):
        write_parts(self.folder, dict(pairs=PAIRS[:3]), dict(pairs=PAIRS[3:]))
        write_set(self.path("whole"))
        parts, whole = read_network(self.folder), read_network(self.path("whole"))
        self.assertEqual(parts, whole)

    def test_parts_that_disagree(self):
        cases = [("position", dict(snps=[("s1", 1001)] + SNPS[1:]),
                  r"part-0002/chr9_raw_processed.txt: SNP 's1' at 1001, but at 1000 in an earlier part$"),
                 ("genes", dict(genes=GENES[:2]),
                  r"part-0002/chr9_gene_processed.txt: differs from .*part-0001/chr9_gene_processed.txt")]
        for what, change, message in cases:
            with self.subTest(what):
                write_parts(self.folder, {}, change)
                with self.assertRaisesRegex(tool_error, message):
                    read_network(self.folder)


class WrongFolder(temporary_folder):
    """Each case: the set's files as write_set makes them, one changed, and
    the error line's text after the folder's path."""

    RERUN = "; the output is not weighted_ld's for these inputs; run weighted_ld again$"
    CASES = [
        ("no output", {"chr9_LD_processed.txt": None},
         r"chr9_LD_processed.txt: no such file: run weighted_ld in \S+ first$"),
        ("SNP not in the SNP list", {"chr9_LD_processed.txt": "s1 s2 0.024000\ns2 s9 0.424000\n"},
         r"chr9_LD_processed.txt:2: SNP 's9' is not in the SNP list" + RERUN),
        ("another value", {"chr9_LD_processed.txt": "s1 s2 0.025000\ns2 s1 0.424000\n"},
         r"chr9_LD_processed.txt:1: 's1 s2 0.025000' is not weighted_ld's line for the pair at "
         r"\S+chr9_LD_unweighted.txt:1" + RERUN),
        ("the lines of a pair swapped", {"chr9_LD_processed.txt": "s2 s1 0.424000\ns1 s2 0.024000\n"},
         r"chr9_LD_processed.txt:1: 's2 s1 0.424000' is not weighted_ld's line" ),
        ("another weight", {"chr9_LD_processed.txt": "s1 s2 0.424000\ns2 s1 0.424000\n"},
         r"chr9_LD_processed.txt:1: 's1 s2 0.424000' is not weighted_ld's line"),
        ("output cut short", {"chr9_LD_processed.txt": "s1 s2 0.024000\n"},
         r"chr9_LD_processed.txt: ends before the pair at \S+chr9_LD_unweighted.txt:1" + RERUN),
        ("output emptied by a failed run", {"chr9_LD_processed.txt": ""},
         r"chr9_LD_processed.txt: is empty, but \S+ holds pairs: weighted_ld empties its output when it fails; "
         r"run weighted_ld again$"),
        ("a line too many", {"chr9_LD_processed.txt": "s1 s2 0.024000\ns2 s1 0.424000\ns1 s2 0.024000\n"},
         r"chr9_LD_processed.txt:3: a line beyond the pairs of \S+" + RERUN),
        ("not six decimals", {"chr9_LD_processed.txt": "s1 s2 0.024\ns2 s1 0.424000\n"},
         r"chr9_LD_processed.txt:1: value is not weighted_ld's six-decimal number: '0.024'" + RERUN),
        ("four fields", {"chr9_LD_processed.txt": "s1 s2 0.024000 x\n"},
         r"chr9_LD_processed.txt:1: expected 3 fields, found 4$"),
        ("LD value not a number", {"chr9_LD_unweighted.txt": "s1 s2 nan\n"},
         r"chr9_LD_unweighted.txt:1: LD value is not a decimal number: 'nan'$"),
        ("bad position", {"chr9_raw_processed.txt": "s1 1000 A/G\ns2 2e3 A/G\n"},
         r"chr9_raw_processed.txt:2: position is not a signed 32-bit integer: '2e3'$"),
        ("position beyond 32 bits", {"chr9_raw_processed.txt": "s1 2147483648 A/G\n"},
         r"chr9_raw_processed.txt:1: position is not a signed 32-bit integer: '2147483648'$"),
        # More digits than Python reads as an integer (4,300).
        ("position of 5,000 digits", {"chr9_raw_processed.txt": "s1 1%s A/G\n" % ("0" * 4999)},
         r"chr9_raw_processed.txt:1: position is not a signed 32-bit integer: '10{39}'\.\.\.$"),
        # Beyond a double (309 digits), and beyond 4,300 digits.
        ("value of 309 digits", {"chr9_LD_processed.txt": "s1 s2 1%s.000000\n" % ("0" * 308)},
         r"chr9_LD_processed.txt:1: value is not weighted_ld's six-decimal number: '10{39}'\.\.\." + RERUN),
        ("value of 5,000 digits", {"chr9_LD_processed.txt": "s1 s2 1%s.000000\n" % ("0" * 4999)},
         r"chr9_LD_processed.txt:1: value is not weighted_ld's six-decimal number: '10{39}'\.\.\." + RERUN),
        ("gene line of four fields", {"chr9_gene_processed.txt": "\n\nG1 x y 100\n"},
         r"chr9_gene_processed.txt:3: expected 5 fields, found 4$"),
        ("not UTF-8", {"chr9_gene_processed.txt": "G1 x y 1 2\nG\udcff x y 1 2\n"},
         r"chr9_gene_processed.txt:2: not UTF-8 text \(byte 0xff\)$"),
    ]

    def test_cases(self):
        for what, files, message in self.CASES:
            with self.subTest(what):
                write_set(self.folder, pairs=PAIRS[:1])
                for name, text in files.items():
                    if text is None:
                        os.remove(self.path(name))
                    else:
                        with open(self.path(name), "w", errors="surrogateescape") as out:
                            out.write(text)
                with self.assertRaises(tool_error) as raised:
                    read_network(self.folder)
                self.assertRegex(str(raised.exception), "^" + re.escape(self.folder) + "/" + message)

    def test_folders_that_are_not_sets(self):
        os.mkdir(self.path("empty"))
        for folder, message in ((self.path("missing"), "no such folder"),
                                (self.path("empty"), "holds neither chr9_raw_processed.txt nor --split parts")):
            with self.subTest(folder), self.assertRaisesRegex(tool_error, "^%s: %s" % (re.escape(folder), message)):
                read_network(folder)


class FileNames(unittest.TestCase):
    def test_the_names_are_those_the_programs_write(self):
        """The set's file names, mirrored from the C++ programs' header."""
        with open(os.path.join(TOOLS, "..", "common", "weighted_ld_files.h")) as header:
            names = dict(re.findall(r'constexpr const char\* (\w+) = "([^"]*)";', header.read()))
        self.assertEqual(names, {"snp_list_file_name": set_folder.SNP_LIST, "ld_pair_file_name": set_folder.LD_PAIRS,
                                 "gene_list_file_name": set_folder.GENE_LIST,
                                 "weighted_ld_file_name": set_folder.OUTPUT,
                                 "snp_names_file_name": set_folder.SNP_NAMES,
                                 "part_count_file_name": set_folder.PART_COUNT})


class Records(unittest.TestCase):
    def test_line_ends_separators_and_blank_lines(self):
        text = ["\ufeffa\tb  c\r\n", "   \n", "\n", "d e\t f\n", " g h i"]
        self.assertEqual(list(records("f", 3, text)), [(1, ["a", "b", "c"]), (4, ["d", "e", "f"]),
                                                       (5, ["g", "h", "i"])])


class GeneFinder(unittest.TestCase):
    def test_against_a_scan_of_every_gene(self):
        rng = random.Random(3)
        genes = [gene("G%d" % i, start, start + rng.randint(-50, 3000))
                 for i, start in enumerate(rng.randint(0, 20000) for _ in range(300))]
        finder = gene_finder(genes)
        for position in range(-100, 24000, 7):
            want = sorted(g.label for g in genes if g.start <= position <= g.end)
            self.assertEqual(sorted(finder.labels(position)), want, position)

    def test_labels_in_the_gene_list_order(self):
        finder = gene_finder([gene("outer", 100, 900), gene("inner", 200, 300), gene("early", 50, 250)])
        self.assertEqual(finder.labels(250), ["outer", "inner", "early"])


class Fixture(unittest.TestCase):
    def test_output_as_weighted_ld_writes_the_readme_example(self):
        snps = [("rs987013912", 1), ("rs84271189", 2)]
        self.assertEqual(weighted_output(snps, [], [("rs987013912", "rs84271189", "0.024")]),
                         "rs987013912 rs84271189 0.424000\nrs84271189 rs987013912 0.424000\n")


if __name__ == "__main__":
    unittest.main()
