"""An output file written under a temporary name beside its place and renamed
into place only when complete, so that a failure leaves no partial file and
an earlier file stays as it was. A terminating signal removes the temporary
files being written (remove_partial_files), and it is held back while one is
made or renamed into place, so that none is left and none is removed once in
place. A signal that comes once a file is in place leaves it there, and its
line says so. Files that belong together (a track and its index) are written in a
folder of the run's own and renamed into place together."""

import contextlib
import os
import shutil
import signal
import tempfile

from .errors import tool_error

# The signals that end a command with its line (commands.run).
CAUGHT_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
PARTIAL_FILES = set()
# The files renamed into place, for the line of a signal that comes after.
PLACED_FILES = []


@contextlib.contextmanager
def signals_held():
    earlier = signal.pthread_sigmask(signal.SIG_BLOCK, CAUGHT_SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, earlier)


def remove_partial_files():
    for path in PARTIAL_FILES:
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        with contextlib.suppress(OSError):
            os.remove(path)


def process_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


@contextlib.contextmanager
def replaced_on_success(path):
    """Yields a binary stream; the file appears at path when the block ends
    without an exception."""
    folder, name = os.path.split(os.path.abspath(path))
    try:
        with signals_held():
            descriptor, temporary = tempfile.mkstemp(prefix="." + name + ".", suffix=".partial", dir=folder)
            PARTIAL_FILES.add(temporary)
    except OSError as error:
        raise tool_error(path, "cannot write: " + error.strerror) from None
    try:
        with os.fdopen(descriptor, "wb") as stream:
            yield stream
        # mkstemp makes the file for its owner alone; give it the usual mode.
        os.chmod(temporary, 0o666 & ~process_umask())
        with signals_held():
            os.replace(temporary, path)
            PARTIAL_FILES.discard(temporary)
            PLACED_FILES.append(path)
    except OSError as error:
        raise tool_error(path, "cannot write: " + error.strerror) from None
    finally:
        with signals_held():
            if os.path.exists(temporary):
                os.remove(temporary)
            PARTIAL_FILES.discard(temporary)


@contextlib.contextmanager
def replaced_together(paths):
    """Yields a temporary path for each of paths, in a hidden folder of the
    run's own beside the first. When the block ends without an exception,
    they are renamed into place in the order given, with the signals held;
    the folder goes in any case, and on a signal too."""
    folder, name = os.path.split(os.path.abspath(paths[0]))
    try:
        with signals_held():
            staging = tempfile.mkdtemp(prefix="." + name + ".", suffix=".partial", dir=folder)
            PARTIAL_FILES.add(staging)
    except OSError as error:
        raise tool_error(paths[0], "cannot write: " + error.strerror) from None
    try:
        temporaries = [os.path.join(staging, os.path.basename(path)) for path in paths]
        yield temporaries
        with signals_held():
            for temporary, path in zip(temporaries, paths):
                try:
                    os.chmod(temporary, 0o666 & ~process_umask())
                    os.replace(temporary, path)
                    PLACED_FILES.append(path)
                except OSError as error:
                    raise tool_error(path, "cannot write: " + error.strerror) from None
    finally:
        with signals_held():
            shutil.rmtree(staging, ignore_errors=True)
            PARTIAL_FILES.discard(staging)
