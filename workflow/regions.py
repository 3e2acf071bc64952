"""The regions of the config key regions: gene names and C:START-END ranges.

Each region is given to weighted_ld_prepare --region as written, and names
its result files: RESULTS/regions/NAME.*, NAME being the text with ':'
written as '_'. A text that cannot name a file is refused, never changed.
What a region is (a range, or a gene, and on which chromosome) is found by
weighted_ld_prepare --check, as --region finds it (study_files.py).
"""
import re
from dataclasses import dataclass

# Letters, digits and _ . , -, not first a dot or a dash: a file's name in
# RESULTS/regions, never a path or an option.
FILE_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.,-]{0,99}")


@dataclass
class region:
    text: str  # as written: weighted_ld_prepare's --region
    name: str  # the result files' name
    chromosome: str = None  # the chromosome whose LD table it is cut from, once found


def texts_of(value):
    """The texts asked for: a list, or one text (several separated by
    blanks); None when the value is neither."""
    if value is None or value == "":
        return []
    if isinstance(value, list):
        items = value
    elif isinstance(value, (str, int, float)) and not isinstance(value, bool):
        items = str(value).split()
    else:
        return None
    if any(isinstance(item, (dict, list, bool)) or item is None for item in items):
        return None
    return [str(item) for item in items]


def configured_regions(value, printable):
    """The regions of the config value, each once, and the problems found,
    each one line. printable quotes a text for a message."""
    texts = texts_of(value)
    if texts is None:
        return [], [f"config: 'regions' must be a list of gene names and ranges C:START-END, not {printable(value)}"]
    regions, problems, by_name = [], [], {}
    for text in texts:
        name = text.replace(":", "_")
        if name in by_name:
            if by_name[name].text != text:
                problems.append(f"config: 'regions': {printable(by_name[name].text)} and {printable(text)} would"
                                f" both be written as regions/{name}.*")
            continue
        if not FILE_NAME.fullmatch(name):
            problems.append(f"config: 'regions': {printable(text)} cannot name a file: a region's name holds letters,"
                            " digits and _ . , - (':' written as '_'); give the gene's ID, or its range C:START-END")
            continue
        by_name[name] = region(text, name)
        regions.append(by_name[name])
    return regions, problems
