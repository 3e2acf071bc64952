"""An output file written under a temporary name beside its place and renamed
into place only when complete, so that a failure leaves no partial file and
an earlier file stays as it was."""

import contextlib
import os
import tempfile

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
