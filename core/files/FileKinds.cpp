// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileKinds.h"

#include <cctype>

namespace sylmor {

namespace {

// Compares the lowered tail of a name with an extension that must itself be passed in lower case,
// so "A.RNG" matches ".rng"; both name tests rest on it.
bool EndsInLowerCase(const std::string& name, std::string_view extension)
{
    // A shorter name would make the unsigned subtraction below wrap around.
    if (name.size() < extension.size())
        return false;
    std::string end = name.substr(name.size() - extension.size());
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == extension;
}

}  // namespace

bool NamesRangeFile(const std::string& name) { return EndsInLowerCase(name, ".rng"); }

bool NamesSequenceFile(const std::string& name) { return EndsInLowerCase(name, ".sylseq"); }

}  // namespace sylmor
