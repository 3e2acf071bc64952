"""The locus picture and the chromosome overview, read back from their SVG:
one arc per pair drawn, the names as text, genes in rows that do not overlap;
the heatmap's cells as one image, read back pixel by pixel; the reference
SNPs' values."""

import base64
import io
import random
import xml.etree.ElementTree as ElementTree

from set_fixtures import PAIRS, SNPS, needs, temporary_folder, write_set
from weighted_ld_tools.errors import tool_error
from weighted_ld_tools.set_folder import gene, read_network

SVG = "{http://www.w3.org/2000/svg}"


def svg_images(path):
    """The SVG's images: (id, the picture as an array of RGBA bytes)."""
    from matplotlib.image import imread
    root = ElementTree.parse(path).getroot()
    images = []
    for image in root.iter(SVG + "image"):
        data = image.get("{http://www.w3.org/1999/xlink}href").split("base64,", 1)[1]
        images.append((image.get("id"), (imread(io.BytesIO(base64.b64decode(data))) * 255).round().astype(int)))
    return images


def svg_arcs_and_texts(path):
    """The number of arcs (curves that start with M in the arcs' paths) and
    the texts of the SVG."""
    root = ElementTree.parse(path).getroot()
    arcs = next(g for g in root.iter(SVG + "g") if g.get("id") == "arcs")
    return (sum(p.get("d").count("M") for p in arcs.iter(SVG + "path")),
            [t.text for t in root.iter(SVG + "text")])


class drawn_set(temporary_folder):
    def draw(self, name, **options):
        """The fixture's set drawn into name, with draw_locus's options."""
        from weighted_ld_tools.locus_picture import draw_locus
        write_set(self.folder)
        draw_locus(read_network(self.folder), self.path(name), **options)
        return self.path(name)


