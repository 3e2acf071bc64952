"""weighted_ld_plot's page in a real browser: Debian's chromium, headless,
driven through chromedriver by python3-selenium, with the page opened from
its file. Pointing at a SNP and at a heatmap cell shows their tooltips;
clicking a SNP marks its partners on the canvas and lists their values (a
screenshot of the page then goes to the build folder,
weighted_ld_page_click.png); the slider hides the pairs below its value;
the wheel zooms around the pointer and a drag pans; the heatmap is drawn
down to weighted_ld_plot's cut (--max-depth, or where it cuts by default)
and says what it leaves out, and its map lines are thinned above 300 SNPs.
After each test the
browser's console holds no error and the browser asked for nothing but the
page's own file.

The expected values come from the set's definition and weighted_ld's lines
as set_fixtures computes them, not from the page's code. Skipped, with the
Debian packages named, where chromium, chromium-driver or python3-selenium
is missing."""

import importlib
import json
import os
import re
import shutil
import tempfile
import unittest

from set_fixtures import TOOLS, block_locus, run_command, weighted_output, write_set

CHROMIUM, CHROMEDRIVER = "/usr/bin/chromium", "/usr/bin/chromedriver"
WIDTH, HEIGHT = 1400, 1500


def missing_packages():
    missing = [package for path, package in ((CHROMIUM, "chromium"), (CHROMEDRIVER, "chromium-driver"))
               if not os.access(path, os.X_OK)]
    try:
        importlib.import_module("selenium")
    except ImportError:
        missing.append("python3-selenium")
    return missing


def build_folder():
    return os.path.abspath(os.environ.get("WEIGHTED_LD_BUILD", os.path.join(TOOLS, "..", "..", "build")))


class locus:
    """The set's SNPs, genes and pairs, and what the page must show of them."""

    def __init__(self, snps_genes_pairs=None):
        self.snps, self.genes, self.pairs = snps_genes_pairs or block_locus()
        self.position = dict(self.snps)
        lines = weighted_output(self.snps, self.genes, self.pairs).split()
        self.value = {(lines[i], lines[i + 1]): lines[i + 2] for i in range(0, len(lines), 3)}
        self.labels = {name: [g[1] if g[1] != "." else g[0] for g in self.genes if g[3] <= p <= g[4]]
                       for name, p in self.snps}

    def ld(self, a, b):
        """The LD value to six decimals: the line into a SNP in a gene."""
        if self.labels[b]:
            return self.value[a, b]
        return "%.6f" % (float(self.value[a, b]) - 0.4)

    def partners(self, snp, minimum=0.0):
        """(partner, position, LD, value snp -> partner, value partner -> snp),
        strongest first."""
        rows = []
        for a, b, _ in self.pairs:
            if snp in (a, b):
                other = b if a == snp else a
                if float(self.ld(snp, other)) >= minimum:
                    rows.append((other, "{:,}".format(self.position[other]), self.ld(snp, other),
                                 self.value[snp, other], self.value[other, snp]))
        return sorted(rows, key=lambda row: (-float(row[2]), self.position[row[0]]))


@unittest.skipIf(missing_packages(), "needs %s (Debian: apt-get install %s)" %
                 (", ".join(missing_packages()), " ".join(missing_packages())))
class PageInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        cls.folder = tempfile.mkdtemp()
        cls.locus = locus()
        write_set(os.path.join(cls.folder, "set"), snps=cls.locus.snps, genes=cls.locus.genes, pairs=cls.locus.pairs)
        cls.page_file = os.path.join(cls.folder, "page.html")
        status = run_command("weighted_ld_plot", os.path.join(cls.folder, "set"), "-o", cls.page_file,
                             "--chromosome-name", "9")
        assert status == (0, "", ""), status
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless", "--disable-gpu", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync", "--no-first-run",
                         "--user-data-dir=" + os.path.join(cls.folder, "profile"),
                         "--window-size=%d,%d" % (WIDTH, HEIGHT), "--force-device-scale-factor=1"):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        cls.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.folder)

    def setUp(self):
        self.driver.get("file://" + self.page_file)
        self.canvas = self.driver.find_element("id", "canvas")

    def tearDown(self):
        errors = [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])
        # The page's requests: only its own file; and none to a network
        # from any document (the browser's new-tab page makes its own
        # chrome:// requests).
        page, from_page, to_network = "file://" + self.page_file, set(), []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                if message["params"].get("documentURL") == page:
                    from_page.add(url)
                if re.match(r"(https?|wss?|ftp):", url):
                    to_network.append(url)
        self.assertEqual((from_page, to_network), ({page}, []))

    def page(self, script, *arguments):
        return self.driver.execute_script("return " + script, *arguments)

    def pointer(self, x, y, click=False):
        """Moves the mouse to (x, y) on the canvas, in CSS pixels, and clicks there."""
        from selenium.webdriver.common.action_chains import ActionChains
        box = self.page("arguments[0].getBoundingClientRect()", self.canvas)
        actions = ActionChains(self.driver)
        actions.w3c_actions.pointer_action.move_to_location(round(box["x"] + x), round(box["y"] + y))
        if click:
            actions.w3c_actions.pointer_action.click()
        actions.perform()

    def tooltip(self):
        from selenium.webdriver.support.ui import WebDriverWait
        tip = self.driver.find_element("id", "tooltip")
        WebDriverWait(self.driver, 10).until(lambda _: tip.is_displayed())
        return tip.text.splitlines()

    def point_at(self, name, click=False):
        point = self.page("ldPage.snpPoint(arguments[0])", name)
        self.pointer(point["x"], point["y"], click)

    def test_hover_shows_a_snp(self):
        # A SNP in a gene and one outside every gene.
        inside = next(name for name, _ in self.locus.snps[20:] if self.locus.labels[name])
        outside = next(name for name, _ in self.locus.snps[20:] if not self.locus.labels[name])
        for name in (inside, outside):
            with self.subTest(name):
                self.point_at(name)
                degree = sum(name in pair[:2] for pair in self.locus.pairs)
                self.assertEqual(self.tooltip(), [
                    name, "position chr9:{:,}".format(self.locus.position[name]),
                    "genes: " + (", ".join(self.locus.labels[name]) or "none"), "degree %d" % degree,
                    "weight 0.8 (in a gene)" if self.locus.labels[name] else "weight 0.4 (outside genes)"])

    def test_hover_shows_a_heatmap_cell(self):
        a, b = self.locus.snps[40][0], self.locus.snps[47][0]
        point = self.page("ldPage.cellPoint(arguments[0], arguments[1])", a, b)
        self.pointer(point["x"], point["y"])
        self.assertEqual(self.tooltip(), [
            "%s \u2013 %s" % (a, b), "LD value " + self.locus.ld(a, b), "%s \u2192 %s: %s" % (a, b, self.locus.value[a, b]),
            "%s \u2192 %s: %s" % (b, a, self.locus.value[b, a]),
            "{:,} bp apart".format(self.locus.position[b] - self.locus.position[a])])

    def partner_marks(self):
        """The SNPs whose mark on the axis is drawn in the partners' colour:
        the canvas's pixel just below the axis, where no arc reaches."""
        return self.page("""(() => {
            const context = document.getElementById('canvas').getContext('2d'), marked = [];
            for (const name of arguments[0]) {
              const p = ldPage.snpPoint(name);
              const [r, g, b] = context.getImageData(Math.round(p.x), p.y + 5, 1, 1).data;
              if (r === 255 && g === 140 && b === 0) marked.push(name);
            }
            return marked; })()""", [name for name, _ in self.locus.snps])

    def partner_table(self):
        rows = self.driver.find_elements("css selector", "#partners tbody tr")
        return [tuple(cell.text for cell in row.find_elements("tag name", "td")) for row in rows]

    def test_click_shows_the_partners(self):
        name = next(name for name, _ in self.locus.snps[60:] if self.locus.labels[name])
        self.point_at(name, click=True)
        self.assertEqual(self.page("ldPage.selected()"), name)
        want = self.locus.partners(name)
        self.assertEqual(self.partner_table(), want)
        self.assertEqual(sorted(self.partner_marks()), sorted(row[0] for row in want))
        self.assertTrue(self.driver.find_element("id", "partners").text.startswith(
            "%s at chr9:{:,}: %d partners shown.".format(self.locus.position[name]) % (name, len(want))))
        self.driver.save_screenshot(os.path.join(build_folder(), "weighted_ld_page_click.png"))
        # A click away from every SNP clears it.
        self.pointer(5, 5, click=True)
        self.assertIsNone(self.page("ldPage.selected()"))
        self.assertEqual(self.partner_table(), [])

    def test_slider_hides_weaker_pairs(self):
        from selenium.webdriver.common.keys import Keys
        total = len(self.locus.pairs)
        self.assertEqual(self.page("ldPage.drawn()"), {"arcs": total, "cells": total, "shown": total})
        self.driver.find_element("id", "min-value").send_keys(*[Keys.ARROW_RIGHT] * 50)
        self.assertEqual(self.driver.find_element("id", "min-value-text").text, "0.50")
        strong = sum(float(self.locus.ld(a, b)) >= 0.5 for a, b, _ in self.locus.pairs)
        self.assertLess(strong, total * 0.8)
        self.page("new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)))")
        self.assertEqual(self.page("ldPage.drawn()"), {"arcs": strong, "cells": strong, "shown": strong})
        self.assertEqual(self.driver.find_element("id", "shown").text, "{:,} of {:,} pairs shown".format(strong, total))
        # A SNP's partners: only those at 0.5 or more.
        name = self.locus.snps[100][0]
        self.point_at(name, click=True)
        want = self.locus.partners(name, 0.5)
        self.assertEqual(self.partner_table(), want)
        self.assertEqual(sorted(self.partner_marks()), sorted(row[0] for row in want))
        hidden = len(self.locus.partners(name)) - len(want)
        self.assertIn("%d partners shown, %d below the slider's value." % (len(want), hidden),
                      self.driver.find_element("id", "partners").text)

    def open_page(self, snps, pairs, *options):
        """Writes the set's page, with weighted_ld_plot's options, and opens
        it; returns its locus."""
        folder = os.path.join(self.folder, "cut-%d" % len(os.listdir(self.folder)))
        write_set(os.path.join(folder, "set"), snps=snps, genes=self.locus.genes, pairs=pairs)
        self.page_file = os.path.join(folder, "page.html")
        self.assertEqual(run_command("weighted_ld_plot", os.path.join(folder, "set"), "-o", self.page_file,
                                     "--chromosome-name", "9", *options), (0, "", ""))
        self.driver.get("file://" + self.page_file)
        self.canvas = self.driver.find_element("id", "canvas")
        return locus((snps, self.locus.genes, pairs))

    def test_the_heatmap_is_cut(self):
        snps, pairs = self.locus.snps, self.locus.pairs
        # 240 SNPs, each paired with its next 30; and with 20 pairs 200 apart.
        far = pairs + [(snps[i][0], snps[i + 200][0], "0.0%02d" % (10 + i)) for i in range(20)]
        many, _, near = block_locus(snp_count=700, reach=4)
        for snp_set, options, depth, step in (((snps, pairs), ("--max-depth", "10"), 10, 1),
                                              ((snps, pairs), ("--max-depth", "0"), None, 1),
                                              ((snps, far), (), 29, 1),
                                              ((snps, far), ("--max-depth", "0"), None, 1),
                                              ((many, near), (), None, 3)):
            with self.subTest(pairs=len(snp_set[1]), options=options):
                case = self.open_page(*snp_set, *options)
                rank = {name: r for r, (name, _) in enumerate(snp_set[0])}
                apart = {(a, b): abs(rank[b] - rank[a]) for a, b, _ in snp_set[1]}
                self.assertEqual(self.page("JSON.parse(document.getElementById('ld-data').textContent)"
                                           ".heatmap.depth"), depth)
                drawn = self.page("ldPage.drawn()")
                kept = [pair for pair in apart if depth is None or apart[pair] <= depth]
                self.assertEqual((drawn["cells"], drawn["arcs"]), (len(kept) if step == 1 else len(snp_set[1]),
                                                                   len(snp_set[1])))
                self.assertEqual(self.page("ldPage.mapLines()"), len(range(0, len(snp_set[0]), step)) +
                                 ((len(snp_set[0]) - 1) % step > 0))
                note = self.driver.find_element("id", "heatmap-left-out").text
                left_out = [float(case.ld(*pair)) for pair in apart if pair not in kept]
                if depth is not None:
                    self.assertEqual(note, "heatmap: the {:,} pairs up to {} SNPs apart ({:.1f}%); {:,} pairs farther "
                                     "apart not drawn (LD value {:g} at most; --max-depth)".format(
                                         len(kept), depth, 100 * len(kept) / len(apart), len(left_out), max(left_out)))
                else:
                    self.assertEqual(note, "map lines: every 3rd SNP" if step == 3 else "")
                if step == 1:
                    # The deepest cell drawn lies at the heatmap's foot, a
                    # pair below the cut has none, and a cut triangle is
                    # stretched to 150 pixels.
                    deepest = depth or max(apart.values())
                    a, b = next(pair for pair in apart if apart[pair] == deepest)
                    top = self.page("ldPage.cellPoint(arguments[0], arguments[0]).y", a)
                    height = self.page("ldPage.heatHeight()")
                    point = self.page("ldPage.cellPoint(arguments[0], arguments[1])", a, b)
                    self.assertGreater(point["y"] - top, height * deepest / (deepest + 1) - 1)
                    self.pointer(point["x"], point["y"] - 1)
                    self.assertEqual(self.tooltip()[0], "%s \u2013 %s" % (a, b))
                    if depth is not None:
                        self.assertAlmostEqual(height, 150, delta=1)
                        below = next(pair for pair in apart if apart[pair] == depth + 1)
                        point = self.page("ldPage.cellPoint(arguments[0], arguments[1])", *below)
                        x, y = round(point["x"]), round(point["y"] - 0.5 * height / (depth + 1))
                        self.pointer(x, y)
                        self.assertFalse(self.driver.find_element("id", "tooltip").is_displayed())
                        self.assertEqual(self.page("document.getElementById('canvas').getContext('2d')"
                                                   ".getImageData(arguments[0], arguments[1], 1, 1).data[3]", x, y), 0)
                errors = [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
                self.assertEqual(errors, [])

    def test_wheel_zooms_and_drag_pans(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
        low, high = self.page("ldPage.view()")
        self.assertEqual([low, high], self.page("ldPage.whole()"))
        box = self.page("arguments[0].getBoundingClientRect()", self.canvas)
        width = box["width"] - 2 * 14
        x, y = 500, 100
        under = low + (x - 14) / width * (high - low)
        ActionChains(self.driver).scroll_from_origin(ScrollOrigin.from_viewport(round(box["x"] + x),
                                                                                round(box["y"] + y)), 0, -300).perform()
        self.page("new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)))")
        zoomed_low, zoomed_high = self.page("ldPage.view()")
        # exp(-300 * 0.002) of the width, around the position under the pointer.
        self.assertAlmostEqual((zoomed_high - zoomed_low) / (high - low), 0.5488, places=3)
        self.assertAlmostEqual(zoomed_low + (x - 14) / width * (zoomed_high - zoomed_low), under, delta=1)
        self.assertLess(self.page("ldPage.drawn()")["cells"], len(self.locus.pairs))
        # A drag of 200 pixels to the right shows what lay to the left.
        actions = ActionChains(self.driver)
        pointer = actions.w3c_actions.pointer_action
        pointer.move_to_location(round(box["x"] + x), round(box["y"] + y))
        pointer.pointer_down()
        for step in range(1, 5):
            pointer.move_to_location(round(box["x"] + x + 50 * step), round(box["y"] + y))
        pointer.pointer_up()
        actions.perform()
        self.page("new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)))")
        panned_low, panned_high = self.page("ldPage.view()")
        self.assertAlmostEqual(panned_low, zoomed_low - 200 / width * (zoomed_high - zoomed_low), delta=1)
        self.assertAlmostEqual(panned_high - panned_low, zoomed_high - zoomed_low, delta=1e-6)
        self.assertIsNone(self.page("ldPage.selected()"))
        # The view's text and the reset button.
        self.assertRegex(self.driver.find_element("id", "view").text, r"\Achr9:[0-9,]+-[0-9,]+ \([0-9,]+ bp\)\Z")
        self.driver.find_element("id", "reset").click()
        self.page("new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)))")
        self.assertEqual(self.page("ldPage.view()"), [low, high])


if __name__ == "__main__":
    unittest.main()
