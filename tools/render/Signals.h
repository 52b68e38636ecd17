// Every signal whose default action ends the process ends the render too,
// but only after its unfinished output is removed.
#pragma once

namespace sylmor::render {

// Installs the handler for HUP, INT, QUIT, PIPE, TERM, USR1, USR2, ALRM, XCPU,
// XFSZ, VTALRM and PROF: it removes the temporary output, says so on
// standard error and exits with 128 + the signal's number. A signal the
// process was started with ignored (nohup) stays ignored.
void EndCleanlyOnSignals();

}  // namespace sylmor::render