@needs("matplotlib")
class LocusPicture(drawn_set):

    def test_svg_has_an_arc_per_pair_and_names_as_text(self):
        arcs, texts = svg_arcs_and_texts(self.draw("locus.svg", chromosome_name="9"))
        self.assertEqual(arcs, len(PAIRS))
        # GENEC covers no position and is left out; ENSG2 has no gene_name.
        self.assertIn("GENEA", texts)
        self.assertIn("ENSG2", texts)
        self.assertNotIn("GENEC", texts)
        # The title's two lines.
        self.assertIn("chr9:1,000-6,000 (5 kb)", texts)
        self.assertIn("6 SNPs, 5 pairs, 2 SNPs in genes", texts)

    def test_min_value_and_label_top(self):
        arcs, texts = svg_arcs_and_texts(self.draw("locus.svg", min_value=0.5, label_top=2))
        self.assertEqual(arcs, 3)  # 0.9, 0.5 and 0.871621
        self.assertIn("6 SNPs, 5 pairs (3 drawn: LD value at least 0.5), 2 SNPs in genes", texts)
        # The partners are counted over the arcs drawn: s3 has two (s2 and
        # s4), then s2, s4, s5 and s6 one each: the first by position. Over
        # all pairs, s1 would have two, with no arc drawn.
        self.assertEqual(sorted(t for t in texts if t.startswith("s")), ["s2 (1)", "s3 (2)"])

    def test_label_top_names_no_snp_without_an_arc(self):
        _, texts = svg_arcs_and_texts(self.draw("locus.svg", min_value=0.9, label_top=5))
        self.assertEqual(sorted(t for t in texts if t.startswith("s")), ["s2 (1)", "s3 (1)"])

    def test_names_are_drawn_as_written(self):
        # TeX in a name is text: $\frac$ would fail to draw, $x^2$ would be a
        # formula. A name of thousands of letters is drawn shortened.
        snps = [("$x^2$", 1000), ("s2", 2000), ("s3", 3000)]
        genes = [("ENSG1", "$\\frac$", "pc", 900, 1100), ("ENSG2", "\u907a\u4f1d\u5b50", "pc", 1900, 2100)]
        write_set(self.folder, snps=snps, genes=genes, pairs=[("$x^2$", "s2", "0.5"), ("s2", "s3", "0.6")])
        from weighted_ld_tools.locus_picture import draw_locus
        network = read_network(self.folder)
        for name in ("names.svg", "names.png", "names.pdf"):
            draw_locus(network, self.path(name), chromosome_name="$x^2$", label_top=3)
        _, texts = svg_arcs_and_texts(self.path("names.svg"))
        for text in ("$\\frac$", "$x^2$ (1)", "chr$x^2$:1,000-3,000 (2 kb)", "position on chr$x^2$ (Mb)"):
            self.assertIn(text, texts)
        draw_locus(network, self.path("long.svg"), chromosome_name="x" * 3000)
        draw_locus(network, self.path("long.png"), chromosome_name="x" * 3000)
        _, texts = svg_arcs_and_texts(self.path("long.svg"))
        self.assertIn("chr" + "x" * 96 + "\u2026:1,000-3,000 (2 kb)", texts)

    def test_a_path_per_step_draws_what_a_path_per_arc_draws(self):
        import numpy as np
        from matplotlib.colors import Normalize
        from weighted_ld_tools.locus_picture import arc_collection
        rng = np.random.default_rng(1)
        x, a, b = rng.uniform(0, 1, 50), rng.integers(0, 50, 400), rng.integers(0, 50, 400)
        ld = np.sort(rng.uniform(0, 1, 400))

        def arcs(path_per_step):
            collection = arc_collection(x, a, b, ld, Normalize(0, 1), path_per_step)
            drawn = []
            for path, colour, width in zip(collection.get_paths(), collection.get_edgecolor(),
                                           collection.get_linewidth()):
                for arc in path.vertices.reshape(-1, 3, 2):
                    drawn.append((arc.tobytes(), tuple(colour), width))
            return drawn

        by_step, by_arc = arcs(True), arcs(False)
        self.assertEqual(len(by_step), 400)
        self.assertEqual(sorted(by_step), sorted(by_arc))
        # Weakest first in both: the colours in the same order.
        self.assertEqual([arc[1:] for arc in by_step], [arc[1:] for arc in by_arc])

    def test_png_and_pdf(self):
        for name, magic in (("locus.png", b"\x89PNG\r\n\x1a\n"), ("locus.pdf", b"%PDF-")):
            with self.subTest(name), open(self.draw(name, style="both"), "rb") as picture:
                self.assertEqual(picture.read(len(magic)), magic)

    def test_the_strongest_arcs_and_a_note_of_the_rest(self):
        arcs, texts = svg_arcs_and_texts(self.draw("locus.svg", most_arcs=2))
        self.assertEqual(arcs, 2)
        self.assertIn("arcs: the 2 strongest of 5 pairs (LD value 0.871621 or more); 3 weaker pairs not drawn "
                      "(--most-arcs)", texts)
        arcs, texts = svg_arcs_and_texts(self.draw("all.svg", most_arcs=5))
        self.assertEqual(arcs, 5)
        self.assertFalse(any(t.startswith("arcs: ") for t in texts))

    def test_strongest_cuts_at_a_value(self):
        import numpy as np
        from weighted_ld_tools.locus_picture import strongest
        # (values, most) -> values kept and the lowest kept value.
        for values, most, kept, lowest in [([0.1, 0.2, 0.3, 0.4], 2, [0.3, 0.4], 0.3),
                                           ([0.1, 0.2, 0.3, 0.4], 0, [0.1, 0.2, 0.3, 0.4], None),
                                           ([0.1, 0.2, 0.3], 3, [0.1, 0.2, 0.3], None),
                                           # Ties at the cut that would pass the limit are left out together...
                                           ([0.1, 0.3, 0.3, 0.4], 2, [0.4], 0.4),
                                           # ... unless every pair ties.
                                           ([0.5, 0.5, 0.5], 2, [0.5, 0.5, 0.5], 0.5)]:
            with self.subTest(values=values, most=most):
                ld = np.array(values)
                (a, _, drawn), low = strongest((np.arange(len(ld)), np.arange(len(ld)), ld), most)
                self.assertEqual(drawn.tolist(), kept)
                self.assertEqual(low, lowest)
                self.assertEqual(a.tolist(), list(range(len(ld) - len(kept), len(ld))))

    def test_dpi_sets_the_png_size(self):
        for dpi, width in ((50, 600), (100, 1200)):
            with open(self.draw("locus%d.png" % dpi, dpi=dpi), "rb") as picture:
                self.assertEqual(int.from_bytes(picture.read(24)[16:20], "big"), width)

    def test_the_same_set_gives_the_same_bytes(self):
        for name in ("a.svg", "b.svg", "a.pdf", "b.pdf"):
            self.draw(name, style="both", reference_names=["s3"])
        for first, second in (("a.svg", "b.svg"), ("a.pdf", "b.pdf")):
            with open(self.path(first), "rb") as a, open(self.path(second), "rb") as b:
                self.assertEqual(a.read(), b.read(), first)


