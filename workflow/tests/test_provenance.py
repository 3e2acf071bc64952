"""The record of the study's files: a job waits for it while the hashing
thread is alive, however slowly it reads, and gives up once no process
touches the pending record; a failed write leaves no partial file."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

WORKFLOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, WORKFLOW)
try:
    import provenance  # noqa: E402
except ImportError:  # PyYAML, which Snakemake brings
    provenance = None


@unittest.skipIf(provenance is None, "PyYAML is not installed")
class InputsRecord(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.study = os.path.join(self.folder, "study.bed")
        with open(self.study, "w") as out:
            out.write("genotypes\n")
        # A pending record is given up after a second without a touch.
        for name, value in (("PENDING_STALE_SECONDS", 1), ("HEARTBEAT_SECONDS", 0.1)):
            patcher = mock.patch.object(provenance, name, value)
            patcher.start()
            self.addCleanup(patcher.stop)

    def test_a_slow_reading_is_waited_for(self):
        """Storage that gives nothing for 2.5 s, longer than a pending record
        may go untouched: the thread is alive, and the job waits."""
        real_sha256 = provenance.file_sha256

        def slow_sha256(path, *rest):
            time.sleep(2.5)
            return real_sha256(path)

        with mock.patch.object(provenance, "file_sha256", slow_sha256):
            thread = provenance.start_inputs_record(os.path.join(self.folder, "inputs"), [self.study])
            record = provenance.record_path(os.path.join(self.folder, "inputs"), [self.study])
            self.assertTrue(provenance.wait_for_record(record))
            thread.join()
        with open(record) as text:
            self.assertIn("sha256:", text.read())
        self.assertEqual(glob.glob(os.path.join(self.folder, "inputs", "*.pending")), [])

    def test_a_pending_record_of_an_ended_process_is_given_up(self):
        record = os.path.join(self.folder, "gone.yaml")
        with open(record + ".pending", "w"):
            pass
        start = time.monotonic()
        self.assertFalse(provenance.wait_for_record(record))
        self.assertLess(time.monotonic() - start, 5)

    def test_a_failed_write_leaves_no_partial_file(self):
        # The record's name taken by a folder: the rename fails.
        taken = os.path.join(self.folder, "record.yaml")
        os.mkdir(taken)
        with self.assertRaises(OSError):
            provenance.write_atomically(taken, "text\n")
        # A file-size limit: the write fails.
        script = ("import resource, signal, sys; sys.path.insert(0, sys.argv[1]); import provenance;"
                  " signal.signal(signal.SIGXFSZ, signal.SIG_IGN);"
                  " resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000));"
                  " provenance.write_atomically(sys.argv[2], 'x' * 100000)")
        result = subprocess.run([sys.executable, "-c", script, WORKFLOW, os.path.join(self.folder, "big.yaml")],
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("File too large", result.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)), ["record.yaml", "study.bed"])


if __name__ == "__main__":
    unittest.main()
