"""The workflow's reading of a study and its checks, on small files:

    python3 -m unittest discover -s workflow/tests -p 'test_*.py'
"""
import gzip
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import regions  # noqa: E402
import settings  # noqa: E402
import study_files  # noqa: E402


def config_defaults():
    """config.yaml's keys and default values, as text: each a line 'key:
    value' (read here without PyYAML, which this Python may not have)."""
    defaults = {}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "config.yaml")) as lines:
        for line in lines:
            key, colon, value = line.partition(":")
            if colon and line[0].isalpha():
                defaults[key] = {"": None, "[]": []}.get(value.strip(), value.strip())
    return defaults


DEFAULTS = config_defaults()

GTF = ("#!genome-build GRCh38\n"
       "chr9\tHAVANA\tgene\t100\t200\t.\t+\t.\tgene_id \"A\";\n"
       "chr22\tHAVANA\ttranscript\t100\t200\t.\t+\t.\tgene_id \"B\";\n"
       "chrX\tHAVANA\tgene\t100\t200\t.\t+\t.\tgene_id \"C\";\n")
# Genes for the regions: Abc on chr9 and abc on chr22, a gene found by
# its ID, two of one name on chr9, one on chrX.
REGION_GTF = "".join(
    f"{chromosome}\tHAVANA\tgene\t{start}\t{start + 100}\t.\t+\t.\tgene_id \"{gene_id}\"; gene_name \"{name}\";\n"
    for chromosome, start, gene_id, name in [("chr9", 100, "ENSG1", "Abc"), ("chr22", 100, "ENSG2", "abc"),
                                             ("chr9", 200, "ENSG3", "CDKN2A"), ("chr9", 300, "ENSG4", "dup"),
                                             ("chr9", 500, "ENSG5", "dup"), ("chrX", 1, "ENSG6", "XG")])
BIM = "9\trs1\t0\t150\tA\tG\n9\trs2\t0\t160\tA\tG\n22\trs3\t0\t150\tA\tG\n25\trs4\t0\t10\tA\tG\n23\trs5\t0\t10\tA\tG\n"


class ChromosomeNames(unittest.TestCase):
    def test_codes(self):
        for name, code in [("9", "9"), ("chr9", "9"), ("CHR9", "9"), ("chrX", "X"), ("23", "X"), ("24", "Y"),
                           ("25", "XY"), ("26", "MT"), ("chrM", "MT"), ("chr", "CHR"), ("x", "X")]:
            self.assertEqual(study_files.chromosome_code(name), code, name)

    def test_xy_takes_the_genes_of_x(self):
        self.assertTrue(study_files.has_genes("XY", {"X"}))
        self.assertFalse(study_files.has_genes("Y", {"X"}))


class StudyFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        # The programs the checks look for, on a PATH of their own.
        os.mkdir(os.path.join(self.folder, "bin"))
        for program in ("weighted_ld", "weighted_ld_prepare", "weighted_ld_join", "weighted_ld_plot", "weighted_ld_export",
                        "zstd"):
            self.program(program, "#!/bin/sh\n")
        path = os.environ["PATH"]
        self.addCleanup(os.environ.__setitem__, "PATH", path)
        os.environ["PATH"] = os.path.join(self.folder, "bin") + os.pathsep + path

    def program(self, name, text):
        path = os.path.join(self.folder, "bin", name)
        with open(path, "w") as out:
            out.write(text)
        os.chmod(path, 0o755)

    def write(self, name, text, opener=open):
        path = os.path.join(self.folder, name)
        with opener(path, "wt") as out:
            out.write(text)
        return path

    def test_bim_chromosomes_in_order_once(self):
        self.assertEqual(study_files.read_bim_chromosomes(self.write("s.bim", BIM)), ["9", "22", "25", "23"])
        # Blanks before the first field, and names that start alike.
        lines = [" 9 rs1 0 1 A G\n", "99 rs2 0 1 A G\n", "9\trs3\n", "99\trs4\n", "9 rs5\n", "\n", "1\n"]
        self.assertEqual(study_files.bim_chromosomes(lines), ["9", "99", "1"])

    def test_gene_chromosomes_of_every_form(self):
        bed = "track name=x\nchr1\t0\t10\tG1\n2 5 9 G2\n"
        cases = [
            ("genes.gtf", GTF, open, {"9", "X"}),  # the transcript on chr22 is no gene
            ("genes.gtf.gz", GTF, gzip.open, {"9", "X"}),
            ("genes.bed", bed, open, {"1", "2"}),
            ("from_a_pipe", GTF, open, {"9", "X"}),  # no extension: a GTF by its fields
            ("from_a_pipe_bed", bed, open, {"1", "2"}),
        ]
        for name, text, opener, codes in cases:
            self.assertEqual(study_files.read_annotation(self.write(name, text, opener)).codes, codes, name)

    @unittest.skipUnless(shutil.which("zstd", path="/usr/bin:/bin"), "zstd is not installed")
    def test_zstd_annotation(self):
        os.environ["PATH"] = "/usr/bin:/bin"
        path = self.write("genes.gtf", GTF)
        subprocess.run(["zstd", "-q", "--rm", path], check=True)
        self.assertEqual(study_files.read_annotation(path + ".zst").codes, {"9", "X"})

    def check(self, **values):
        """The problems read_settings() finds with these values over valid ones."""
        config = dict(DEFAULTS, plink=os.path.join(self.folder, "s"), genes=self.write("genes.gtf", GTF),
                      plink_command=sys.executable)
        for ending in (".bed", ".fam"):
            self.write("s" + ending, "")
        self.write("s.bim", BIM)
        config.update(values)
        return settings.read_settings(config, set(config) - {"extra"})

    def test_default_chromosomes_are_those_with_genes(self):
        found = self.check()
        # 25 (XY) takes the genes of X; chromosome 22 has none.
        self.assertEqual((found.chromosomes, found.problems), (["9", "25", "23"], []))

    def test_configured_chromosomes(self):
        self.assertEqual(self.check(chromosomes="chr9, X, 23").chromosomes, ["9", "X"])
        self.assertEqual(self.check(chromosomes=[9]).chromosomes, ["9"])

    def test_each_problem_is_one_line(self):
        folder = self.folder
        cases = [
            ({"chromosomes": [9, 21, "chrY"]}, f"{folder}/s.bim: no chromosome '21', 'Y'; it has chromosomes"
                                                " '9', '22', '25', '23'"),
            ({"chromosomes": [22]}, f"{folder}/genes.gtf: no gene on chromosome '22'; it has genes on '9', 'X'"),
            ({"chromosomes": ["9/x"]}, "config: 'chromosomes': not a chromosome name: '9/x'"),
            ({"genes": f"{folder}/none.gtf"}, f"{folder}/none.gtf: no such file; 'genes' names the gene"
                                              " annotation, a GTF or a BED file"),
            ({"plink": f"{folder}/t"}, f"{folder}/t.bed: no such file; 'plink' names the prefix of the PLINK"
                                       " fileset's .bed, .bim and .fam"),
            ({"ld_window_r2": 2}, "config: 'ld_window_r2' must be a number from 0 to 1, not '2'"),
            ({"ld_window": "many"}, "config: 'ld_window' must be a whole number of at least 1, not 'many'"),
            ({"plink_mem_mb": 300}, "config: 'plink_mem_mb' must be a whole number of at least 320, not '300'"),
            ({"convert_mem_mb": 255}, "config: 'convert_mem_mb' must be a whole number of at least 256, not '255'"),
            ({"compress": "bz2"}, "config: 'compress' must be none, gz or zst, not 'bz2'"),
            ({"plink_command": f"{folder}/plink"}, f"config: plink_command '{folder}/plink' is not an executable"
                                                   " file; install PLINK 1.9 (Debian: apt-get install plink1.9)"
                                                   " or give plink_command its full path"),
            ({"extra": 1}, "config: unknown key 'extra'; the keys are " + ", ".join(sorted(
                ["plink", "genes", "chromosomes", "outdir", "ld_window_kb", "ld_window", "ld_window_r2",
                 "plink_command", "compress", "plink_threads", "plink_mem_mb", "convert_threads",
                 "convert_mem_mb", "regions", "pictures", "region_threads", "region_mem_mb",
                 "overview_mem_mb"]))),
            ({"pictures": "yes"}, "config: 'pictures' must be true or false, not 'yes'"),
            ({"region_mem_mb": 100}, "config: 'region_mem_mb' must be a whole number of at least 256, not '100'"),
        ]
        for values, line in cases:
            self.assertEqual(self.check(**values).problems, [line], values)

    def test_programs_not_on_path(self):
        os.environ["PATH"] = self.folder
        self.assertEqual(self.check(pictures=False).problems[0], "weighted_ld, weighted_ld_prepare, weighted_ld_join: not"
                         " found on PATH; install the weighted-ld package, or put the folder that holds the programs on"
                         " PATH")
        # The Python commands only for what needs them.
        os.environ["PATH"] = os.path.join(self.folder, "bin")
        missing = "not found on PATH; install the weighted-ld package, or put the folder that holds the programs on PATH"
        for program, values, line in [
            ("weighted_ld_plot", {}, f"weighted_ld_plot: {missing}; or give --config pictures=false to draw no picture"),
            ("weighted_ld_plot", {"pictures": False}, None),
            ("weighted_ld_export", {"regions": ["A"]}, f"weighted_ld_export: {missing}"),
            ("weighted_ld_export", {}, None),
        ]:
            os.rename(os.path.join(self.folder, "bin", program), os.path.join(self.folder, program))
            self.assertEqual(self.check(**values).problems, [line] if line else [], (program, values))
            os.rename(os.path.join(self.folder, program), os.path.join(self.folder, "bin", program))

    def test_matplotlib_for_the_python_of_weighted_ld_plot(self):
        # A "python3" that finds no package stands for a Python without it.
        python = os.path.join(self.folder, "python3")
        with open(python, "w") as fake:
            fake.write("#!/bin/sh\nexit 1\n")
        os.chmod(python, 0o755)
        self.program("weighted_ld_plot", f"#!{python} -S\n")
        self.assertEqual(self.check().problems, [f"weighted_ld_plot: matplotlib is not installed for {python}"
                                                 " -S; install it (Debian: apt-get install python3-matplotlib), or"
                                                 " give --config pictures=false to draw no picture"])
        self.assertEqual(self.check(pictures=False).problems, [])
        # A Python that has it, also as the launcher starts it (-S, then
        # site); a launcher that is no Python script is not probed.
        if importlib.util.find_spec("matplotlib"):
            for flags in ("", " -S"):
                self.program("weighted_ld_plot", f"#!{sys.executable}{flags}\n")
                self.assertEqual(self.check().problems, [], flags)
        self.program("weighted_ld_plot", "#!/bin/sh\n")
        self.assertEqual(self.check().problems, [])
        self.program("weighted_ld_plot", "#!/usr/bin/env python3 -S\n")
        self.assertEqual(study_files.script_interpreter(os.path.join(self.folder, "bin", "weighted_ld_plot")),
                         ["/usr/bin/env", "python3", "-S"])

    def test_regions_find_their_chromosomes(self):
        genes = self.write("regions.gtf", REGION_GTF)
        for values, chromosomes in [
            ({"regions": ["CDKN2A", "ensg3", "chrX:1-100", "9:1kb-2kb"]}, ["9", "9", "23", "9"]),
            # Named as the run names the chromosome, else as the .bim does.
            ({"regions": ["chrX:1-100", "X:1-100"], "chromosomes": ["X"]}, ["X", "X"]),
            ({"regions": ["abc"]}, ["22"]),  # the one match as written
            ({"regions": "Abc 9:1-2"}, ["9", "9"]),
        ]:
            found = self.check(genes=genes, **values)
            self.assertEqual(found.problems, [], values)
            self.assertEqual([region.chromosome for region in found.regions], chromosomes, values)

    def test_each_region_problem_is_one_line(self):
        folder, genes = self.folder, self.write("regions.gtf", REGION_GTF)
        start = f"{folder}/regions.gtf: the region"
        cases = [
            ("NOPE", f"{start} 'NOPE': no gene has that name or ID; give a gene of the annotation, or a range"
                     " C:START-END"),
            ("ABC", f"{start} 'ABC': genes of that name lie on chromosomes 'chr9', 'chr22'; give one's ID, or its"
                    " range C:START-END"),
            ("dup", f"{start} 'dup': 2 genes of chromosome 'chr9' match: 'ENSG4' (300-400), 'ENSG5' (500-600);"
                    " give one's ID, or its range C:START-END"),
            ("21:1-100", f"{folder}/s.bim: no chromosome '21' for the region '21:1-100'; it has chromosomes '9',"
                         " '22', '25', '23'"),
            ("chr25:1-100", None),  # XY takes the genes of X
            ("9:2Mb-1Mb", "config: 'regions': '9:2Mb-1Mb': the start is after the end"),
            ("9:1-2/3", "config: 'regions': '9:1-2/3' is not a range C:START-END (START and END written as"
                        " 19900000, 19,900,000 or 19.9Mb)"),
            ("1.5Mb-2Mb", "config: 'regions': the range '1.5Mb-2Mb' names no chromosome; write it C:START-END,"
                          " as 22:19.9Mb-20.1Mb"),
            ("../x", "config: 'regions': '../x' cannot name a file: a region's name holds letters, digits and"
                     " _ . , - (':' written as '_'); give the gene's ID, or its range C:START-END"),
            ("a:b:1-2", "config: 'regions': 'a:b:1-2' is not a range C:START-END (START and END written as"
                        " 19900000, 19,900,000 or 19.9Mb)"),
        ]
        for text, line in cases:
            self.assertEqual(self.check(genes=genes, regions=[text]).problems, [line] if line else [], text)
        without_genes = self.check(regions=["22:1-100"]).problems
        self.assertEqual(without_genes, [f"{folder}/genes.gtf: no gene on chromosome '22' of the region '22:1-100';"
                                         " it has genes on '9', 'X'"])


