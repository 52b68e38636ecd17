// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a screen reader meets it, through Qt's accessibility
// interfaces: the names of the controls, what labels the duration box, and
// the sliders' values in the units of their boxes.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QGroupBox>
#include <QWidget>
#include <algorithm>
#include <set>

#include "MainWindowFixture.h"
#include "platform/qt/QtDialog.h"

namespace sylmor::test {
namespace {

using platform::testing::Key;

// Runs the main window and reads it back through QAccessible, as assistive software would. The
// helpers lead from a control id to its peer, its widget and its accessible interface, and pass a
// null on at each step, so the tests assert before they use the result. Two tables feed the
// parameterised tests of names and slider values; the other tests look at whole windows or at one
// control. The checks stand in lambdas given to Run, and a failed ASSERT leaves just the lambda it
// is in.
QWidget* WidgetOf(platform::qt::DialogPeerImpl* peer, int id)
{
    platform::qt::ControlPeer* control = peer ? peer->ControlPeerFor(id) : nullptr;
    return control ? control->Widget() : nullptr;
}

// The cast is unchecked: it relies on the window's peer being the Qt implementation.
QWidget* WidgetOf(CToneDlg& w, int id)
{
    return WidgetOf(static_cast<platform::qt::DialogPeerImpl*>(w.Peer()), id);
}

QAccessibleInterface* AccessibleOf(CToneDlg& w, int id)
{
    QWidget* widget = WidgetOf(w, id);
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// Dereferences without a test, so a must not be null.
std::string NameOf(QAccessibleInterface* a) { return a->text(QAccessible::Name).toStdString(); }

// One control and what it should report. `name` also becomes the end of the test's name, so it has
// to be unique and made of letters and digits; PrintTo shows it in messages in place of the raw
// bytes.
struct NameCase {
    const char* name;
    int id;
    QAccessible::Role role;
    const char* expected;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class ControlName : public MainWindowTest, public testing::WithParamInterface<NameCase> {};

TEST_P(ControlName, IsWhatTheUserReadsOffTheWindow)
{
    const NameCase& c = GetParam();
    Run([&](CToneDlg& w, DialogDriver&) {
        QAccessibleInterface* a = AccessibleOf(w, c.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(NameOf(a), c.expected);
    });
}

// The table indices count from 0 and the spoken names from 1, so kGeneratorIds[3] is "Generator
// 4". PLAY is the case whose name comes from the button's own text and not from NameControls.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ControlName,
    testing::Values(NameCase{"FrequencySlider1", res::kGeneratorIds[0].freqSlider,
                             QAccessible::Slider, "Generator 1, częstotliwość"},
                    NameCase{"FrequencyBox1", res::kGeneratorIds[0].freqEdit,
                             QAccessible::EditableText, "Generator 1, częstotliwość"},
                    NameCase{"DifferenceBox4", res::kGeneratorIds[3].diffEdit,
                             QAccessible::EditableText, "Generator 4, różnica"},
                    NameCase{"VolumeSlider8", res::kGeneratorIds[7].volSlider, QAccessible::Slider,
                             "Generator 8, głośność"},
                    NameCase{"CheckBox3", res::kGeneratorIds[2].enable, QAccessible::CheckBox,
                             "Generator 3, włącz"},
                    NameCase{"Duration", res::IDC_DURATION, QAccessible::EditableText,
                             "Czas trwania"},
                    NameCase{"Play", platform::IDOK, QAccessible::Button, "PLAY"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every control the focus can reach has a name, and no two of one role
// share it.
void ExpectEveryTabStopNamedOnce(platform::qt::DialogPeerImpl* peer)
{
    // Keyed by role and name together: the slider and the edit box may both be "Generator 1,
    // częstotliwość", but two sliders may not.
    std::set<std::pair<int, std::string>> seen;
    for (const platform::ControlTemplate& c : peer->Template().controls) {
        if (!(c.style & platform::ControlStyle::TabStop))
            continue;
        QWidget* widget = WidgetOf(peer, c.id);
        ASSERT_NE(widget, nullptr) << c.id;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        const std::string name = NameOf(a);
        EXPECT_FALSE(name.empty()) << c.id;
        EXPECT_TRUE(seen.insert({a->role(), name}).second) << name << " twice";
    }
}

TEST_F(MainWindowTest, EveryControlCanBeToldApartAndTheGroupsSayTheirGenerator)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        ExpectEveryTabStopNamedOnce(static_cast<platform::qt::DialogPeerImpl*>(w.Peer()));
        std::vector<std::string> groups;
        for (auto* box : WidgetOf(w, platform::IDOK)->window()->findChildren<QGroupBox*>())
            groups.push_back(NameOf(QAccessible::queryAccessibleInterface(box)));
        // The order of findChildren is not what is tested. Sorting as text matches the expected
        // list because the numbers have one digit.
        std::sort(groups.begin(), groups.end());
        std::vector<std::string> expected;
        for (int g = 1; g <= 8; ++g)
            expected.push_back("Generator " + std::to_string(g));
        EXPECT_EQ(groups, expected);

        // Proves that the callback ran to its end. Without it the test would pass even if no
        // dialog had opened.
        bool looked = false;
        // Has to be set up before the click, since the modal dialog runs inside Click and is over
        // when that returns.
        platform::testing::OnNextModal([&](DialogDriver&) {
            auto* top =
                dynamic_cast<platform::qt::DialogWidget*>(QApplication::activeModalWidget());
            ASSERT_NE(top, nullptr);
            ExpectEveryTabStopNamedOnce(top->Peer());
            QAccessibleInterface* first = QAccessible::queryAccessibleInterface(
                WidgetOf(top->Peer(), res::kRangeIds[0].freqFrom));
            EXPECT_EQ(NameOf(first), "Generator 1, częstotliwość od");
            looked = true;
        });
        d.Click(res::IDC_SETTINGS);
        EXPECT_TRUE(looked);
    });
}

TEST_F(MainWindowTest, DurationBoxIsLabelledByTheTextBesideIt)
{
    Run([&](CToneDlg& w, DialogDriver&) {
        QAccessibleInterface* box = AccessibleOf(w, res::IDC_DURATION);
        ASSERT_NE(box, nullptr);
        // The relation is asked from the box's side and gives what labels it. The label's text
        // ends in a colon, while the box's own name has none, so the two cannot be mistaken for
        // each other.
        const auto labels = box->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->text(QAccessible::Name).toStdString(), "Czas trwania:");
    });
}

// The member pointers choose a quantity, not a control: applied to a generator's ids they give the
// slider and the box that belong together.
struct ValueCase {
    const char* name;
    int res::GeneratorIds::*slider;
    int res::GeneratorIds::*box;
    double start, minimum, maximum, step;
    double afterUp;  // one key Up from the start
    double set;      // set through the interface: the thumb goes to the nearest place
    double afterSet;
    const char* shownAfterSet;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

class SliderValue : public MainWindowTest, public testing::WithParamInterface<ValueCase> {};

// Generator 2 from the built-in setting: 500 Hz at the top of 100..500 Hz, a
// difference of 0 at the bottom of 0..50 Hz, volume 50 in the middle.
TEST_P(SliderValue, IsTheBoxsValueRisingUpwardsAndASetValueMovesTheBox)
{
    const ValueCase& c = GetParam();
    // Counted from 0, so this is generator 2, whose two voices are 2 * g = 2 and 2 * g + 1 = 3.
    const int g = 1;
    const int sliderId = Ids(g).*c.slider;
    const int boxId = Ids(g).*c.box;
    Run([&](CToneDlg& w, DialogDriver& d) {
        QAccessibleInterface* a = AccessibleOf(w, sliderId);
        ASSERT_NE(a, nullptr);
        QAccessibleValueInterface* value = a->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.start);
        EXPECT_NEAR(value->minimumValue().toDouble(), c.minimum, 1e-9);
        EXPECT_NEAR(value->maximumValue().toDouble(), c.maximum, 1e-9);
        EXPECT_NEAR(value->minimumStepSize().toDouble(), c.step, 1e-9);

        // Up raises the value by one step, except where it already stands at the maximum: the
        // frequency stays at 500, the difference goes to 0.01 and the volume to 51.
        d.PressOn(sliderId, Key::Up);
        EXPECT_NEAR(value->currentValue().toDouble(), c.afterUp, 1e-9);

        // Cleared so that m_regen at the end tells of what follows, not of the key press.
        w.m_regen = 0;
        // Moves the focus to another generator, so the value is set while neither this slider nor
        // its box has it.
        d.Focus(Ids(5).enable);
        value->setCurrentValue(c.set);
        platform::testing::ProcessEvents();
        EXPECT_EQ(d.Text(boxId), c.shownAfterSet);
        EXPECT_NEAR(value->currentValue().toDouble(), c.afterSet, 1e-9);
        EXPECT_EQ(a->text(QAccessible::Value).toStdString(), c.shownAfterSet);
        EXPECT_TRUE(w.m_voiceDirty[2 * g] && w.m_voiceDirty[2 * g + 1] && w.m_regen);
    });
}

// The frequency slider moves in tenths: 250.26 Hz is 2502.6 steps, the nearest place is 2503, and
// the box shows "250,3" with a decimal comma. 12.5 and 75 fall on a place exactly and come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(Generator2, SliderValue,
                         testing::Values(ValueCase{"Frequency", &res::GeneratorIds::freqSlider,
                                                   &res::GeneratorIds::freqEdit, 500, 100, 500, 0.1,
                                                   500, 250.26, 250.3, "250,3"},
                                         ValueCase{"Difference", &res::GeneratorIds::diffSlider,
                                                   &res::GeneratorIds::diffEdit, 0, 0, 50, 0.01,
                                                   0.01, 12.5, 12.5, "12,5"},
                                         ValueCase{"Volume", &res::GeneratorIds::volSlider,
                                                   &res::GeneratorIds::volEdit, 50, 1, 100, 1, 51,
                                                   75, 75, "75"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, SliderReportsATypedValueAsItsBoxShowsIt)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(Ids(0).freqEdit, "123,45");  // between two thumb positions
        // Leaving the box ends the typing before the slider is asked.
        d.Focus(Ids(0).enable);
        QAccessibleInterface* a = AccessibleOf(w, Ids(0).freqSlider);
        ASSERT_NE(a, nullptr);
        // 123.45 Hz would be place 1234.5, which the thumb cannot take, so the value reported must
        // be the typed one and not one worked out from the thumb.
        EXPECT_DOUBLE_EQ(a->valueInterface()->currentValue().toDouble(), 123.45);
        EXPECT_EQ(a->text(QAccessible::Value).toStdString(), "123,45");
    });
}

}  // namespace
}  // namespace sylmor::test
