// SPDX-License-Identifier: GPL-3.0-or-later
// The trackbar wrapper: limits, positions and the scroll codes of user input.
#include "platform/SliderCtrl.h"

#include <gtest/gtest.h>

#include "RecordingDialog.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"

namespace sylmor::platform::testing {
namespace {

// Drives a slider in a modal dialog and checks which positions it takes and which scroll
// notifications reach its parent. The exchange binds control 30 to the member slider, then onInit
// gives it the range 1000 to 5000 and the position 3000 that most expected numbers start from. A
// test body acts through the DialogDriver while the dialog runs, and the dialog collects a code, a
// sender and the position seen for each scroll. The fakes are declared first, so they outlive the
// dialog and the slider.
class Slider : public ::testing::Test {
protected:
    Slider()
    {
        dialog.exchange = [this](CDataExchange* pDX) { DDX_Control(pDX, 30, slider); };
        dialog.onInit = [this] {
            // The range goes in before the position, because SetPos clamps to the limits in force
            // at the time.
            slider.SetRange(1000, 5000);
            slider.SetTicFreq(200);
            slider.SetPageSize(200);
            slider.SetPos(3000);
        };
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const auto& s : dialog.scrolls)
            codes.push_back(s.code);
        return codes;
    }

    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
    CSliderCtrl slider;
};

TEST_F(Slider, ProgramChangesClampAndSendNothing)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        EXPECT_EQ(slider.GetPos(), 3000);
        EXPECT_EQ(d.SliderPageStep(30), 200);
        slider.SetPos(0);
        EXPECT_EQ(slider.GetPos(), 1000);
        slider.SetPos(6000);
        EXPECT_EQ(slider.GetPos(), 5000);
        slider.SetRange(0, 200000);  // beyond 16 bits
        slider.SetPos(150000);
        EXPECT_EQ(slider.GetPos(), 150000);
        // Narrowing the range is enough to move the slider: 150000 lies above the new upper limit,
        // so it lands on 1019 without another SetPos.
        slider.SetRange(1000, 1019);
        EXPECT_EQ(slider.GetPos(), 1019);  // the slider keeps itself inside
        slider.SetTicFreq(0);
        slider.SetPageSize(0);
        // Gives a notification that was posted rather than sent the chance to arrive before the
        // list is checked for emptiness.
        ProcessEvents();
    });
    EXPECT_TRUE(dialog.scrolls.empty());
}

struct KeyCase {
    const char* name;
    Key key;
    UINT code;
    int position;  // after the key, from 3000 in 1000..5000 with a page of 200
};

class SliderKeys : public Slider, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SliderKeys, KeyMovesAsATrackbarWithTheLowerLimitAtTheTop)
{
    RunModalWith(dialog, [&](DialogDriver& d) { d.PressOn(30, GetParam().key); });
    // An assertion that stops the test, since the lines below index the first two entries.
    ASSERT_EQ(Codes(), (std::vector<UINT>{GetParam().code, SB_ENDSCROLL}));
    EXPECT_EQ(dialog.scrolls[0].sender, &slider);
    // The new position is already in place at the key's own code, not just at SB_ENDSCROLL, so a
    // handler may read it on either.
    EXPECT_EQ(dialog.scrolls[0].posSeen, GetParam().position);
    EXPECT_EQ(dialog.scrolls[1].posSeen, GetParam().position);
}

// Up and Down move by 1 and the page keys by 200, so PageUp gives 3000 - 200 = 2800. The last
// argument turns the name into part of the test's name, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Keys, SliderKeys,
                         ::testing::Values(KeyCase{"Up", Key::Up, SB_LINEUP, 2999},
                                           KeyCase{"Down", Key::Down, SB_LINEDOWN, 3001},
                                           KeyCase{"PageUp", Key::PageUp, SB_PAGEUP, 2800},
                                           KeyCase{"PageDown", Key::PageDown, SB_PAGEDOWN, 3200},
                                           KeyCase{"Home", Key::Home, SB_TOP, 1000},
                                           KeyCase{"End", Key::End, SB_BOTTOM, 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A mouse reaches only the positions a pixel apart: a range of twenty steps
// over the whole channel, where every step is several pixels long.
TEST_F(Slider, DragTracksThenReportsThePositionAndTheEnd)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        slider.SetRange(1, 20);
        slider.SetPos(10);
        // Each of the two stops gives one SB_THUMBTRACK; letting go then repeats the last one, 6,
        // as SB_THUMBPOSITION.
        d.Drag(30, {5, 6});
    });
    EXPECT_EQ(Codes(),
              (std::vector<UINT>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    ASSERT_EQ(dialog.scrolls.size(), 4u);
    EXPECT_EQ(dialog.scrolls[0].posSeen, 5);
    EXPECT_EQ(dialog.scrolls[1].posSeen, 6);
    EXPECT_EQ(dialog.scrolls[2].posSeen, 6);
    for (const auto& s : dialog.scrolls)
        EXPECT_EQ(s.sender, &slider);
}

// The lower limit is drawn at the top: a click above the thumb pages
// towards it.
TEST_F(Slider, ClickNearTheTopPagesUpTowardsTheLowerLimit)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.ClickChannel(30, true);
        EXPECT_EQ(slider.GetPos(), 2800);
        // The click below the thumb undoes the first one: 2800 + 200 = 3000.
        d.ClickChannel(30, false);
        EXPECT_EQ(slider.GetPos(), 3000);
    });
    EXPECT_EQ(Codes(), (std::vector<UINT>{SB_PAGEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
}

TEST_F(Slider, WheelRolledUpMovesTowardsTheTop)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.Wheel(30, 1);
        // Only the direction is checked, not how far one notch goes.
        EXPECT_LT(slider.GetPos(), 3000);
    });
    EXPECT_EQ(Codes(), (std::vector<UINT>{SB_THUMBPOSITION, SB_ENDSCROLL}));
}

TEST_F(Slider, UnboundSliderStillReportsItselfAsTheSender)
{
    // This dialog is given no exchange, so no member is bound to control 30 and the slider has to
    // be fetched with GetDlgItem.
    RecordingDialog plain{SmallTemplate()};
    RunModalWith(plain, [&](DialogDriver& d) {
        auto* s = dynamic_cast<CSliderCtrl*>(plain.GetDlgItem(30));
        ASSERT_NE(s, nullptr);
        s->SetRange(1, 100);
        s->SetPos(51);
        d.PressOn(30, Key::Down);
        ASSERT_FALSE(plain.scrolls.empty());
        EXPECT_EQ(plain.scrolls[0].sender, s);
        EXPECT_EQ(s->GetPos(), 52);
    });
}

// The slider is never bound to a control, so the calls leave nothing behind: GetPos gives 0,
// although 50 lies inside the range just set.
TEST(SliderWithoutWindow, DoesNothing)
{
    CSliderCtrl slider;
    slider.SetRange(1, 100);
    slider.SetPos(50);
    EXPECT_EQ(slider.GetPos(), 0);
}

}  // namespace
}  // namespace sylmor::platform::testing
