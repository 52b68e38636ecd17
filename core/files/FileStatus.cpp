// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileStatus.h"

namespace sylmor {

// Turns a status into a text and caption that are string literals, so the returned pointers stay
// valid for the whole run.
FileMessage MessageFor(FileStatus status)
{
    switch (status) {
    case FileStatus::Ok:
        return {"", ""};
    case FileStatus::CannotOpen:
        return {"Nie mogę otworzyć pliku !", "Uwaga !!!"};
    case FileStatus::BadFile:
        return {"Nieprawidłowy plik !!!", "I jak ?"};
    case FileStatus::ReadError:
        return {"Wystąpił błąd podczas odczytu danych !!!", "Uwaga !!!"};
    case FileStatus::WriteError:
        return {"Wystąpił błąd podczas zapisu danych !!!", "Uwaga !!!"};
    }
    // Reached only by a value outside the enumerators, which the cast of an integer can produce.
    return {"", ""};
}

}  // namespace sylmor
