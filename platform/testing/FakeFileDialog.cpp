// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/FakeFileDialog.h"

#include "platform/detail/ChosenFileName.h"

namespace sylmor::platform::testing {

// Records the request as the caller filled it in, before the scripted filter choice and answer are
// played into the same structure; a missing or empty answer ends it as a cancel.
bool FakeFileDialog::Answer(OPENFILENAME& ofn, bool save)
{
    calls.push_back({save, ofn.hwndOwner, ofn.title, ofn.filterDescription, ofn.filterPattern,
                     ofn.file ? *ofn.file : std::string(), ofn.Flags, ofn.defExt, FiltersOf(ofn),
                     ofn.nFilterIndex, ofn.initialDir});
    // The choice is used up even when the answer taken below is a cancel.
    if (!filterChoices.empty()) {
        ofn.nFilterIndex = filterChoices.front();
        filterChoices.pop_front();
    }
    ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    std::optional<std::string> answer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (!answer) {
        lastError = failWith;
        return false;
    }
    return detail::TakeChosenName(ofn, *answer, lastError);
}

}  // namespace sylmor::platform::testing
