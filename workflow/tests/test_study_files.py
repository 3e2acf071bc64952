"""The workflow's reading of a study and its checks, on small files:

    WEIGHTED_LD_PREPARE=build/weighted_ld_prepare python3 -m unittest discover -s workflow/tests -p 'test_*.py'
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
# its ID, two of one name on chr9, one on chrX, and FAR, where no SNP lies.
REGION_GTF = "".join(
    f"{chromosome}\tHAVANA\tgene\t{start}\t{start + 100}\t.\t+\t.\tgene_id \"{gene_id}\"; gene_name \"{name}\";\n"
    for chromosome, start, gene_id, name in [("chr9", 100, "ENSG1", "Abc"), ("chr22", 100, "ENSG2", "abc"),
                                             ("chr9", 200, "ENSG3", "CDKN2A"), ("chr9", 300, "ENSG4", "dup"),
                                             ("chr9", 500, "ENSG5", "dup"), ("chrX", 1, "ENSG6", "XG"),
                                             ("chr9", 9000, "ENSG7", "FAR")])
BIM = "9\trs1\t0\t150\tA\tG\n9\trs2\t0\t250\tA\tG\n22\trs3\t0\t150\tA\tG\n25\trs4\t0\t10\tA\tG\n23\trs5\t0\t10\tA\tG\n"


def built_prepare():
    """The weighted_ld_prepare the checks run: the build's (WEIGHTED_LD_PREPARE),
    else the one on PATH; None without one."""
    return os.environ.get("WEIGHTED_LD_PREPARE") or shutil.which("weighted_ld_prepare")


@unittest.skipUnless(built_prepare(), "weighted_ld_prepare is not built")
class StudyFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        # The programs the checks look for, on a PATH of their own; the
        # study's files are read by the real weighted_ld_prepare.
        os.mkdir(os.path.join(self.folder, "bin"))
        for program in ("weighted_ld", "weighted_ld_join", "weighted_ld_plot", "weighted_ld_export", "zstd"):
            self.program(program, "#!/bin/sh\n")
        os.symlink(os.path.abspath(built_prepare()), os.path.join(self.folder, "bin", "weighted_ld_prepare"))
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

    def test_facts_of_the_check(self):
        study = study_files.check_study(self.write("genes.gtf.gz", REGION_GTF, gzip.open), self.write("s.bim", BIM),
                                        ["chr9", "23"], ["CDKN2A", "22:1-200"])
        self.assertEqual(study.gene_chromosomes, [("chr9", "9"), ("chr22", "22"), ("chrX", "X")])
        self.assertEqual(study.bim, [study_files.chromosome("9", "9", 2, 150, 250, 5),
                                     study_files.chromosome("22", "22", 1, 150, 150, 1),
                                     study_files.chromosome("25", "XY", 1, 10, 10, 1),
                                     study_files.chromosome("23", "X", 1, 10, 10, 1)])
        self.assertEqual(study.codes, {"chr9": "9", "23": "X"})
        self.assertEqual(study.regions, [study_files.placed_region("chr9", "9", 200, 300, 1),
                                         study_files.placed_region("22", "22", 1, 200, 1)])
        with self.assertRaises(study_files.check_failed) as caught:
            study_files.check_study(self.write("s.bim", BIM), self.write("s.bim", BIM))
        self.assertTrue(str(caught.exception).startswith(f"{self.folder}/s.bim:1: the annotation's name does not"),
                        caught.exception)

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
        cut = gzip.compress(GTF.encode() * 100)
        with open(os.path.join(folder, "cut.gtf.gz"), "wb") as out:
            out.write(cut[:len(cut) // 2])
        cases = [
            ({"chromosomes": [9, 21, "chrY"]}, f"{folder}/s.bim: no chromosome '21', 'Y'; it has chromosomes"
                                                " '9', '22', '25', '23'"),
            ({"chromosomes": [22]}, f"{folder}/genes.gtf: no gene on chromosome '22'; it has genes on '9', 'X'"),
            ({"chromosomes": ["9/x"]}, "config: 'chromosomes': not a chromosome name: '9/x'"),
            ({"genes": f"{folder}/none.gtf"}, f"{folder}/none.gtf: no such file; 'genes' names the gene"
                                              " annotation, a GTF or a BED file"),
            ({"genes": f"{folder}/cut.gtf.gz"}, f"{folder}/cut.gtf.gz: broken gzip data: unexpected end of file"),
            ({"genes": f"{folder}/s.bim"}, f"{folder}/s.bim:1: the annotation's name does not end in .gtf or .bed,"
                                           " and its first record is neither a GTF record (9 tab-separated fields,"
                                           " start and end the 4th and 5th) nor a BED record (chromosome, start,"
                                           " end, ...)"),
            ({"plink": f"{folder}/t"}, f"{folder}/t.bed: no such file; 'plink' names the prefix of the PLINK"
                                       " fileset's .bed, .bim and .fam"),
            ({"ld_window_r2": 2}, "config: 'ld_window_r2' must be a number from 0 to 1, not '2'"),
            ({"ld_window": "many"}, "config: 'ld_window' must be a whole number from 1 to 2147483646, not 'many'"),
            ({"ld_window": 10**20}, "config: 'ld_window' must be a whole number from 1 to 2147483646, not"
                                    " '100000000000000000000'"),
            ({"ld_window_kb": 1e20}, "config: 'ld_window_kb' must be a number from 0 to 2147483.647, not '1e+20'"),
            ({"plink_mem_mb": 300}, "config: 'plink_mem_mb' must be a whole number from 320 to 2147483647, not"
                                    " '300'"),
            ({"plink_mem_mb": 10**20}, "config: 'plink_mem_mb' must be a whole number from 320 to 2147483647, not"
                                       " '100000000000000000000'"),
            ({"convert_mem_mb": 255}, "config: 'convert_mem_mb' must be a whole number from 256 to 2147483647,"
                                      " not '255'"),
            ({"compress": "bz2"}, "config: 'compress' must be none, gz or zst, not 'bz2'"),
            ({"plink_command": f"{folder}/plink"}, f"config: plink_command '{folder}/plink' is not an executable"
                                                   " file; install PLINK 1.9 (Debian: apt-get install plink1.9)"
                                                   " or give plink_command its full path"),
            ({"extra": 1}, "config: unknown key 'extra'; the keys are " + ", ".join(sorted(
                ["plink", "genes", "chromosomes", "outdir", "ld_window_kb", "ld_window", "ld_window_r2",
                 "plink_command", "compress", "plink_threads", "plink_mem_mb", "convert_threads",
                 "convert_mem_mb", "regions", "pictures", "tracks", "region_threads", "region_mem_mb",
                 "overview_mem_mb", "vcf", "vcf_dosage", "info_filter", "min_maf", "plink2_command",
                 "ld_shards", "import_mem_mb"]))),
            ({"pictures": "yes"}, "config: 'pictures' must be true or false, not 'yes'"),
            ({"tracks": 1}, "config: 'tracks' must be true or false, not '1'"),
            ({"tracks": None}, "config: 'tracks' must be true or false, not 'None'"),
            ({"region_mem_mb": 100}, "config: 'region_mem_mb' must be a whole number from 256 to 2147483647, not"
                                     " '100'"),
            ({"outdir": ["a", "b"]}, "config: 'outdir' must be one path, not '['a', 'b']'"),
            ({"outdir": {"chrom": ""}}, "config: 'outdir' must be one path, not '{'chrom': ''}'"),
            ({"outdir": "{chrom}"}, "config: 'outdir' '{chrom}' holds a brace, which Snakemake would read as a"
                                    " wildcard; give a path without braces"),
            ({"plink": "s{x}"}, "config: 'plink' 's{x}' holds a brace, which Snakemake would read as a wildcard;"
                                " give a path without braces"),
            ({"plink_command": "plink}"}, "config: 'plink_command' 'plink}' holds a brace, which Snakemake would"
                                          " read as a wildcard; give a path without braces"),
            ({"outdir": "a\nb"}, "config: 'outdir' 'a\\x0ab' holds a character that cannot be printed"),
            ({"plink": ""}, "config: the study is not set; give --config plink=PREFIX (a PLINK fileset) or vcf=FILE"
                            " (a VCF or BCF file, or a pattern with {chrom} for one file per chromosome)"),
            ({"vcf": "x.vcf.gz"}, "config: 'plink' and 'vcf' are both set; give the study as one of them"),
            ({"genes": ""}, "config: 'genes' is not set; give it as --config genes=..."),
            ({"vcf": "chr{chr}.vcf.gz", "plink": ""}, "config: 'vcf' 'chr{chr}.vcf.gz' holds a brace, which Snakemake"
                                                      " would read as a wildcard; give a path without braces but"
                                                      " {chrom}, which stands for the chromosome's name"),
            ({"info_filter": "R2 >= 0.3"}, "config: 'info_filter' is read from VCFs; give the study as vcf=..., or"
                                           " leave them empty"),
            ({"ld_shards": 0}, "config: 'ld_shards' must be a whole number from 1 to 32768, not '0'"),
            ({"min_maf": 0.6}, "config: 'min_maf' must be a number from 0 to 0.5, not '0.6'"),
            ({"ld_shards": 2, "chromosomes": [9]}, f"{folder}/s.bim: chromosome '9' has 2 SNPs, too few for"
                                                   " ld_shards=2 (PLINK's --parallel needs 2 SNPs a piece); give"
                                                   " ld_shards=1 or fewer"),
            ({"outdir": None}, "config: 'outdir' is empty"),
        ]
        for values, line in cases:
            self.assertEqual(self.check(**values).problems, [line], values)

    def test_paths_that_start_with_a_dash(self):
        """Made absolute, so that no command reads one as an option."""
        found = self.check(outdir="-results")
        self.assertEqual((found.problems, found.outdir), ([], os.path.join(os.getcwd(), "-results")))
        self.assertEqual(self.check(outdir="results/").outdir, "results")

    def test_programs_not_on_path(self):
        os.environ["PATH"] = self.folder
        self.assertEqual(self.check(pictures=False, tracks=False).problems[0], "weighted_ld, weighted_ld_prepare, weighted_ld_join: not"
                         " found on PATH; install the weighted-ld package, or put the folder that holds the programs on"
                         " PATH")
        # The Python commands only for what needs them.
        os.environ["PATH"] = os.path.join(self.folder, "bin")
        missing = "not found on PATH; install the weighted-ld package, or put the folder that holds the programs on PATH"
        for program, values, line in [
            ("weighted_ld_plot", {}, f"weighted_ld_plot: {missing}; or give --config pictures=false to draw no picture"),
            ("weighted_ld_plot", {"pictures": False}, None),
            # For the tracks, or the regions' GraphML: tracks=false helps
            # only without regions.
            ("weighted_ld_export", {}, f"weighted_ld_export: {missing}; or give --config tracks=false to write no track"),
            ("weighted_ld_export", {"regions": ["A"]}, f"weighted_ld_export: {missing}"),
            ("weighted_ld_export", {"regions": ["A"], "tracks": False}, f"weighted_ld_export: {missing}"),
            ("weighted_ld_export", {"tracks": False}, None),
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
        self.assertEqual(settings.script_interpreter(os.path.join(self.folder, "bin", "weighted_ld_plot")),
                         ["/usr/bin/env", "python3", "-S"])

    def test_pysam_for_the_python_of_weighted_ld_export(self):
        """Only the tracks need it: a run without them (the regions'
        GraphML is plain XML) checks nothing."""
        python = os.path.join(self.folder, "python3")
        with open(python, "w") as fake:
            fake.write("#!/bin/sh\nexit 1\n")
        os.chmod(python, 0o755)
        self.program("weighted_ld_export", f"#!{python} -S\n")
        line = (f"weighted_ld_export: pysam is not installed for {python} -S; install it (Debian: apt-get install"
                " python3-pysam), or give --config tracks=false to write no track")
        for values, problems in [({}, [line]), ({"regions": ["A"]}, [line]), ({"pictures": False}, [line]),
                                 ({"tracks": False}, []), ({"tracks": "false", "regions": ["A"]}, []),
                                 ({"tracks": "True"}, [line])]:
            genes = {"genes": self.write("a.bed", "9\t100\t300\tA\n")} if "regions" in values else {}
            self.assertEqual(self.check(**values, **genes).problems, problems, values)
        if importlib.util.find_spec("pysam"):
            self.program("weighted_ld_export", f"#!{sys.executable} -S\n")
            self.assertEqual(self.check().problems, [])

    def test_regions_find_their_chromosomes(self):
        genes = self.write("regions.gtf", REGION_GTF)
        for values, chromosomes in [
            ({"regions": ["CDKN2A", "ensg3", "chrX:1-100", "9:0.1kb-0.2kb"]}, ["9", "9", "23", "9"]),
            # Named as the run names the chromosome, else as the .bim does.
            ({"regions": ["chrX:1-100", "X:1-100"], "chromosomes": ["X"]}, ["X", "X"]),
            ({"regions": ["abc"]}, ["22"]),  # the one match as written
            ({"regions": "Abc 9:1-200"}, ["9", "9"]),
        ]:
            found = self.check(genes=genes, **values)
            self.assertEqual(found.problems, [], values)
            self.assertEqual([region.chromosome for region in found.regions], chromosomes, values)

    def test_each_region_problem_is_one_line(self):
        folder, genes = self.folder, self.write("regions.gtf", REGION_GTF)
        cases = [
            ("NOPE", f"config: 'regions': 'NOPE': no gene in {folder}/regions.gtf has that name or ID"),
            ("ABC", "config: 'regions': 'ABC': genes of that name or ID lie on chromosomes 'chr9', 'chr22'; give"
                    " one's ID, or its range C:START-END"),
            ("dup", "config: 'regions': 'dup': 2 genes of chromosome 'chr9' match: 'ENSG4' (300-400), 'ENSG5'"
                    " (500-600); give one's ID or its bounds as START-END"),
            ("21:1-100", f"{folder}/s.bim: no chromosome '21' for the region '21:1-100'; it has chromosomes '9',"
                         " '22', '25', '23'"),
            ("chr25:1-100", None),  # XY takes the genes of X
            ("9:1-100", f"{folder}/s.bim: no SNP lies in the region '9:1-100' (1-100 on chromosome '9'); the"
                        " chromosome's 2 SNPs lie at 150-250"),
            ("FAR", f"{folder}/s.bim: no SNP lies in the region 'FAR' (9000-9100 on chromosome '9'); the"
                    " chromosome's 2 SNPs lie at 150-250"),
            ("9:2Mb-1Mb", "config: 'regions': '9:2Mb-1Mb': the start is after the end"),
            ("1.5Mb-2Mb", "config: 'regions': '1.5Mb-2Mb': name the range's chromosome, as in C:START-END"),
            ("../x", "config: 'regions': '../x' cannot name a file: a region's name holds letters, digits and"
                     " _ . , - (':' written as '_'); give the gene's ID, or its range C:START-END"),
        ]
        for text, line in cases:
            self.assertEqual(self.check(genes=genes, regions=[text]).problems, [line] if line else [], text)
        without_genes = self.check(regions=["22:1-200"]).problems
        self.assertEqual(without_genes, [f"{folder}/genes.gtf: no gene on chromosome '22' of the region '22:1-200';"
                                         " it has genes on '9', 'X'"])


class Settings(unittest.TestCase):
    def test_chromosome_names_of_results(self):
        for name, bare in [("9", "9"), ("chr9", "9"), ("CHR9", "9"), ("chrX", "X"), ("chr", "chr"), ("23", "23")]:
            self.assertEqual(settings.bare_name(name), bare, name)

    def test_user_for_the_slurm_executor(self):
        environ = {"USER": "ann"}
        self.assertEqual((settings.user_problem(environ), environ), (None, {"USER": "ann"}))
        environ = {}
        self.assertEqual((settings.user_problem(environ, lambda: "bob"), environ), (None, {"USER": "bob"}))

        def no_name():
            raise KeyError("getpwuid(): uid not found")

        self.assertEqual(settings.user_problem({}, no_name),
                         f"USER is not set, and user ID {os.getuid()} has no name; Snakemake's Slurm executor"
                         " needs it: set USER (export USER=NAME) and run again")

    def test_names_in_messages_are_quoted_and_capped(self):
        self.assertEqual(settings.name_list(["a\x1b[2J", "b "]), "'a\\x1b[2J', 'b '")
        self.assertEqual(settings.name_list([str(n) for n in range(10)]),
                         "'0', '1', '2', '3', '4', '5', '6', '7' and 2 more")


@unittest.skipUnless(shutil.which("plink2"), "plink2 is not installed")
class InfoFilter(unittest.TestCase):
    """plink2, given the filter as the workflow gives it, keeps exactly the
    variants whose INFO value, as written, satisfies the filter."""

    VALUES = ("0.3", "0.30", "0.300", "0.3000", "0.30000", "3e-1", "0.29999", "0.30001", "0.7", "0.700",
              "0.69999", "0.70001", "0", "0.000", "1.000")

    def kept(self, info_filter):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "study.vcf"), "w") as vcf:
                vcf.write("##fileformat=VCFv4.2\n##contig=<ID=9>\n"
                          '##INFO=<ID=R2,Number=1,Type=Float,Description="imputation r2">\n'
                          '##FORMAT=<ID=GT,Number=1,Type=String,Description="genotype">\n'
                          "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\n")
                for n, value in enumerate(self.VALUES):
                    vcf.write(f"9\t{100 + n}\tv{n}\tA\tG\t.\tPASS\tR2={value}\tGT\t0/1\t1/1\n")
            subprocess.run(["plink2", "--vcf", "study.vcf", "--extract-if-info",
                            settings.plink2_info_filter(info_filter), "--make-just-bim", "--out", "kept"],
                           cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(folder, "kept.bim")) as bim:
                return [self.VALUES[int(line.split("\t")[1][1:])] for line in bim]

    def test_values_written_as_the_threshold_are_equal_to_it(self):
        from decimal import Decimal
        import operator
        ops = {">=": operator.ge, ">": operator.gt, "<=": operator.le, "<": operator.lt}
        for info_filter in ("R2 >= 0.3", "R2 > 0.3", "R2 <= 0.7", "R2 < 0.7", "R2 >= 0", "R2 > 0.69999"):
            _, op, number = info_filter.split(" ")
            with self.subTest(info_filter):
                self.assertEqual(self.kept(info_filter),
                                 [v for v in self.VALUES if ops[op](Decimal(v), Decimal(number))])


class Regions(unittest.TestCase):
    def test_names_of_the_result_files(self):
        found, problems = regions.configured_regions(
            ["CDKN2A", "chr22:19,900,000-20,000,000", "9:1-2", "CDKN2A", "AC012345.1"], settings.printable)
        self.assertEqual(problems, [])
        self.assertEqual([(r.text, r.name) for r in found],
                         [("CDKN2A", "CDKN2A"), ("chr22:19,900,000-20,000,000", "chr22_19,900,000-20,000,000"),
                          ("9:1-2", "9_1-2"), ("AC012345.1", "AC012345.1")])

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
            ([{"chr22": "1-2"}], "config: 'regions' must be a list of gene names and ranges C:START-END, not"
                                 " '[{'chr22': '1-2'}]'"),
            (True, "config: 'regions' must be a list of gene names and ranges C:START-END, not 'True'"),
        ]:
            self.assertEqual(regions.configured_regions(value, settings.printable)[1], [line], value)


if __name__ == "__main__":
    unittest.main()
