"""weighted_ld_plot's page, read as a file: self-contained (nothing that a
browser would fetch), the data in it decoded back to the set, the licence
carried, its size for 100,000 pairs and what a larger set leaves out, and
the heatmap's cut and map lines as weighted_ld_plot decided them. The
page in a browser is tested in page_browser_test.py."""

import base64
import html.parser
import json
import os
import random
import struct
import xml.etree.ElementTree as ElementTree

from set_fixtures import PAIRS, SNPS, TOOLS, needs, run_command, temporary_folder, write_set
from weighted_ld_tools.html_page import PAGE_PAIRS, page_text
from weighted_ld_tools.set_folder import ld_network

LICENSE = os.path.join(TOOLS, "..", "..", "LICENSE")
SVG = "{http://www.w3.org/2000/svg}"


class fetched_addresses(html.parser.HTMLParser):
    """Every address a browser would fetch: src and href attributes, and
    CSS url(...) and @import; and the scripts' attributes."""

    def __init__(self):
        super().__init__()
        self.addresses, self.scripts, self.in_style = [], [], False

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        self.addresses += [attributes[a] for a in ("src", "href", "data", "poster", "srcset") if a in attributes]
        if tag == "script":
            self.scripts.append(attributes)
        self.in_style = tag == "style"

    def handle_data(self, text):
        if self.in_style and ("url(" in text or "@import" in text):
            self.addresses.append(text)


def page_json(text):
    start = text.index('<script type="application/json" id="ld-data">') + len('<script type="application/json" id="ld-data">')
    return json.loads(text[start:text.index("</script>", start)])


