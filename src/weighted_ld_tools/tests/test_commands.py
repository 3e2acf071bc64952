"""weighted_ld_plot and weighted_ld_export as a user runs them: silent on
success, one line and exit status 1 on failure with no file left behind, a
missing library named by its Debian package."""

import importlib
import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

from set_fixtures import PAIRS, TOOLS, needs, run_command, temporary_folder, write_parts, write_set


SET_ONLY = r"--min-value, --label-top, --style, --reference and --most-arcs draw a set folder, not --chromosome \(see --help\)"


class Commands(temporary_folder):
    @classmethod
    def setUpClass(cls):
        # matplotlib's first import builds its font cache and says so: not
        # inside a command whose silence is tested.
        try:
            importlib.import_module("matplotlib.font_manager")
        except ImportError:
            pass

    def fails(self, command, arguments, message):
        """Runs the command in the folder and checks its one line, and that it
        wrote no file there."""
        before = sorted(os.listdir(self.folder))
        status, stdout, stderr = run_command(command, *arguments, folder=self.folder)
        self.assertEqual((status, stdout), (1, ""), stderr)
        self.assertRegex(stderr, r"\A%s: %s\n\Z" % (command, message))
        self.assertEqual(sorted(os.listdir(self.folder)), before)

    def test_help_and_version(self):
        for command in ("weighted_ld_plot", "weighted_ld_export"):
            with self.subTest(command):
                status, stdout, _ = run_command(command, "--help")
                self.assertEqual(status, 0)
                self.assertTrue(stdout.startswith("usage: %s DIR -o FILE" % command), stdout)
                status, stdout, _ = run_command(command, "--version")
                self.assertEqual(status, 0)
                self.assertRegex(stdout, r"\A%s [0-9]+\.[0-9]+\.[0-9]+\n\Z" % command)

    @needs("matplotlib", "networkx")
    def test_silent_on_success(self):
        write_set(self.folder)
        for command, output, *options in (("weighted_ld_plot", "locus.png"), ("weighted_ld_export", "network.graphml"),
                                          ("weighted_ld_export", "network.gexf"),
                                          ("weighted_ld_plot", "both.pdf", "--style", "both", "--reference", "s2,s5",
                                           "--most-arcs", "2", "--label-top", "1"),
                                          ("weighted_ld_plot", "cut.svg", "--style", "heatmap", "--max-depth", "1"),
                                          ("weighted_ld_plot", "cut.html", "--max-depth", "1")):
            with self.subTest(output):
                self.assertEqual(run_command(command, self.folder, "-o", self.path(output), *options), (0, "", ""))
                self.assertGreater(os.path.getsize(self.path(output)), 1000)

    @needs("matplotlib")
    def test_an_unknown_reference_is_named_and_nothing_is_written(self):
        write_set(self.path("set"))
        self.fails("weighted_ld_plot", ["set", "--style", "both", "--reference", "s2", "--reference", "s1,rs9,rs10",
                                        "-o", "out.svg"], r"set: has no SNP 'rs9', named by --reference")

    @needs("matplotlib")
    def test_errors(self):
        write_set(self.folder)
        os.remove(self.path("chr9_LD_processed.txt"))
        folder = re.escape(self.folder)
        for command, arguments, message in [
            ("weighted_ld_plot", [self.folder, "-o", "out.png"],
             r"%s/chr9_LD_processed.txt: no such file: run weighted_ld in %s first" % (folder, folder)),
            ("weighted_ld_export", [self.folder, "-o", "out.graphml"],
             r"%s/chr9_LD_processed.txt: no such file: run weighted_ld in %s first" % (folder, folder)),
            ("weighted_ld_plot", ["-o", "out.png"],
             r"give either a set folder DIR or --chromosome NODES \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--chromosome", "n.tsv", "-o", "out.png"],
             r"give either a set folder DIR or --chromosome NODES \(see --help\)"),
            ("weighted_ld_plot", ["--chromosome", "n.tsv", "--label-top", "3", "-o", "out.png"], SET_ONLY),
            ("weighted_ld_plot", ["--chromosome", "n.tsv", "--style", "heatmap", "-o", "out.png"], SET_ONLY),
            ("weighted_ld_plot", ["--chromosome", "n.tsv", "--reference", "s1", "-o", "out.png"], SET_ONLY),
            ("weighted_ld_plot", [self.folder, "--style", "tree", "-o", "out.png"],
             r"argument --style: invalid choice: 'tree' \(choose from 'arcs', 'heatmap', 'both'\) \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--style", "heatmap", "--label-top", "3", "-o", "out.png"],
             r"--label-top and --most-arcs draw on the arcs: give --style arcs or both \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--most-arcs", "-1", "-o", "out.png"],
             r"--label-top and --most-arcs take a count of 0 or more \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--style", "heatmap", "--max-depth", "-1", "-o", "out.png"],
             r"--max-depth takes a number of SNPs apart, 0 or more \(0 draws the whole triangle\) \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--style", "both", "--max-depth", "2.5", "-o", "out.png"],
             r"argument --max-depth: invalid int value: '2.5' \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--max-depth", "10", "-o", "out.png"],
             r"--max-depth cuts the heatmap: give --style heatmap or both \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "-o", "out.html", "--max-depth", "-1"],
             r"--max-depth takes a number of SNPs apart, 0 or more \(0 draws the whole triangle\) \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "-o", "out.html", "--max-depth", "10", "--most-arcs", "5"],
             r"--most-arcs: for pictures \(\.png, \.svg, \.pdf\), not a page \(\.html\) \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--reference", "s1,,s2", "-o", "out.png"],
             r"--reference takes SNP names separated by commas, with no empty name \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--reference", ",".join("s%d" % i for i in range(11)), "-o", "out.png"],
             r"--reference takes at most 10 SNPs, not 11 \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--min-value", "x", "-o", "out.png"],
             r"argument --min-value: not a finite number: 'x' \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--min-value", "nan", "-o", "out.png"],
             r"argument --min-value: not a finite number: 'nan' \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--ld-cutoff", "0.2", "-o", "out.png"],
             r"--ld-cutoff names the cut-off of a node table's degree: it goes with --chromosome \(see --help\)"),
            ("weighted_ld_export", [self.folder, "--ld-cutoff", "inf", "-o", "out.graphml"],
             r"argument --ld-cutoff: not a finite number: 'inf' \(see --help\)"),
            ("weighted_ld_plot", [self.folder], r"the following arguments are required: -o/--output \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--dpi", "5", "-o", "out.png"],
             r"--dpi takes a resolution of 10 to 1200 \(see --help\)"),
            ("weighted_ld_plot", ["--chromosome", self.path("missing.tsv"), "-o", "out.png"],
             r"%s/missing.tsv: cannot open: No such file or directory" % folder),
            ("weighted_ld_plot", [self.folder, "-o", "out.jpg"],
             r"the picture's name must end in \.png, \.svg or \.pdf \(or \.html, for a page\): out\.jpg "
             r"\(see --help\)"),
            ("weighted_ld_plot", [self.folder, "-o", "out.html", "--label-top", "3"],
             r"--label-top: for pictures \(\.png, \.svg, \.pdf\), not a page \(\.html\) \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "-o", "out.html", "--dpi", "300", "--label-top", "3"],
             r"--dpi, --label-top: for pictures \(\.png, \.svg, \.pdf\), not a page \(\.html\) \(see --help\)"),
            ("weighted_ld_plot", ["--chromosome", "n.tsv", "-o", "out.html"],
             r"a page \(\.html\) shows a set folder, not --chromosome \(see --help\)"),
            ("weighted_ld_export", [self.folder, "-o", "out.xml"],
             r"the output's name must end in \.graphml, \.gexf or \.bedpe\.gz: out\.xml \(see --help\)"),
        ]:
            with self.subTest(arguments=arguments):
                self.fails(command, arguments, message)

    @needs("matplotlib", "networkx")
    def test_split_folders_that_are_not_whole(self):
        """Three parts and their count as weighted_ld_prepare --split writes
        them, then one damage to them: each is one line that names the part
        or the count, and no file; the whole folder draws and exports."""
        def rewrite_count(text):
            with open(self.path("parts", "part_count.txt"), "w") as out:
                out.write(text)

        def rerun_of_two_parts():  # its parts and count copied over the three
            write_parts(self.path("parts"), dict(pairs=PAIRS[1:3]), dict(pairs=PAIRS[3:]))

        again = "run weighted_ld_prepare --split again"
        cases = [
            ("the last part missing", lambda: shutil.rmtree(self.path("parts", "part-0003")),
             "part-0003: no such part, but part_count.txt counts 3 parts: a part is missing; " + again),
            ("a part between missing", lambda: shutil.rmtree(self.path("parts", "part-0002")),
             "part-0002: no such part, but part-0003 is there: a part is missing; " + again),
            ("the count missing", lambda: os.remove(self.path("parts", "part_count.txt")),
             "part_count.txt: no such file: the count of the parts, which weighted_ld_prepare --split writes with "
             "them, is missing, and without it a lost last part would go unseen; " + again),
            ("a count of more parts", lambda: rewrite_count("5\n"),
             "part-0004: no such part, but part_count.txt counts 5 parts: a part is missing; " + again),
            ("a count that is not a number", lambda: rewrite_count("3 parts\n"),
             "part_count.txt:1: not a count of parts: '3 parts\\x0a'; " + again),
            ("a rerun of fewer parts copied over", rerun_of_two_parts,
             "part-0003: a part beyond the 2 that part_count.txt counts: left from another run; " + again +
             " into a new or empty folder"),
        ]
        for what, damage, message in [("whole", lambda: None, None)] + cases:
            with self.subTest(what):
                shutil.rmtree(self.path("parts"), ignore_errors=True)
                write_parts(self.path("parts"), dict(pairs=PAIRS[:2]), dict(pairs=PAIRS[2:4]), dict(pairs=PAIRS[4:]))
                damage()
                for command, output in (("weighted_ld_plot", "out.png"), ("weighted_ld_export", "out.graphml")):
                    if message is None:
                        self.assertEqual(run_command(command, "parts", "-o", output, folder=self.folder), (0, "", ""))
                        os.remove(self.path(output))
                    else:
                        self.fails(command, ["parts", "-o", output], re.escape("parts/" + message))

    @needs("matplotlib", "networkx")
    def test_silent_on_success_with_names_of_any_script_and_tex(self):
        # A CJK name: a letter that no font has would have been a warning.
        genes = [("ENSG1", "\u907a\u4f1d\u5b50\U00013000", "pc", 900, 2100), ("ENSG2", "$\\frac$", "pc", 2900, 3100)]
        write_set(self.folder, snps=[("s1", 1000), ("s2", 2000), ("s3", 3000)], genes=genes,
                  pairs=[("s1", "s2", "0.5"), ("s2", "s3", "0.6")])
        for command, output in (("weighted_ld_plot", "locus.png"), ("weighted_ld_plot", "locus.svg"),
                                ("weighted_ld_export", "network.gexf")):
            with self.subTest(output):
                self.assertEqual(run_command(command, self.folder, "-o", self.path(output), "--chromosome-name",
                                             "\u4e5d"), (0, "", ""))

    def test_error_lines_write_raw_bytes_as_hex(self):
        # ESC, CR and NUL from a file, and ESC and a byte that is not UTF-8
        # from the command line: one line, nothing a terminal acts on.
        write_set(self.folder, output="s1 s\x1b[2J\r\x00 0.100000\n")
        status, _, stderr = run_command("weighted_ld_export", self.folder, "-o", self.path("x.graphml"))
        self.assertEqual(status, 1)
        self.assertTrue(stderr.endswith(":1: SNP 's\\x1b[2J\\x0d\\x00' is not in the SNP list; the output is not "
                                        "weighted_ld's for these inputs; run weighted_ld again\n"), stderr)
        status, _, stderr = run_command("weighted_ld_plot", "dir\x1b[31m\udcff", "-o", self.path("x.png"))
        self.assertEqual((status, stderr), (1, "weighted_ld_plot: dir\\x1b[31m\\xff: no such folder\n"))

    def test_a_signal_while_the_modules_load_ends_the_command_with_its_line(self):
        # sitecustomize, which Python's site module loads at start-up, stands
        # for the moment: it sends the signal to its own process.
        os.makedirs(self.path("early"))
        write_set(self.folder)
        for number, name in ((signal.SIGINT, "SIGINT"), (signal.SIGTERM, "SIGTERM")):
            with self.subTest(name), open(self.path("early", "sitecustomize.py"), "w") as early:
                early.write("import os\nos.kill(os.getpid(), %d)\n" % number)
                early.close()
                status, stdout, stderr = run_command("weighted_ld_plot", self.folder, "-o", self.path("out.png"),
                                                     environment={"PYTHONPATH": self.path("early")})
                self.assertEqual((status, stdout, stderr),
                                 (-number, "", "weighted_ld_plot: interrupted by %s; no file written\n" % name))
                self.assertFalse(os.path.exists(self.path("out.png")))

    def run_job(self, job):
        """Runs commands.run on the job's Python text in a process of its own:
        (exit status, stdout, stderr)."""
        script = ("import os, signal, sys\nsys.path.insert(0, %r)\n"
                  "from weighted_ld_tools.commands import run\n"
                  "from weighted_ld_tools.output_file import replaced_on_success\n%s\n"
                  "sys.exit(run('command', job))\n" % (TOOLS, job))
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, cwd=self.folder)
        return done.returncode, done.stdout, done.stderr

    def test_a_signal_ends_the_command_where_it_comes(self):
        # One inside a __del__, where an exception is printed and dropped:
        # the command must not go on.
        job = ("class Dropped:\n    def __del__(self):\n        os.kill(os.getpid(), signal.SIGTERM)\n"
               "        sum(range(1000))\n"
               "def job():\n    Dropped()\n    print('went on')\n")
        self.assertEqual(self.run_job(job), (-signal.SIGTERM, "", "command: interrupted by SIGTERM; no file written\n"))
        # One while a file is written: the file being written is removed.
        job = ("def job():\n    with replaced_on_success('out.txt') as stream:\n        stream.write(b'partial')\n"
               "        os.kill(os.getpid(), signal.SIGINT)\n        sum(range(1000))\n")
        self.assertEqual(self.run_job(job), (-signal.SIGINT, "", "command: interrupted by SIGINT; no file written\n"))
        self.assertEqual(os.listdir(self.folder), [])
        # One once the file is in place, as a signal held back during the
        # rename comes: the file is whole and stays, and the line says so.
        job = ("def job():\n    with replaced_on_success('out.txt') as stream:\n        stream.write(b'whole')\n"
               "    os.kill(os.getpid(), signal.SIGTERM)\n    sum(range(1000))\n")
        self.assertEqual(self.run_job(job),
                         (-signal.SIGTERM, "", "command: interrupted by SIGTERM; out.txt complete and kept\n"))
        with open(self.path("out.txt"), "rb") as kept:
            self.assertEqual(kept.read(), b"whole")

    def test_a_failure_leaves_the_earlier_file(self):
        write_set(self.folder, output="s1 s9 0.100000\n")
        with open(self.path("network.graphml"), "w") as earlier:
            earlier.write("earlier")
        status, _, stderr = run_command("weighted_ld_export", self.folder, "-o", self.path("network.graphml"))
        self.assertEqual(status, 1)
        self.assertIn("SNP 's9' is not in the SNP list", stderr)
        with open(self.path("network.graphml")) as kept:
            self.assertEqual(kept.read(), "earlier")

    def test_a_missing_library_names_its_debian_package(self):
        # A module of that name that fails to import stands for the missing one.
        for library in ("matplotlib", "networkx"):
            os.makedirs(self.path("fake", library))
            with open(self.path("fake", library, "__init__.py"), "w") as fake:
                fake.write("raise ImportError('No module named %r' % __name__, name=__name__)\n")
        write_set(self.folder)
        environment = {"PYTHONPATH": self.path("fake")}
        for command, output, library in (("weighted_ld_plot", "out.png", "matplotlib"),
                                         ("weighted_ld_export", "out.gexf", "networkx")):
            with self.subTest(command):
                status, _, stderr = run_command(command, self.folder, "-o", self.path(output), environment=environment)
                self.assertEqual(status, 1)
                self.assertRegex(stderr, r"\A%s: %s: not installed for \S+; on Debian: apt-get install python3-%s\n\Z"
                                 % (command, library, library))
        # GraphML needs no library.
        status, _, _ = run_command("weighted_ld_export", self.folder, "-o", self.path("out.graphml"),
                                   environment=environment)
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
