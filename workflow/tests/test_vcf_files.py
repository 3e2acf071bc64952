"""The workflow's reading of VCF and BCF headers and of {chrom} patterns, on
small files:

    python3 -m unittest discover -s workflow/tests -p 'test_*.py'
"""
import gzip
import os
import shutil
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import vcf_files  # noqa: E402

HEADER = ("##fileformat=VCFv4.2\n##contig=<ID=chr9,length=138394717>\n##contig=<ID=chr22>\n"
          '##INFO=<ID=R2,Number=1,Type=Float,Description="Estimated r2, ID=X">\n'
          '##INFO=<ID=AF,Number=A,Type=Float,Description="AF">\n'
          '##FORMAT=<ID=GT,Number=1,Type=String,Description="GT">\n'
          '##FORMAT=<ID=DS,Number=A,Type=Float,Description="DS">\n'
          "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tP1\n")
RECORDS = "chr22\t100\t.\tA\tG\t.\tPASS\tR2=0.9\tGT\t0|1\nchr9\t100\trs1\tA\tG\t.\tPASS\tR2=0.9\tGT\t0|1\n"


class VcfFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def test_headers_of_each_kind(self):
        text = (HEADER + RECORDS).encode()
        header_text = HEADER.encode() + b"\0"
        bcf = b"BCF\x02\x02" + struct.pack("<I", len(header_text)) + header_text + b"\x00" * 40
        expected = vcf_files.header(info=["R2", "AF"], formats=["GT", "DS"], contigs=["chr9", "chr22"])
        for name, data in [("a.vcf", text), ("a.vcf.gz", gzip.compress(text)), ("a.bcf", gzip.compress(bcf)),
                           ("b.bcf", bcf)]:
            self.assertEqual(vcf_files.read_header(self.write(name, data)), expected, name)
        self.assertTrue(vcf_files.is_bcf_name("a.bcf") and vcf_files.is_bcf_name("a.bcf.gz"))
        self.assertFalse(vcf_files.is_bcf_name("a.vcf.gz"))

    def test_record_chromosomes(self):
        path = self.write("a.vcf.gz", gzip.compress((HEADER + RECORDS + RECORDS).encode()))
        self.assertEqual(vcf_files.record_chromosomes(path), ["chr22", "chr9"])

    def test_unreadable_files(self):
        cut = gzip.compress((HEADER + RECORDS).encode())
        cases = [("plain.txt", b"chr9\t100\n", "neither a VCF (whose first line is ##fileformat=VCF...) nor a BCF"),
                 ("short.vcf", HEADER.encode()[:60], "its header ends without the #CHROM line"),
                 ("cut.vcf.gz", cut[:len(cut) // 2], "cannot be read: Compressed file ended before the"
                                                     " end-of-stream marker was reached")]
        for name, data, line in cases:
            path = self.write(name, data)
            with self.assertRaises(vcf_files.unreadable) as caught:
                vcf_files.read_header(path)
            self.assertEqual(str(caught.exception), f"{path}: {line}", name)

    def test_pattern_files(self):
        for name in ["chr9/chr9.dose.vcf.gz", "chr22/chr22.dose.vcf.gz", "chr22/chr21.dose.vcf.gz",
                     "chr9/chr9.dose.vcf.gz.tbi", "X/X.dose.vcf.gz"]:
            self.write(name, b"")
        pattern = os.path.join(self.folder, "{chrom}/{chrom}.dose.vcf.gz")
        found = vcf_files.pattern_files(pattern)
        self.assertEqual(found, {name: os.path.join(self.folder, f"{name}/{name}.dose.vcf.gz")
                                 for name in ("X", "chr22", "chr9")})
        self.assertEqual(list(vcf_files.pattern_files(os.path.join(self.folder, "chr9/chr{chrom}.dose.vcf.gz"))),
                         ["9"])


if __name__ == "__main__":
    unittest.main()