class Regions(unittest.TestCase):
    def test_ranges_read_as_weighted_ld_prepare_reads_them(self):
        for text, bounds in [
            ("22:19900000-20000000", (19900000, 20000000)),
            ("chr22:19,900,000-20,000,000", (19900000, 20000000)),
            ("22:19.9Mb-20.1Mb", (19900000, 20100000)),
            ("22:19.9-20.1MB", (19900000, 20100000)),  # the end's unit holds for the start
            ("22:500kb-1,000.5kb", (500000, 1000500)),
            ("22:1bp-2147483647", (1, 2147483647)),
            ("22:1,2345-20000", (12345, 20000)),  # without a point or a unit, commas are not checked
            # Shapes of no range: a gene's name.
            ("GENE5", None), ("HLA-A", None), ("22:1,5Mb-2Mb", None), ("22:1-2Gb", None), ("22:1.-2", None),
            ("22:-5", None), ("22:1--2", None),
        ]:
            self.assertEqual(regions.range_bounds(text), bounds, text)
        for text, why in [
            ("22:2Mb-1Mb", "the start is after the end"),
            ("22:0-5", "positions run from 1 to 2147483647"),
            ("22:1-2147483648", "positions run from 1 to 2147483647"),
            ("22:1-1234567890123", "positions run from 1 to 2147483647"),
            ("22:1.0005kb-2kb", "that is not a whole number of base pairs"),
            ("22:1.5-2", "that is not a whole number of base pairs"),
        ]:
            with self.assertRaises(ValueError, msg=text) as caught:
                regions.range_bounds(text)
            self.assertEqual(str(caught.exception), why, text)

    def test_names_of_the_result_files(self):
        found, problems = regions.configured_regions(
            ["CDKN2A", "chr22:19,900,000-20,000,000", "9:1-2", "CDKN2A", "AC012345.1"],
            settings.CHROMOSOME_NAME, settings.printable)
        self.assertEqual(problems, [])
        self.assertEqual([(r.name, r.range_chromosome) for r in found],
                         [("CDKN2A", None), ("chr22_19,900,000-20,000,000", "chr22"), ("9_1-2", "9"),
                          ("AC012345.1", None)])

    def test_texts_that_cannot_be_regions(self):
        unsafe = "cannot name a file: a region's name holds letters, digits and _ . , - (':' written as '_');" \
                 " give the gene's ID, or its range C:START-END"
        for value, line in [
            (["a/b"], f"config: 'regions': 'a/b' {unsafe}"),
            ([".hidden"], f"config: 'regions': '.hidden' {unsafe}"),
            (["-x"], f"config: 'regions': '-x' {unsafe}"),
            (["a b"], f"config: 'regions': 'a b' {unsafe}"),
            (["x" * 101], f"config: 'regions': '{'x' * 60}'... {unsafe}"),
            (["9:1-2", "9_1-2"], "config: 'regions': '9:1-2' and '9_1-2' would both be written as regions/9_1-2.*"),
            (["9/x:1-2"], "config: 'regions': '9/x:1-2': not a chromosome name: '9/x'"),
            ([{"chr22": "1-2"}], "config: 'regions' must be a list of gene names and ranges C:START-END, not"
                                 " '[{'chr22': '1-2'}]'"),
            (True, "config: 'regions' must be a list of gene names and ranges C:START-END, not 'True'"),
        ]:
            self.assertEqual(regions.configured_regions(value, settings.CHROMOSOME_NAME, settings.printable)[1],
                             [line], value)