@needs("matplotlib")
class Heatmap(drawn_set):

    def test_cells_are_one_image_and_missing_pairs_are_empty(self):
        import numpy as np
        from matplotlib.colors import Normalize
        from weighted_ld_tools.ld_heatmap import heatmap_colours, rank_limits
        from weighted_ld_tools.locus_picture import LEFT, RIGHT, WIDTH, x_range
        for style in ("heatmap", "both"):
            with self.subTest(style):
                path = self.draw("locus.svg", style=style, chromosome_name="9", dpi=100)
                images = svg_images(path)
                # The cells, and the colour bar's gradient, which matplotlib rasterises.
                self.assertEqual(sorted(name for name, _ in images if name == "ld-cells"), ["ld-cells"])
                self.assertEqual(len(images), 2 if style == "heatmap" else 3)
                cells = dict(images)["ld-cells"]
                texts = [t.text for t in ElementTree.parse(path).getroot().iter(SVG + "text")]
                self.assertIn("LD value (cell colour)", texts)
                self.assertIn("GENEA", texts)
                opaque = cells[:, :, 3] > 0
                colours = {tuple(c) for c in cells[opaque][:, :3]}
                wanted = {tuple(heatmap_colours()(Normalize(0, 1)(float(v)), bytes=True)[:3])
                          for v in ("0.024", "0.9", "0.5", "0.25", "0.871622")}
                self.assertEqual(colours, wanted)
                # Five cells of 15 pairs: each a square turned on its corner,
                # as wide as the axis gives a rank.
                positions = [p for _, p in SNPS]
                low, high = x_range(positions)
                left, right = rank_limits(np.array(positions) / 1e6, low, high)
                cell = (WIDTH - LEFT - RIGHT) * 100 / (right - left)
                self.assertAlmostEqual(opaque.sum() / (5 * cell * cell / 2), 1, delta=0.03)

    def test_sets_without_pairs_or_with_one_position(self):
        # No pair: an empty triangle; one SNP, or two at one position.
        for snps, pairs, cells_drawn in (([("s1", 1000), ("s2", 2000)], [], False),
                                         ([("s1", 1000)], [("s1", "s1", "0.5")], False),
                                         ([("s1", 1000), ("s2", 1000)], [("s1", "s2", "0.5")], True)):
            with self.subTest(snps=snps, pairs=pairs):
                from weighted_ld_tools.locus_picture import draw_locus
                write_set(self.folder, snps=snps, pairs=pairs)
                draw_locus(read_network(self.folder), self.path("locus.svg"), style="both", reference_names=["s1"])
                cells = dict(svg_images(self.path("locus.svg")))["ld-cells"]
                self.assertEqual((cells[:, :, 3] > 0).any(), cells_drawn)

    def test_the_triangle_cut_keeps_the_pairs_within_its_depth(self):
        from matplotlib.colors import Normalize
        from weighted_ld_tools.ld_heatmap import heatmap_colours
        colour = lambda v: tuple(heatmap_colours()(Normalize(0, 1)(float(v)), bytes=True)[:3])
        near = {colour(v) for v in ("0.024", "0.9", "0.5", "0.871622")}
        # The fixture's pairs are 1 SNP apart but s1-s5 (0.25), 4 apart.
        for max_depth, colours, note in (
                (1, near, "heatmap: the 4 pairs up to 1 SNP apart (80.0%); 1 pair farther apart not drawn "
                          "(LD value 0.25 at most; --max-depth)"),
                (3, near, "heatmap: the 4 pairs up to 3 SNPs apart (80.0%); 1 pair farther apart not drawn "
                          "(LD value 0.25 at most; --max-depth)"),
                (4, near | {colour("0.25")}, None),
                (0, near | {colour("0.25")}, None),
                (None, near | {colour("0.25")}, None)):
            with self.subTest(max_depth=max_depth):
                path = self.draw("locus.svg", style="heatmap", max_depth=max_depth, dpi=100)
                cells = dict(svg_images(path))["ld-cells"]
                self.assertEqual({tuple(c) for c in cells[cells[:, :, 3] > 0][:, :3]}, colours)
                texts = [t.text for t in ElementTree.parse(path).getroot().iter(SVG + "text")]
                self.assertEqual([t for t in texts if t.startswith("heatmap: ")], [note] if note else [])
                if max_depth == 1:
                    # Cut at 1 apart, the cells reach the panel's bottom.
                    self.assertTrue((cells[-1, :, 3] > 0).any())

    def test_cut_depth(self):
        from weighted_ld_tools.heatmap_cut import cut_depth
        every_pair = [(i, j) for i in range(10) for j in range(i + 1, 10)]
        for apart, max_depth, cut in [
                # 95% of the pairs are 1 apart, and the rest far deeper: cut there.
                ([1] * 19 + [40], None, 1),
                ([1] * 18 + [40, 40], None, None),
                ([3] * 19 + [5], None, None),  # the cut would keep more than half the depth
                ([j - i for i, j in every_pair], None, None),
                ([1] * 19 + [40], 3, 3),
                ([1] * 19 + [40], 40, None),
                ([1] * 19 + [40], 0, None),
                ([], None, None),
                ([0, 0], 1, None)]:  # a SNP's pair with itself has no cell
            with self.subTest(apart=apart, max_depth=max_depth):
                self.assertEqual(cut_depth(apart, max_depth), cut)

    def test_every_kth_map_line_above_the_most(self):
        import numpy as np
        from matplotlib.figure import Figure
        from weighted_ld_tools.ld_heatmap import MOST_MAP_LINES, draw_map, map_step
        for snps, step, lines in ((MOST_MAP_LINES, 1, MOST_MAP_LINES), (MOST_MAP_LINES + 1, 2, 151),
                                  (2 * MOST_MAP_LINES + 2, 3, 202), (6048, 21, 289)):
            with self.subTest(snps=snps):
                self.assertEqual(map_step(snps), step)
                axes = Figure().add_subplot()
                rank = np.random.default_rng(1).permutation(snps) / snps
                draw_map(axes, rank, rank)
                drawn = next(c for c in axes.collections if c.get_gid() == "snp-map").get_segments()
                self.assertEqual(len(drawn), lines)
                # The first and the last SNP in the order have theirs.
                bottoms = sorted(segment[1][0] for segment in drawn)
                self.assertEqual((bottoms[0], bottoms[-1]), (0, (snps - 1) / snps))

    def test_raster_cells_and_runs_of_ranks(self):
        import numpy as np
        from weighted_ld_tools.ld_heatmap import triangle_raster
        i, j, ld = np.array([0, 0, 1, 2]), np.array([1, 3, 2, 3]), np.array([0.2, 0.4, 0.6, 0.8])
        # Four ranks over 8 pixels across: a pixel is half a rank.
        raster = triangle_raster(i, j, ld, 4, (-0.5, 3.5), 2.0, (4, 8))
        # Row 1 is 0.75 ranks down: the neighbours' cells, and between them
        # the cells of the pairs two apart, (0, 2) and (1, 3), which are
        # missing: empty, not 0.
        self.assertEqual(np.nan_to_num(raster[1], nan=-1).tolist(), [-1, 0.2, -1, 0.6, -1, 0.8, -1, -1])
        # Row 3, 1.75 down, is inside the pair three apart only under its middle.
        self.assertEqual(np.nan_to_num(raster[3], nan=-1).tolist(), [-1, -1, -1, 0.4, -1, -1, -1, -1])
        # Two ranks a pixel: runs of two ranks, each block the highest of its
        # pairs (0.4 and 0.6 in the block of ranks 0-1 with 2-3).
        coarse = triangle_raster(i, j, ld, 4, (-0.5, 3.5), 2.0, (1, 2))
        self.assertEqual(np.nan_to_num(coarse, nan=-1).tolist(), [[0.6, -1]])


