// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the range settings tests: the dialog's control ids written out
// once more by hand, so a mix-up in the program's own tables cannot hide,
// and a block of limits that passes every check.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/ranges/RangesDlg.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/testing/FakeServices.h"
#include "res/Resources.h"

namespace sylmor::test {

// The edit box of each entry of the limit block, entry 0 first.
constexpr std::array<int, 32> kEditOfEntry = {
    1064, 1063, 1065, 1066,  // generator 1: frequency to, from, difference from, to
    1004, 1017, 1018, 1008, 1005, 1019, 1020, 1009, 1006, 1021, 1022, 1010, 1011, 1023,
    1024, 1012, 1013, 1067, 1026, 1014, 1068, 1028, 1069, 1030, 1031, 1070, 1033, 1071,
};
constexpr std::array<int, 8> kFreqFromEdit = {1063, 1004, 1005, 1006, 1011, 1013, 1068, 1031};
constexpr int SidePlusRadio(int g) { return 1078 + 2 * g; }   // "L-/P+"
constexpr int SideMinusRadio(int g) { return 1079 + 2 * g; }  // "L+/P-"

// Entry of generator g's limit: 0 frequency from, 1 frequency to,
// 2 difference from, 3 difference to.
constexpr int Entry(int g, int which)
{
    if (g == 0 && which < 2)
        return 1 - which;
    return 4 * g + which;
}

// Decimal text as the edit boxes read it in the locale now in force.
inline std::string Num(std::string text)
{
    std::replace(text.begin(), text.end(), '.', platform::DecimalSeparator());
    return text;
}

// Generator g: 100+g to 500+g Hz, differences 0 to 50 Hz.
inline void FillPassingLimits(double* limit)
{
    for (int g = 0; g < 8; ++g) {
        limit[Entry(g, 0)] = 100 + g;
        limit[Entry(g, 1)] = 500 + g;
        limit[Entry(g, 2)] = 0;
        limit[Entry(g, 3)] = 50;
    }
}

// Resources, an application name for the framework's messages and the
// service doubles, for the lifetime of a test.
class SettingsEnvironment : public ::testing::Test {
protected:
    SettingsEnvironment()
    {
        platform::SetResources(&res::Resources());
        platform::SetAppName("sylmor-tests");
    }
    ~SettingsEnvironment() override
    {
        platform::SelectClassicLocale();
        platform::SetResources(nullptr);
    }
    platform::testing::FakeServices fakes;
};

}  // namespace sylmor::test
