"""The one error the tools report: a line that names the file, the line
number where there is one, and what is wrong; and the two ways text from
outside is written into such a line, as the C++ programs write it."""

QUOTED_BYTES = 40  # the longest text quoted whole


def text_bytes(text):
    """The text's bytes: UTF-8, and a byte that was not UTF-8 (read with
    surrogateescape, as Python reads file names and arguments) as itself."""
    return text.encode("utf-8", "surrogateescape")


def hex_bytes(text):
    return "".join("\\x%02x" % byte for byte in text_bytes(text))


def quoted(text, limit=QUOTED_BYTES):
    """Text from an input, in quotes for a message: its first `limit` bytes,
    each byte outside printable ASCII (and the backslash and the quote)
    written as \\xNN, then ... if it is longer."""
    data = text_bytes(text)
    shown = "".join(chr(b) if 0x20 <= b < 0x7f and b not in b"\\'" else "\\x%02x" % b for b in data[:limit])
    return "'%s'%s" % (shown, "..." if len(data) > limit else "")


def one_line(text):
    """The text with every character that cannot be printed (control
    characters, line and paragraph separators, bytes that were not UTF-8)
    written as its bytes in \\xNN, so that it stays one line and shows no
    terminal control; printable letters of any script stay as they are."""
    return "".join(c if c.isprintable() else hex_bytes(c) for c in text)


class tool_error(Exception):
    def __init__(self, path, what, line=None):
        if path is None:
            super().__init__(what)
        else:
            where = path if line is None else "%s:%d" % (path, line)
            super().__init__("%s: %s" % (where, what))
