"""The one error the tools report: a line that names the file, the line
number where there is one, and what is wrong."""


class tool_error(Exception):
    def __init__(self, path, what, line=None):
        if path is None:
            super().__init__(what)
        else:
            where = path if line is None else "%s:%d" % (path, line)
            super().__init__("%s: %s" % (where, what))
