"""The record beside each chromosome's results, and each region's: the
programs' versions, the settings that shaped the result, the study's files
with their sizes and SHA-256, and the date.

The SHA-256 of the study's files are computed once per run, into
OUTDIR/work/inputs/KEY.yaml, in a thread of Snakemake's own process that
starts before the first job and goes on beside the jobs. KEY is made of each
file's path, size, inode, and modification and change times, which every job
can read again at no cost: a job finds the record of the files as it sees
them. While the thread is alive, KEY.yaml.pending exists, and another thread
touches it every few seconds, however slowly the files are read; a job that
needs the record waits for it, and gives up only when the pending record has
not been touched for a minute: Snakemake's process has ended. A file changed
since the run started has another KEY, whose record never comes: the job
says so. A later run whose files are unchanged by all of these reuses the
record.
"""
import datetime
import hashlib
import json
import os
import subprocess
import sys
import threading
import time

import yaml

# A pending record not touched for this long has no thread working on it;
# while one works, it is touched this often.
PENDING_STALE_SECONDS = 60
HEARTBEAT_SECONDS = 5


def stat_key(paths):
    """A name for the files as they are now, without reading them."""
    digest = hashlib.sha256()
    for path in paths:
        status = os.stat(path)
        digest.update(f"{os.path.realpath(path)}\0{status.st_size}\0{status.st_ino}"
                      f"\0{status.st_mtime_ns}\0{status.st_ctime_ns}\n".encode())
    return digest.hexdigest()[:32]


def record_path(folder, paths):
    return os.path.join(folder, stat_key(paths) + ".yaml")


def file_sha256(path):
    """The file's SHA-256, read 4 MiB at a time into one buffer."""
    digest = hashlib.sha256()
    buffer = bytearray(4 << 20)
    view = memoryview(buffer)
    with open(path, "rb", buffering=0) as stream:
        while size := stream.readinto(buffer):
            digest.update(view[:size])
    return digest.hexdigest()


def start_inputs_record(folder, paths):
    """Starts the thread that writes the record of the files, unless it
    exists, and the one that touches the pending record while it is alive;
    returns the first thread, or None."""
    path = record_path(folder, paths)
    if os.path.exists(path):
        return None
    os.makedirs(folder, exist_ok=True)
    with open(path + ".pending", "w"):
        pass
    thread = threading.Thread(target=write_inputs_record, args=(path, paths), daemon=True)
    thread.start()
    threading.Thread(target=keep_pending, args=(path + ".pending", thread), daemon=True).start()
    return thread


def keep_pending(pending, thread):
    """Touches the pending record while the thread is alive."""
    while True:
        thread.join(HEARTBEAT_SECONDS)
        if not thread.is_alive():
            return
        try:
            os.utime(pending)
        except FileNotFoundError:
            return


def write_inputs_record(path, paths):
    """The record, unless a file changed while it was read."""
    try:
        inputs = [{"path": os.path.realpath(name), "bytes": os.stat(name).st_size, "sha256": file_sha256(name)}
                  for name in paths]
        if record_path(os.path.dirname(path), paths) == path:
            write_atomically(path, yaml.safe_dump(inputs, sort_keys=False))
    finally:
        os.remove(path + ".pending")


def wait_for_record(path):
    """True once the record exists; False when none is coming."""
    pending = path + ".pending"
    while not os.path.exists(path):
        try:
            idle = time.time() - os.stat(pending).st_mtime
        except FileNotFoundError:
            return os.path.exists(path)
        if idle > PENDING_STALE_SECONDS:
            return False
        time.sleep(0.2)
    return True


def write_atomically(path, text):
    """The file written under another name, then renamed into place; a
    failure leaves neither."""
    partial = f"{path}.{os.getpid()}.partial"
    try:
        with open(partial, "w") as out:
            out.write(text)
        os.replace(partial, path)
    except BaseException:
        try:
            os.remove(partial)
        except OSError:
            pass
        raise


def program_version(command):
    """What the program prints for --version, on one line."""
    result = subprocess.run([command, "--version"], capture_output=True, text=True)
    return " ".join(result.stdout.split()) or f"unknown ({command} --version printed nothing)"


def plink_version(plink_log):
    """PLINK's version: the first line of the log PLINK wrote (for the LD
    table, or for a VCF's import)."""
    with open(plink_log, errors="replace") as log:
        return log.readline().strip() or "unknown (PLINK's log is empty)"


def provenance_text(subject, results, versions, settings, inputs, summary, now):
    """The YAML record of one chromosome's results, or of one region's."""
    document = {
        **subject,
        "date": now.strftime("%Y-%m-%dT%H:%M:%SZ"),
        "results": results,
        "versions": versions,
        "settings": settings,
        "inputs": inputs,
        "weighted_ld_prepare": summary,
    }
    kind = "region" if "region" in subject else "chromosome"
    return (f"# How this {kind}'s results were made (weighted_ld's Snakemake workflow).\n"
            + yaml.safe_dump(document, sort_keys=False, width=1000))


# The programs that write each kind of result, beyond the conversion's two.
WRITERS = {"graphml": "weighted_ld_export", "track": "weighted_ld_export", "track_index": "weighted_ld_export",
           "png": "weighted_ld_plot", "svg": "weighted_ld_plot", "heatmap": "weighted_ld_plot",
           "page": "weighted_ld_plot"}


def main():
    """provenance.py OUTPUT SUBJECT_JSON INPUTS_RECORD PLINK_LOG CONVERT_LOG SNAKEMAKE_VERSION SETTINGS_JSON KIND=PATH...

    Writes the record of results that have just been made: what they are
    of (SUBJECT_JSON: the chromosome, or the region and its chromosome), the
    result files by kind (network, nodes, track, track_index, graphml, png,
    svg, heatmap, page), the programs'
    versions, the settings, the study's files from the inputs record, and
    weighted_ld_prepare's summary line from the job's log."""
    output, subject, record, plink_log, convert_log, snakemake_version, settings = sys.argv[1:8]
    results = dict(argument.split("=", 1) for argument in sys.argv[8:])
    if not wait_for_record(record):
        sys.exit("provenance.py: a file of the study has changed since the run started, or its SHA-256 could not"
                 " be computed; run the workflow again")
    with open(record) as stream:
        inputs = yaml.safe_load(stream)
    with open(convert_log, errors="replace") as log:
        summaries = [line.strip() for line in log if line.startswith("weighted_ld_prepare: pairs kept")]
    programs = ["weighted_ld", "weighted_ld_prepare", "weighted_ld_join"]
    programs += sorted({WRITERS[kind] for kind in results if kind in WRITERS})
    versions = {program: program_version(program) for program in programs}
    versions.update(plink=plink_version(plink_log), snakemake=snakemake_version)
    # A VCF's import wrote its plink2 log beside PLINK's.
    if json.loads(settings).get("vcf"):
        versions["plink2"] = plink_version(os.path.join(os.path.dirname(plink_log), "plink2.log"))
    results = {kind: os.path.basename(path) for kind, path in results.items()}
    now = datetime.datetime.now(datetime.timezone.utc)
    write_atomically(output, provenance_text(json.loads(subject), results, versions, json.loads(settings), inputs,
                                             summaries[-1] if summaries else None, now))


if __name__ == "__main__":
    main()
