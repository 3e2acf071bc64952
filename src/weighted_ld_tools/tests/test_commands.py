"""weighted_ld_plot and weighted_ld_export as a user runs them: silent on
success, one line and exit status 1 on failure with no file left behind, a
missing library named by its Debian package."""

import importlib
import os
import re
import unittest

from set_fixtures import needs, run_command, temporary_folder, write_set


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
                                           "--most-arcs", "2", "--label-top", "1")):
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
            ("weighted_ld_plot", [self.folder, "--reference", "s1,,s2", "-o", "out.png"],
             r"--reference takes SNP names separated by commas, with no empty name \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--reference", ",".join("s%d" % i for i in range(11)), "-o", "out.png"],
             r"--reference takes at most 10 SNPs, not 11 \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--min-value", "x", "-o", "out.png"],
             r"argument --min-value: invalid float value: 'x' \(see --help\)"),
            ("weighted_ld_plot", [self.folder], r"the following arguments are required: -o/--output \(see --help\)"),
            ("weighted_ld_plot", [self.folder, "--dpi", "5", "-o", "out.png"],
             r"--dpi takes a resolution of 10 to 1200 \(see --help\)"),
            ("weighted_ld_plot", ["--chromosome", self.path("missing.tsv"), "-o", "out.png"],
             r"%s/missing.tsv: cannot open: No such file or directory" % folder),
            ("weighted_ld_plot", [self.folder, "-o", "out.jpg"],
             r"the picture's name must end in \.png, \.svg or \.pdf: out\.jpg \(see --help\)"),
            ("weighted_ld_export", [self.folder, "-o", "out.xml"],
             r"the graph file's name must end in \.graphml or \.gexf: out\.xml \(see --help\)"),
        ]:
            with self.subTest(arguments=arguments):
                self.fails(command, arguments, message)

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
