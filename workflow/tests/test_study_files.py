"""The workflow's reading of a study and its checks, on small files:

    python3 -m unittest discover -s workflow/tests -p 'test_*.py'
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import settings  # noqa: E402
import study_files  # noqa: E402

GTF = ("#!genome-build GRCh38\n"
       "chr9\tHAVANA\tgene\t100\t200\t.\t+\t.\tgene_id \"A\";\n"
       "chr22\tHAVANA\ttranscript\t100\t200\t.\t+\t.\tgene_id \"B\";\n"
       "chrX\tHAVANA\tgene\t100\t200\t.\t+\t.\tgene_id \"C\";\n")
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
        for program in ("weighted_ld", "weighted_ld_prepare", "zstd"):
            path = os.path.join(self.folder, "bin", program)
            with open(path, "w") as out:
                out.write("#!/bin/sh\n")
            os.chmod(path, 0o755)
        path = os.environ["PATH"]
        self.addCleanup(os.environ.__setitem__, "PATH", path)
        os.environ["PATH"] = os.path.join(self.folder, "bin") + os.pathsep + path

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
            self.assertEqual(study_files.gene_chromosomes(self.write(name, text, opener)), codes, name)

    @unittest.skipUnless(shutil.which("zstd", path="/usr/bin:/bin"), "zstd is not installed")
    def test_zstd_annotation(self):
        os.environ["PATH"] = "/usr/bin:/bin"
        path = self.write("genes.gtf", GTF)
        subprocess.run(["zstd", "-q", "--rm", path], check=True)
        self.assertEqual(study_files.gene_chromosomes(path + ".zst"), {"9", "X"})

    def check(self, **values):
        """The problems read_settings() finds with these values over valid ones."""
        config = {"plink": os.path.join(self.folder, "s"), "genes": self.write("genes.gtf", GTF),
                  "chromosomes": None, "outdir": "results", "ld_window_kb": 1000, "ld_window": 99999,
                  "ld_window_r2": 0.2, "plink_command": sys.executable, "compress": "none", "plink_threads": 1,
                  "plink_mem_mb": 4096, "convert_threads": 1, "convert_mem_mb": 512}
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
                 "convert_mem_mb"]))),
        ]
        for values, line in cases:
            self.assertEqual(self.check(**values).problems, [line], values)

    def test_programs_not_on_path(self):
        os.environ["PATH"] = self.folder
        self.assertEqual(self.check().problems[0], "weighted_ld, weighted_ld_prepare: not found on PATH; install"
                         " the weighted-ld package, or put the folder that holds both programs on PATH")

    def test_names_in_messages_are_quoted_and_capped(self):
        self.assertEqual(settings.name_list(["a\x1b[2J", "b "]), "'a\\x1b[2J', 'b '")
        self.assertEqual(settings.name_list([str(n) for n in range(10)]),
                         "'0', '1', '2', '3', '4', '5', '6', '7' and 2 more")


if __name__ == "__main__":
    unittest.main()