class GeneLookup(unittest.TestCase):
    def test_genes_found_as_weighted_ld_prepare_finds_them(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        gtf, bed = os.path.join(folder, "genes.gtf"), os.path.join(folder, "genes.bed")
        with open(gtf, "w") as out:
            out.write(REGION_GTF + 'chr9\tX\tgene\t7\t8\t.\t+\t.\tgene_id "E9"; gene_name "q\\"uote";\n')
        with open(bed, "w") as out:
            out.write("track x\nchr1 9 20 Bed1\nchr2\t0\t5\n")
        names = ["Abc", "ABC", "abc", "ensg3", "DUP", "q\\\"uote", "CDKN2A"]
        annotation = study_files.read_annotation(gtf, names)
        found = {name: [(g.chromosome, g.id, g.start) for g in annotation.genes_named(name)] for name in names}
        self.assertEqual(found, {
            "Abc": [("chr9", "ENSG1", 100)],  # as written, before any letter case
            "ABC": [("chr9", "ENSG1", 100), ("chr22", "ENSG2", 100)],
            "abc": [("chr22", "ENSG2", 100)],
            "ensg3": [("chr9", "ENSG3", 200)],  # by its ID
            "DUP": [("chr9", "ENSG4", 300), ("chr9", "ENSG5", 500)],
            "q\\\"uote": [("chr9", "E9", 7)],  # an escaped quote kept as written
            "CDKN2A": [("chr9", "ENSG3", 200)],
        })
        self.assertEqual(annotation.codes, {"9", "22", "X"})
        annotation = study_files.read_annotation(bed, ["bed1", "."])
        self.assertEqual([(g.chromosome, g.id, g.start, g.end) for g in annotation.genes_named("bed1")],
                         [("chr1", "Bed1", 10, 20)])
        self.assertEqual(len(annotation.genes_named(".")), 1)  # a BED line without a name

    def test_gtf_attributes(self):
        for attributes, value in [
            ('gene_id "A"; gene_name "B";', "B"),
            ('gene_name  "B" ;gene_id "A"', "B"),
            ("gene_name B ; x 1", "B"),
            ('gene_names "C"; gene_name "B";', "B"),
            ('gene_name "a\\"b"; x', 'a\\"b'),
            ('gene_name "open', "open"),
            ("gene_id A", ""),
        ]:
            self.assertEqual(study_files.gtf_attribute(attributes, "gene_name"), value, attributes)

    def test_names_in_messages_are_quoted_and_capped(self):
        self.assertEqual(settings.name_list(["a\x1b[2J", "b "]), "'a\\x1b[2J', 'b '")
        self.assertEqual(settings.name_list([str(n) for n in range(10)]),
                         "'0', '1', '2', '3', '4', '5', '6', '7' and 2 more")


if __name__ == "__main__":
    unittest.main()
