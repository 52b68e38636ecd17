// The one POSIX query the core's tests make that mingw's unistd.h lacks:
// the longest file name a folder takes. Every file system Windows writes
// long names to (NTFS, FAT with long names, exFAT) allows 255 characters.
#pragma once

#if defined(_WIN32) && !defined(_PC_NAME_MAX)
#define _PC_NAME_MAX 3
// Paths are wide on Windows, so any character type will do.
template <class Char>
long pathconf(const Char*, int name) { return name == _PC_NAME_MAX ? 255 : -1; }
#endif
