// SPDX-License-Identifier: GPL-3.0-or-later
// What kind of file a name is, as both programs tell them: by the extension,
// in any case, the way the desktop tells a range file or a sequence from a
// programme.
#pragma once

#include <string>
#include <string_view>

namespace sylmor {

bool NamesRangeFile(const std::string& name);     // ".rng"
bool NamesSequenceFile(const std::string& name);  // ".sylseq"

}  // namespace sylmor
