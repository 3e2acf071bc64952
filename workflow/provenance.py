"""The record beside each chromosome's results: the programs' versions, the
settings that shaped the result, the study's files with their sizes and
SHA-256, and the date.

The SHA-256 of the study's files are computed once per run, before the first
job, into OUTDIR/work/inputs/KEY.yaml. KEY is made of each file's path,
size, inode, and modification and change times, which every job can read
again at no cost: a job finds the record of the files it sees, and files
changed since then are noticed. A later run whose files are unchanged by all
of these reuses the record.
"""
import datetime
import hashlib
import os
import subprocess

import yaml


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
    digest = hashlib.sha256()
    with open(path, "rb") as stream:
        while chunk := stream.read(1 << 20):
            digest.update(chunk)
    return digest.hexdigest()


def write_inputs_record(folder, paths):
    """Computes the record of the files unless one of them as they are now exists."""
    path = record_path(folder, paths)
    if os.path.exists(path):
        return path
    inputs = [{"path": os.path.realpath(name), "bytes": os.stat(name).st_size, "sha256": file_sha256(name)}
              for name in paths]
    os.makedirs(folder, exist_ok=True)
    write_atomically(path, yaml.safe_dump(inputs, sort_keys=False))
    return path


def write_atomically(path, text):
    partial = f"{path}.{os.getpid()}.partial"
    with open(partial, "w") as out:
        out.write(text)
    os.replace(partial, path)


def program_version(command):
    """What the program prints for --version, on one line."""
    result = subprocess.run([command, "--version"], capture_output=True, text=True)
    return " ".join(result.stdout.split()) or f"unknown ({command} --version printed nothing)"


def plink_version(plink_log):
    """PLINK's version: the first line of the log PLINK wrote for the LD table."""
    with open(plink_log, errors="replace") as log:
        return log.readline().strip() or "unknown (PLINK's log is empty)"


def provenance_text(chromosome, results, versions, settings, inputs_record, summary, now=None):
    """The YAML record of one chromosome's results."""
    with open(inputs_record) as record:
        inputs = yaml.safe_load(record)
    now = now or datetime.datetime.now(datetime.timezone.utc)
    document = {
        "chromosome": chromosome,
        "date": now.strftime("%Y-%m-%dT%H:%M:%SZ"),
        "results": results,
        "versions": versions,
        "settings": settings,
        "inputs": inputs,
        "weighted_ld_prepare": summary,
    }
    return ("# How this chromosome's results were made (weighted_ld's Snakemake workflow).\n"
            + yaml.safe_dump(document, sort_keys=False, width=1000))
