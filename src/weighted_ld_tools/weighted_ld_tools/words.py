"""Counts and ordinals as the pictures and the page write them."""


def count(number, what):
    """'2 SNPs in genes', '1 SNP in genes': the first word of what is a
    plural, said once for a count of one."""
    first, _, rest = what.partition(" ")
    if number == 1 and first.endswith("s"):
        what = " ".join(filter(None, (first[:-1], rest)))
    return "{:,} {}".format(number, what)


def ordinal(n):
    suffix = "th" if 10 <= n % 100 <= 20 else {1: "st", 2: "nd", 3: "rd"}.get(n % 10, "th")
    return "%d%s" % (n, suffix)
