// SPDX-License-Identifier: GPL-3.0-or-later
// Every signal whose default action ends the process ends the render too,
// but only after its unfinished output is removed.
#pragma once

namespace sylmor::render {

// Where the sound goes decides what an ending signal leaves behind.
enum class OutputKind {
    File,            // a temporary beside the target, removed
    StandardOutput,  // what has gone out belongs to the reader
};

// Installs the handler for HUP, INT, QUIT, PIPE, TERM, USR1, USR2, ALRM, XCPU,
// XFSZ, VTALRM and PROF: it removes the temporary output, says so on
// standard error and exits with 128 + the signal's number. A signal the
// process was started with ignored (nohup) stays ignored. Writing to
// standard output, SIGPIPE is the reader going away instead: it is always
// caught, and the render ends quietly with the same 141 (OnOutputClosed).
void EndCleanlyOnSignals(OutputKind output);

}  // namespace sylmor::render
