"""An output file written under a temporary name beside its place and renamed
into place only when complete, so that a failure leaves no partial file and
an earlier file stays as it was. A terminating signal removes the temporary
files being written (remove_partial_files), and it is held back while one is
made or renamed into place, so that none is left and none is removed once in
place."""

import contextlib
import os
import signal
import tempfile

from .errors import tool_error

# The signals that end a command with its line (commands.run).
CAUGHT_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
PARTIAL_FILES = set()


@contextlib.contextmanager
def signals_held():
    earlier = signal.pthread_sigmask(signal.SIG_BLOCK, CAUGHT_SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, earlier)


def remove_partial_files():
    for path in PARTIAL_FILES:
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
    except OSError as error:
        raise tool_error(path, "cannot write: " + error.strerror) from None
    finally:
        with signals_held():
            if os.path.exists(temporary):
                os.remove(temporary)
            PARTIAL_FILES.discard(temporary)
