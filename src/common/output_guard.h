// Keeps a failed or interrupted run from leaving a partial weighted LD file
// that looks complete.
#pragma once

#include <cstdio>

// Has every terminating signal that can be caught empty the output (when
// it is a regular file; a pipe or a device is left as it is), print one line
// saying which, and end the process by the same signal, so the shell sees
// the usual status 128 + signal number (see terminating_signals.h). Throws
// conversion_error when the output cannot be guarded (no descriptor left
// for the duplicate the handler empties, or a handler not installed), so
// that nothing is written unguarded. SIGKILL and a power loss cannot be
// caught; on Windows the handlers are not installed.
void guard_output(std::FILE* stream, const char* file_name);

// After the output has been closed successfully: a signal no longer empties it.
void release_output();

// After a failure, once every stream is closed: empties the output again
// when it is a regular file. A pipe or a device is left alone.
void discard_output(const char* file_name);
