"""An output file written under a temporary name beside its place and renamed
into place only when complete, so that a failure leaves no partial file and
an earlier file stays as it was."""

import contextlib
import os
import shutil
import signal
import tempfile

from .commands import CAUGHT_SIGNALS
from .errors import tool_error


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
        descriptor, temporary = tempfile.mkstemp(prefix="." + name + ".", suffix=".partial", dir=folder)
    except OSError as error:
        raise tool_error(path, "cannot write: " + error.strerror) from None
    try:
        with os.fdopen(descriptor, "wb") as stream:
            yield stream
        # mkstemp makes the file for its owner alone; give it the usual mode.
        os.chmod(temporary, 0o666 & ~process_umask())
        os.replace(temporary, path)
    except OSError as error:
        raise tool_error(path, "cannot write: " + error.strerror) from None
    finally:
        if os.path.exists(temporary):
            os.remove(temporary)


@contextlib.contextmanager
def replaced_together(paths):
    """Yields a temporary path for each of paths (files that belong
    together, such as a data file and its index), in a hidden folder of the
    run's own beside the first. When the block ends without an exception,
    they are renamed into place in the order given, with the terminating
    signals held back meanwhile; the folder goes in any case."""
    folder, name = os.path.split(os.path.abspath(paths[0]))
    try:
        staging = tempfile.mkdtemp(prefix="." + name + ".", suffix=".partial", dir=folder)
    except OSError as error:
        raise tool_error(paths[0], "cannot write: " + error.strerror) from None
    try:
        temporaries = [os.path.join(staging, os.path.basename(path)) for path in paths]
        yield temporaries
        signal.pthread_sigmask(signal.SIG_BLOCK, CAUGHT_SIGNALS)
        try:
            for temporary, path in zip(temporaries, paths):
                os.chmod(temporary, 0o666 & ~process_umask())
                try:
                    os.replace(temporary, path)
                except OSError as error:
                    raise tool_error(path, "cannot write: " + error.strerror) from None
        finally:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, CAUGHT_SIGNALS)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
