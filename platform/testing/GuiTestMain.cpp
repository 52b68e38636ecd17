// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest main for tests of real widgets on Qt's offscreen platform.
#include <gtest/gtest.h>

#include "platform/testing/DialogDriver.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    sylmor::platform::testing::EnsureApplication();
    return RUN_ALL_TESTS();
}