def unpacked(text, signed):
    raw = base64.b64decode(text)
    return list(struct.unpack("<%d%s" % (len(raw) // 4, "i" if signed else "I"), raw))


def made_up_network(snp_count, pair_count, seed=1):
    """A network of snp_count SNPs, each paired with its next ones until
    pair_count pairs, values with six decimals."""
    rng = random.Random(seed)
    network = ld_network()
    network.names = ["rs%d" % (10000000 + 17 * i) for i in range(snp_count)]
    network.positions = [20000000 + 800 * i + rng.randint(0, 700) for i in range(snp_count)]
    network.snp_genes = [["GENE%d" % (i // 90)] if i % 3 else [] for i in range(snp_count)]
    distance = 1
    while len(network.sources) < 2 * pair_count:
        for i in range(snp_count - distance):
            if len(network.sources) == 2 * pair_count:
                break
            ld = rng.randint(0, 1000000) / 1e6
            j = i + distance
            network.sources += [i, j]
            network.targets += [j, i]
            network.values += [ld + (0.4 if not network.snp_genes[j] else 0), ld + (0.4 if not network.snp_genes[i] else 0)]
            network.lds += [ld, ld]
        distance += 1
    return network


class Page(temporary_folder):
    def write(self, *options, **set_files):
        write_set(self.path("set"), **set_files)
        status = run_command("weighted_ld_plot", self.path("set"), "-o", self.path("page.html"), *options)
        self.assertEqual(status, (0, "", ""))
        with open(self.path("page.html"), encoding="utf-8") as page:
            return page.read()

    def test_nothing_is_fetched(self):
        text = self.write("--chromosome-name", "9")
        parser = fetched_addresses()
        parser.feed(text)
        self.assertEqual(parser.addresses, [])
        self.assertEqual(parser.scripts, [{"type": "application/json", "id": "ld-data"}, {}])
        self.assertNotIn("http:", text)
        self.assertNotIn("https:", text)

    def test_the_data_decode_to_the_set(self):
        pairs = PAIRS + [("s4", "s2", "0.3")]
        data = page_json(self.write("--chromosome-name", "9", pairs=pairs))
        self.assertEqual(data["heading"], "chr9:1,000-6,000 (5 kb)")
        self.assertEqual(data["summary"], "6 SNPs, 6 pairs, 2 SNPs in genes")
        snps = data["snps"]
        self.assertEqual(snps["names"], [name for name, _ in SNPS])
        self.assertEqual(unpacked(snps["positions"], True), [p for _, p in SNPS])
        self.assertEqual(snps["genes"], ["", "GENEA", "GENEA, ENSG2", "", "", ""])
        self.assertEqual(unpacked(snps["degrees"], False), [2, 3, 2, 2, 2, 1])
        self.assertEqual(snps["weights"], [0.4, 0.8, 0.8, 0.4, 0.4, 0.4])
        self.assertEqual(data["genes"], [["GENEA", 1500, 3000], ["ENSG2", 2500, 3500]])
        got = data["pairs"]
        columns = zip(*(unpacked(got[key], key not in ("left", "right"))
                        for key in ("left", "right", "ld", "forward", "backward")))
        # Weakest first; each pair's left SNP first, with the line from it.
        self.assertEqual(list(columns), [
            (0, 1, 24000, 24000, 424000), (0, 4, 250000, 650000, 650000), (1, 3, 300000, 700000, 300000),
            (2, 3, 500000, 900000, 500000), (4, 5, 871621, 1271621, 1271621), (1, 2, 900000, 900000, 900000)])
        self.assertEqual((got["total"], data["leftOut"], data["scale"]), (6, "", [0.0, 1.0]))

    def test_min_value_leaves_pairs_out_and_says_so(self):
        data = page_json(self.write("--min-value", "0.5"))
        self.assertEqual(unpacked(data["pairs"]["ld"], True), [500000, 871621, 900000])
        self.assertEqual(data["leftOut"], "2 pairs of LD value below 0.5 (--min-value) are left out.")
        self.assertEqual(data["minValue"], 0.5)

    def test_the_heatmap_is_cut_as_the_picture_is(self):
        # The fixture's pairs are 1 SNP apart but s1-s5 (0.25), 4 apart; a
        # chain of 40 SNPs and one pair of its ends is cut at 1 by default.
        chain = [("c%d" % i, 1000 * (i + 1)) for i in range(40)]
        chained = [(a, b, "0.%d" % (5 + i % 4)) for i, ((a, _), (b, _)) in enumerate(zip(chain, chain[1:]))]
        chained.append(("c0", "c39", "0.125"))
        one_apart = "heatmap: the 4 pairs up to 1 SNP apart (80.0%); 1 pair farther apart not drawn (LD value 0.25 " \
                    "at most; --max-depth)"
        for options, set_files, depth, note in (
                ((), {}, None, ""),
                (("--max-depth", "1"), {}, 1, one_apart),
                (("--max-depth", "3"), {}, 3, one_apart.replace("1 SNP apart", "3 SNPs apart")),
                (("--max-depth", "4"), {}, None, ""),
                (("--max-depth", "0"), {}, None, ""),
                # --min-value leaves s1-s5 out before the cut.
                (("--max-depth", "1", "--min-value", "0.5"), {}, None, ""),
                ((), {"snps": chain, "pairs": chained}, 1,
                 "heatmap: the 39 pairs up to 1 SNP apart (97.5%); 1 pair farther apart not drawn (LD value 0.125 at "
                 "most; --max-depth)"),
                (("--max-depth", "0"), {"snps": chain, "pairs": chained}, None, "")):
            with self.subTest(options=options, snps=len(set_files.get("snps", SNPS))):
                heatmap = page_json(self.write(*options, **set_files))["heatmap"]
                self.assertEqual((heatmap["depth"], heatmap["note"]), (depth, note))
                self.assertEqual(heatmap["mapSteps"], [[1, 1, ""]])

    @needs("matplotlib")
    def test_the_page_says_what_the_picture_says(self):
        # 700 SNPs, each paired with the next 5, and 30 pairs 300 apart:
        # cut at 5, and every 3rd map line of the whole locus.
        snps = [("m%d" % i, 5000 + 1000 * i) for i in range(700)]
        pairs = [(snps[i][0], snps[j][0], "0.%03d" % ((7 * i + j) % 1000)) for i in range(700)
                 for j in range(i + 1, min(700, i + 6))]
        pairs += [(snps[i][0], snps[i + 300][0], "0.0%02d" % i) for i in range(30)]
        data = page_json(self.write(snps=snps, pairs=pairs))["heatmap"]
        self.assertEqual(data["depth"], 5)
        self.assertEqual(data["mapSteps"][:3], [[1, 1, ""], [301, 2, "map lines: every 2nd SNP"],
                                                [601, 3, "map lines: every 3rd SNP"]])
        self.assertEqual(run_command("weighted_ld_plot", self.path("set"), "-o", self.path("heatmap.svg"), "--style",
                                     "heatmap"), (0, "", ""))
        texts = [t.text for t in ElementTree.parse(self.path("heatmap.svg")).getroot().iter(SVG + "text")]
        self.assertIn(data["note"] + "; map lines: every 3rd SNP", texts)
        self.assertTrue(data["note"].startswith("heatmap: the 3,485 pairs up to 5 SNPs apart (99.1%); 30 pairs "))

    def test_names_cannot_end_the_script(self):
        odd = "</script><b>"
        snps = [(odd, 1000)] + SNPS[1:]
        text = self.write(snps=snps, pairs=[(odd, "s2", "0.5")])
        self.assertEqual(text.count("</script>"), 2)
        self.assertEqual(page_json(text)["snps"]["names"][0], odd)

    def test_no_library_needed(self):
        for library in ("matplotlib", "numpy", "networkx"):
            os.makedirs(self.path("fake", library))
            with open(self.path("fake", library, "__init__.py"), "w") as fake:
                fake.write("raise ImportError('No module named %r' % __name__, name=__name__)\n")
        write_set(self.path("set"))
        self.assertEqual(run_command("weighted_ld_plot", self.path("set"), "-o", self.path("page.html"),
                                     environment={"PYTHONPATH": self.path("fake")}), (0, "", ""))
        self.assertGreater(os.path.getsize(self.path("page.html")), 10000)

    def test_the_licence_is_carried(self):
        with open(LICENSE) as licence:
            want = licence.read()
        self.assertIn("const LICENCE = `%s`;" % want, self.write())


class Size(temporary_folder):
    def test_100000_pairs_fit_in_5_mb(self):
        text = page_text(made_up_network(2000, 100000), "9")
        self.assertLess(len(text.encode("utf-8")), 5000000)
        self.assertEqual(page_json(text)["leftOut"], "")

    def test_a_larger_set_keeps_the_strongest_pairs_and_says_so(self):
        network = made_up_network(2500, 130000)
        data = page_json(page_text(network, "9"))
        kept = unpacked(data["pairs"]["ld"], True)
        everything = sorted(round(ld * 1e6) for ld in network.lds[0::2])
        self.assertEqual(len(kept), PAGE_PAIRS)
        self.assertEqual(sorted(kept), everything[-PAGE_PAIRS:])
        weakest, strongest_left_out = everything[-PAGE_PAIRS], everything[-PAGE_PAIRS - 1]
        self.assertEqual(data["leftOut"], "This page holds the 100,000 pairs of highest LD value, %.6f and above; the "
                         "other 30,000 pairs, of %s values, are left out, to keep the page small." %
                         (weakest / 1e6, "lower or equal" if weakest == strongest_left_out else "lower"))
