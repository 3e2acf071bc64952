"""snakemake with the arguments given, where every download answers with a
stand-in: Snakemake 7 downloads the report page's scripts, styles and
licences while it writes a report, and the tests run without the network.
What the workflow puts in the report (its pictures and their captions) is
written as it would be.

    offline_report.py SNAKEMAKE_ARGUMENT...
"""
import sys

import requests
from snakemake import main


class stand_in:
    status_code = requests.codes.ok

    def __init__(self, url):
        self.text = f"/* {url}: not downloaded in this test */"


requests.get = lambda url, *args, **kwargs: stand_in(url)
sys.argv[0] = "snakemake"
main()
