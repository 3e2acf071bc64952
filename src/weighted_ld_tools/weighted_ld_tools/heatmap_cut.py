"""Where the LD heatmap's triangle is cut, how many of its map lines are
drawn, and the note that says what that leaves out: in plain Python, so that
the pictures (ld_heatmap) and the page (html_page, which needs no library)
follow the one rule.

A pair's depth is how many SNPs apart it is in their order by position. A
few weak pairs far apart would make the triangle deep and its LD blocks a
thin band along the top edge, so the triangle is cut at the least depth
that holds DEPTH_QUANTILE of the pairs, where that is at most half the
deepest pair's, or at a depth given. Above MOST_MAP_LINES SNPs, the map
lines of every k-th SNP in the order are drawn, which keeps them apart."""

import math
from typing import NamedTuple, Optional

from .words import count, ordinal

DEPTH_QUANTILE = 0.95  # the share of the pairs a cut triangle holds, by default
MOST_MAP_LINES = 300


class heatmap_cut(NamedTuple):
    depth: Optional[int]  # the most SNPs apart of the pairs drawn; None: the whole triangle
    kept: int  # the pairs drawn
    of: int  # the pairs with a cell (a SNP's pair with itself has none)
    strongest_left: Optional[float]  # the highest LD value below the cut, None where none is


def cut_depth(apart, max_depth=None):
    """The depth of the cut of the pairs `apart` SNPs apart, or None where
    the triangle is drawn whole: max_depth where given (0 for whole), else
    the least depth that holds DEPTH_QUANTILE of the pairs, where that is at
    most half the deepest pair's. A depth as deep as every pair is None."""
    apart = sorted(a for a in apart if a)
    if max_depth == 0 or not apart:
        return None
    depth = max_depth
    if depth is None:
        depth = apart[math.ceil(DEPTH_QUANTILE * len(apart)) - 1]
        if 2 * depth > apart[-1]:
            return None
    return depth if depth < apart[-1] else None


def cut_of(apart, lds, max_depth=None):
    """The cut of the pairs `apart` SNPs apart whose LD values are lds."""
    depth = cut_depth(apart, max_depth)
    kept = of = 0
    strongest_left = None
    for distance, ld in zip(apart, lds):
        if not distance:
            continue
        of += 1
        if depth is None or distance <= depth:
            kept += 1
        elif strongest_left is None or ld > strongest_left:
            strongest_left = ld
    return heatmap_cut(depth, kept, of, strongest_left)


def map_step(n):
    """Every how many SNPs in the order a map line is drawn, of n."""
    return max(1, math.ceil(n / MOST_MAP_LINES))


def heatmap_note(cut):
    """Which pairs have no cell, or '' where every pair has one."""
    if cut.depth is None:
        return ""
    return ("heatmap: the %s up to %s apart (%.1f%%); %s farther apart not drawn (LD value %g at most; --max-depth)" %
            (count(cut.kept, "pairs"), count(cut.depth, "SNPs"), 100 * cut.kept / cut.of,
             count(cut.of - cut.kept, "pairs"), cut.strongest_left))


def map_note(step):
    return "map lines: every %s SNP" % ordinal(step) if step > 1 else ""


def left_out_text(cut, step):
    """The note under the triangle: its cut, and the map lines drawn."""
    return "; ".join(filter(None, (heatmap_note(cut), map_note(step))))


def map_steps(n):
    """For views of up to n SNPs: [least SNPs, map_step, map_note] where
    the step rises, from 1 SNP on."""
    steps = []
    for snps in range(1, n + 1):
        step = map_step(snps)
        if not steps or step != steps[-1][1]:
            steps.append([snps, step, map_note(step)])
    return steps
