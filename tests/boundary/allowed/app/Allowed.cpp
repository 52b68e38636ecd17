// SPDX-License-Identifier: GPL-3.0-or-later
// For the boundary check of app code: everything the program may include,
// which the check must let through, a relative path to the seam and a
// standard header that begins with q among it.
#include <queue>
#include <string>

#include "../../../../platform/WaveOut.h"
#include "engine/ToneEngine.h"
#include "platform/Dialog.h"
#include "platform/ProgressDialog.h"
#include "platform/files/StoredFiles.h"
#include "render/Formats.h"
#include "res/ResourceIds.h"
#include "sequence/Sequence.h"