@needs("matplotlib")
class References(drawn_set):
    def test_each_snp_takes_its_highest_reference(self):
        import numpy as np
        from weighted_ld_tools.reference_snps import best_reference, bin_colours, BIN_COLOURS, NO_VALUE_COLOUR
        # SNPs 0..5; references 2 and 4.
        a, b = np.array([0, 2, 4, 1, 3, 2]), np.array([2, 1, 0, 4, 2, 4])
        ld = np.array([0.3, 0.85, 0.5, 0.1, 0.65, 0.9])
        best, value = best_reference(6, [2, 4], a, b, ld)
        self.assertEqual(best.tolist(), [1, 0, 0, 0, 1, -1])
        self.assertEqual(np.nan_to_num(value, nan=-1).tolist(), [0.5, 0.85, -1, 0.65, -1, -1])
        colours = bin_colours(np.array([0.8, 0.79, 0.6, 0.4, 0.2, 0.19, -0.5, np.nan]))
        self.assertEqual(colours.tolist(), [BIN_COLOURS[0], BIN_COLOURS[1], BIN_COLOURS[1], BIN_COLOURS[2],
                                            BIN_COLOURS[3], BIN_COLOURS[4], BIN_COLOURS[4], NO_VALUE_COLOUR])

    def test_the_track_in_each_style(self):
        from weighted_ld_tools.reference_snps import BIN_COLOURS, NO_VALUE_COLOUR
        # s3's partners: s2 (0.9) and s4 (0.5); s6's: s5 (0.871621); s1 has
        # no pair with either, and with s3 alone neither have s5 and s6.
        for style, names, title, points, no_value in (
                ("arcs", ["s3"], "LD value with", {(BIN_COLOURS[0], 0), (BIN_COLOURS[2], 0)}, "3 SNPs"),
                ("heatmap", ["s3", "s6"], "highest LD value",
                 {(BIN_COLOURS[0], 0), (BIN_COLOURS[2], 0), (BIN_COLOURS[0], 1)}, "1 SNP"),
                ("both", ["s3", "s6"], "highest LD value",
                 {(BIN_COLOURS[0], 0), (BIN_COLOURS[2], 0), (BIN_COLOURS[0], 1)}, "1 SNP")):
            with self.subTest(style, names=names):
                root = ElementTree.parse(self.draw("locus.svg", style=style, reference_names=names)).getroot()
                texts = [t.text for t in root.iter(SVG + "text")]
                for name in names:
                    self.assertIn("  " + name, texts)
                self.assertIn(title, texts)
                self.assertIn("0.8 or more", texts)
                self.assertIn("no pair with a reference in the LD table (%s): below the table's cut-off, "
                              "or not computed" % no_value, texts)
                self.assertIn("not in the LD table", " ".join(texts))  # the legend's, in two lines
                # A scale of 0 to 1 in each reference's row.
                self.assertEqual([t for t in texts if t in ("0", "0.5", "1")], ["0", "0.5", "1"] * len(names))
                # The SNPs on the axis take their bins' colours, not the genes'.
                self.assertNotIn("SNP in a gene", texts)
                axis = next(g for g in root.iter(SVG + "g") if g.get("id") == "snps-by-reference")
                self.assertEqual({u.get("style").split("fill: ")[1][:7] for u in axis.iter(SVG + "use")},
                                 {colour for colour, _ in points} | {NO_VALUE_COLOUR})
                # Each point's colour, and its row: the track's rows are
                # a fixed height apart, the first one highest.
                track = next(g for g in root.iter(SVG + "g") if g.get("id") == "reference-values")
                drawn = [(u.get("style").split("fill: ")[1][:7], float(u.get("y"))) for u in track.iter(SVG + "use")]
                top = min(y for _, y in drawn)
                row_height = 0.45 * 72
                self.assertEqual({(colour, int((y - top) // row_height)) for colour, y in drawn}, points)

    def test_an_unknown_reference(self):
        with self.assertRaisesRegex(tool_error, r"\Aset: has no SNP 'rs9', named by --reference\Z"):
            self.draw("locus.png", reference_names=["s1", "rs9"], folder="set")


@needs("matplotlib")
class GeneRows(temporary_folder):
    def test_named_genes_do_not_overlap_and_the_rest_are_unnamed(self):
        from weighted_ld_tools.locus_picture import GENE_FONT, MOST_ROWS, gene_rows
        from weighted_ld_tools.picture_files import text_width
        rng = random.Random(7)
        genes = [gene("G%d" % i, start, start + rng.randint(0, 40000))
                 for i, start in enumerate(rng.randint(0, 2000000) for _ in range(400))]
        mb_per_point = 2.0 / 700
        placed = gene_rows(genes, 0, 2.05, mb_per_point)
        self.assertEqual(len(placed), 400)
        extents = {}
        for g, row, named in placed:
            self.assertLess(row, MOST_ROWS)
            if named:
                middle, half = (g.start + g.end) / 2e6, text_width(g.label, GENE_FONT) * mb_per_point / 2
                extents.setdefault(row, []).append((min(g.start / 1e6, middle - half), max(g.end / 1e6, middle + half)))
        for row, spans in extents.items():
            spans.sort()
            for (_, end), (start, _) in zip(spans, spans[1:]):
                self.assertLess(end, start, "row %d" % row)
        self.assertTrue(any(not named for _, _, named in placed))

    def test_spread_labels(self):
        from weighted_ld_tools.locus_picture import spread
        for xs in ([0.0, 0.0, 0.0], [1.0, 1.1, 5.0], [2.0]):
            placed = spread(xs, 1.0)
            self.assertTrue(all(b - a >= 1.0 - 1e-9 for a, b in zip(placed, placed[1:])), placed)
            self.assertAlmostEqual(sum(placed), sum(xs))


NODE_TABLE = "snp\tposition\tweight\tgenes\tdegree\tvalue_sum\n" + "".join(
    "rs%d\t%d\t%s\t%s\t%d\t%f\n" % (i, 1000000 + 500 * i, "0.8" if i % 3 == 0 else "0.4",
                                    "G%d" % (i // 30) if i % 3 == 0 else ".", 1 + i % 17, 0.3 * (1 + i % 17))
    for i in range(3000))


# Two genes named U6 far apart, and one named "A,B" (as weighted_ld_prepare
# writes it: A_B), told apart by their keys.
KEYED_TABLE = ("snp\tposition\tweight\tgenes\tdegree\tvalue_sum\tgene_keys\n"
               "rs1\t1000000\t0.8\tU6\t3\t1.0\tENSG1\n"
               "rs2\t1500000\t0.4\t.\t2\t1.0\t.\n"
               "rs3\t2000000\t0.8\tA_B,U6\t1\t1.0\tENSG2,ENSG3\n"
               "rs4\t30000000\t0.8\tU6\t1\t1.0\tENSG3\n")


@needs("matplotlib")
class ChromosomeOverview(temporary_folder):
    def draw(self, text, name="overview.svg", ld_cutoff=None):
        from weighted_ld_tools.chromosome_picture import draw_chromosome
        from weighted_ld_tools.node_table import read_node_table
        with open(self.path("nodes.tsv"), "w") as out:
            out.write(text)
        draw_chromosome(read_node_table(self.path("nodes.tsv")), self.path(name), "chr9", ld_cutoff=ld_cutoff)
        return self.path(name)

    def texts(self, text, ld_cutoff=None):
        root = ElementTree.parse(self.draw(text, ld_cutoff=ld_cutoff)).getroot()
        return [t.text for t in root.iter(SVG + "text")]

    def test_title_counts(self):
        # A table without gene_keys, as weighted_ld_prepare wrote it before:
        # its genes by name.
        texts = self.texts(NODE_TABLE)
        self.assertIn("chr9: 3,000 SNPs with an LD pair (SNPs without one are not in the node table), "
                      "1.00-2.50 Mb, 1,000 in genes (33%)", texts)
        self.assertIn("degree (partners in the LD table, cut-off not given): median 9, highest 17 (rs16 at "
                      "1.008 Mb); 100 genes with SNPs", texts)

    def test_counts_of_one_are_said_in_the_singular(self):
        from weighted_ld_tools.picture_files import count
        for number, what, text in ((1, "genes with SNPs", "1 gene with SNPs"), (2, "genes with SNPs", "2 genes with SNPs"),
                                   (1, "SNPs", "1 SNP"), (0, "pairs", "0 pairs"), (1, "in genes", "1 in genes"),
                                   (1234, "pairs", "1,234 pairs")):
            self.assertEqual(count(number, what), text)

    def test_genes_of_one_name_stay_apart(self):
        from weighted_ld_tools.node_table import read_node_table
        with open(self.path("keyed.tsv"), "w") as out:
            out.write(KEYED_TABLE)
        spans = read_node_table(self.path("keyed.tsv")).gene_spans
        self.assertEqual(spans, {"ENSG1": (1000000, 1000000), "ENSG2": (2000000, 2000000),
                                 "ENSG3": (2000000, 30000000)})
        texts = self.texts(KEYED_TABLE, ld_cutoff=0.2)
        self.assertIn("degree (partners at LD value \u2265 0.2): median 1.5, highest 3 (rs1 at 1.000 Mb); "
                      "3 genes with SNPs", texts)
        self.assertIn("degree (LD value \u2265 0.2)", texts)
        self.assertIn("(1 Mb bins)", texts)

    def test_gene_density_counts_each_gene_once_in_bins_of_a_megabase(self):
        import numpy as np
        from weighted_ld_tools.chromosome_picture import density_bins, genes_per_mb
        for low, high, width in ((0.2, 138.4, 1), (10.5, 20.5, 1), (1.0, 2.5, 0.1), (30.0, 30.004, 0.001)):
            with self.subTest(low=low, high=high):
                bins = density_bins(low, high)
                self.assertTrue(np.allclose(np.diff(bins), width))
                self.assertTrue(bins[0] <= low < bins[1] and bins[-2] <= high <= bins[-1], bins)
                self.assertAlmostEqual(bins[0] / width, round(bins[0] / width))
        # A gene over three bins counts once, at the middle of its SNPs; two
        # genes in one bin count two.
        density = genes_per_mb([(1100000, 3900000), (5200000, 5300000), (5400000, 5400000)],
                               np.arange(0, 7.0))
        self.assertEqual(list(density), [0, 0, 1, 0, 0, 2])

    def test_node_table_errors(self):
        cases = [("snp\tposition\tweight\tgenes\n", r"nodes.tsv:1: no 'degree' column; the header names snp, "
                                                   r"position, weight, genes$"),
                 ("snp\tposition\tgenes\tdegree\nrs1\t100\t.\n",
                  r"nodes.tsv:2: expected 4 tab-separated fields, found 3$"),
                 ("snp\tposition\tgenes\tdegree\nrs1\t100\t.\tmany\n", r"nodes.tsv:2: degree is not a signed 32-bit "
                                                                       r"integer: 'many'$"),
                 ("snp\tposition\tgenes\tdegree\n", r"nodes.tsv: holds no SNP$")]
        for text, message in cases:
            with self.subTest(message), self.assertRaisesRegex(tool_error, message):
                self.draw(text)
