"""Whitespace-separated records, read as weighted_ld reads them, with errors
that name the file and the line."""

import re

from .errors import quoted, tool_error

FIELD_SEPARATOR = re.compile(r"[ \t]+")
INTEGER = re.compile(r"[+-]?[0-9]+\Z")
# A decimal number with optional sign, fraction and exponent: what weighted_ld
# takes as an LD value (no nan, inf, hexadecimal forms or underscores).
DECIMAL = re.compile(r"[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\Z")


def text_lines(path, lines=None):
    """Yields (line number, text) for each line of the file, read as UTF-8,
    its LF or CR LF cut off and, on the first line, a byte-order mark.
    `lines` replaces the file's own text (for tests). Failures are
    tool_errors."""
    try:
        stream = open(path, "rb") if lines is None else lines
    except OSError as error:
        raise tool_error(path, "cannot open: " + error.strerror) from None
    number = 0
    try:
        for line in stream:
            number += 1
            try:
                text = line.decode("utf-8") if isinstance(line, bytes) else line
            except UnicodeDecodeError as error:
                raise tool_error(path, "not UTF-8 text (byte 0x%02x)" % line[error.start], number) from None
            if number == 1 and text.startswith("\ufeff"):
                text = text[1:]
            yield number, text[:-2] if text.endswith("\r\n") else text.rstrip("\n")
    except OSError as error:
        raise tool_error(path, "cannot read: " + error.strerror) from None
    finally:
        if lines is None:
            stream.close()


def records(path, fields, lines=None):
    """Yields (line number, fields) for each line of the file that is not
    blank: fields separated by blanks or tabs, exactly `fields` of them."""
    for number, line in text_lines(path, lines):
        words = FIELD_SEPARATOR.split(line.strip(" \t"))
        if words == [""]:
            continue
        if len(words) != fields:
            raise tool_error(path, "expected %d fields, found %d" % (fields, len(words)), number)
        yield number, words


def integer(path, number, text, what):
    """The text as a signed 32-bit integer, or a tool_error. Its digits are
    counted before they are read: Python reads no more than 4,300."""
    digits = text.lstrip("+-").lstrip("0")
    value = None
    if INTEGER.match(text) and len(digits) <= 10:
        value = int(digits or "0") * (-1 if text.startswith("-") else 1)
    if value is None or not -2**31 <= value < 2**31:
        raise tool_error(path, "%s is not a signed 32-bit integer: %s" % (what, quoted(text)), number)
    return value
