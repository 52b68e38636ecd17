// SPDX-License-Identifier: GPL-3.0-or-later
// The window's words for an error: every message a failure in shared code
// can bring to the user, in Polish, with its caption.
#pragma once

#include <string>

#include "errors/Error.h"

namespace sylmor {

struct WindowMessage {
    std::string text;  // UTF-8
    std::string caption;
};

// One entry of the table; `brief` is what "Wczytaj", "Zapisz" and the range
// files have always said, without the file's name, where it differs.
struct ErrorTextEntry {
    ErrorCode code;
    const char* caption;
    const char* text;   // with {path}, {line}, {text}, {number}, {total}
    const char* brief;  // null: the text
};

// The entry for `code`; null for Ok and for a code the table lacks.
const ErrorTextEntry* FindErrorText(ErrorCode code);

// The whole sentence, naming the file and, where the system said, why.
WindowMessage MessageFor(const Error& error);
// For programme and range files: the brief message.
WindowMessage FileMessageFor(const Error& error);
// "Eksportuj dźwięk..." that failed on its way.
WindowMessage ExportFailureFor(const Error& error);

}  // namespace sylmor
