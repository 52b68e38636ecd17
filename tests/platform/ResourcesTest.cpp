// SPDX-License-Identifier: GPL-3.0-or-later
// The templates against the layout tables of the program's windows.
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace sylmor::res {
namespace {

using namespace platform;

const ControlTemplate& Control(const DialogTemplate& d, int id)
{
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. A missing control
    // yields an empty template, static so that the reference stays valid, and the caller's
    // comparisons go on to fail without a null pointer.
    const ControlTemplate* c = d.Find(id);
    EXPECT_NE(c, nullptr) << "control " << id;
    static const ControlTemplate none;
    return c ? *c : none;
}

struct Origin {
    int x, y;
};
// Two rows of four, indexed by generator number minus one. The last two boxes of the lower row
// start at 182 and 269, one unit right of those above, so the places are listed and not computed
// from row and column.
constexpr Origin kOrigins[8] = {{7, 7},   {94, 7},   {181, 7},   {268, 7},
                                {7, 123}, {94, 123}, {182, 123}, {269, 123}};

class GeneratorGroupTest : public ::testing::TestWithParam<int> {};

// The same layout table serves the eight generators: each place is the box's origin plus an offset
// within the box.
TEST_P(GeneratorGroupTest, ControlsSitAtTheirPlacesInsideTheGroupBox)
{
    // From 0 to 7, an index into both kGeneratorIds and kOrigins.
    const int g = GetParam();
    const DialogTemplate& d = MainDialog();
    const GeneratorIds& ids = kGeneratorIds[g];
    const Origin o = kOrigins[g];
    struct Expected {
        int id, x, y, cx, cy;
        ControlKind kind;
    };
    // Offsets from the group box's corner. For the third generator (g = 2, origin 181,7) the
    // volume edit at 58,97 is expected at 239,104.
    const Expected rows[] = {
        {ids.enable, 9, 0, 36, 10, ControlKind::CheckBox},
        {ids.freqSlider, 4, 11, 25, 85, ControlKind::Trackbar},
        {ids.freqEdit, 3, 97, 27, 12, ControlKind::Edit},
        {ids.diffSlider, 30, 11, 25, 85, ControlKind::Trackbar},
        {ids.diffEdit, 30, 97, 26, 12, ControlKind::Edit},
        {ids.volSlider, 56, 11, 25, 85, ControlKind::Trackbar},
        {ids.volEdit, 58, 97, 20, 12, ControlKind::Edit},
    };
    // The id is added to each message, since a failure in this loop would otherwise not tell which
    // control it concerns.
    for (const Expected& e : rows) {
        const ControlTemplate& c = Control(d, e.id);
        EXPECT_EQ(c.kind, e.kind) << e.id;
        EXPECT_EQ(c.x, o.x + e.x) << e.id;
        EXPECT_EQ(c.y, o.y + e.y) << e.id;
        EXPECT_EQ(c.cx, e.cx) << e.id;
        EXPECT_EQ(c.cy, e.cy) << e.id;
        EXPECT_TRUE(c.style & ControlStyle::TabStop) << e.id;
    }
    EXPECT_EQ(Control(d, ids.enable).text, "Włącz");
    EXPECT_TRUE(Control(d, ids.freqEdit).style & ControlStyle::AlignRight);
    EXPECT_FALSE(Control(d, ids.diffEdit).style &
                 (ControlStyle::AlignRight | ControlStyle::AlignCenter));
    // Masking and comparing asks for both bits. Testing the style against the two flags joined
    // would pass with just one of them set.
    for (int id : {ids.freqEdit, ids.diffEdit, ids.volEdit})
        EXPECT_TRUE((Control(d, id).style & (ControlStyle::Border | ControlStyle::AutoHScroll)) ==
                    (ControlStyle::Border | ControlStyle::AutoHScroll));
    // Each flag is tested by itself; & binds tighter than &&, so no further brackets are needed.
    for (int id : {ids.freqSlider, ids.diffSlider, ids.volSlider})
        EXPECT_TRUE(Control(d, id).style & ControlStyle::Vertical &&
                    Control(d, id).style & ControlStyle::TicksBoth &&
                    Control(d, id).style & ControlStyle::AutoTicks);
    // The untitled group box right before its check box, 83 x 112 at the origin.
    bool found = false;
    // The box is found by kind, place, size and empty text, as GeneratorIds is not used here to
    // name one.
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::GroupBox && c.x == o.x && c.y == o.y && c.cx == 83 &&
            c.cy == 112 && c.text.empty())
            found = true;
    EXPECT_TRUE(found);
}

// Range leaves out its end, so the parameters are 0 to 7. The names count from 1: parameter 0 runs
// as Generator1.
INSTANTIATE_TEST_SUITE_P(Generators, GeneratorGroupTest, ::testing::Range(0, 8),
                         [](const auto& info) {
                             return "Generator" + std::to_string(info.param + 1);
                         });

TEST(MainDialog, WindowAndRightColumn)
{
    const DialogTemplate& d = MainDialog();
    EXPECT_EQ(d.id, 102);
    EXPECT_EQ(d.cx, 407);
    EXPECT_EQ(d.cy, 242);
    EXPECT_EQ(d.caption, "Sylmor 1.0");
    EXPECT_EQ(d.style & DialogStyle::MinimizeBox, DialogStyle::MinimizeBox);
    EXPECT_EQ(d.style & DialogStyle::SystemMenu, DialogStyle::SystemMenu);
    struct Row {
        int id;
        const char* text;
        int x, y, cx, cy;
        ControlKind kind;
    };
    // The controls of the right column that have ids of their own; the labels sharing IDC_STATIC
    // are checked further down.
    const Row rows[] = {{IDOK, "PLAY", 355, 7, 45, 14, ControlKind::DefPushButton},
                        {1005, "STOP", 355, 22, 45, 14, ControlKind::PushButton},
                        {1003, "", 362, 53, 30, 12, ControlKind::Edit},
                        {1082, "00:00", 362, 84, 30, 12, ControlKind::StaticText},
                        {1008, "Nie gram.", 361, 106, 33, 8, ControlKind::StaticText},
                        {1072, "Wczytaj", 355, 126, 45, 14, ControlKind::PushButton},
                        {1073, "Zapisz", 355, 142, 45, 14, ControlKind::PushButton},
                        {1058, "Ustawienia", 355, 166, 45, 14, ControlKind::PushButton},
                        {IDCANCEL, "Koniec", 355, 221, 45, 14, ControlKind::PushButton}};
    for (const Row& r : rows) {
        const ControlTemplate& c = Control(d, r.id);
        EXPECT_EQ(c.text, r.text) << r.id;
        EXPECT_EQ(c.kind, r.kind) << r.id;
        // Compared as arrays, so that a failure prints the whole rectangle and not a single
        // number.
        EXPECT_EQ((std::array<int, 4>{c.x, c.y, c.cx, c.cy}),
                  (std::array<int, 4>{r.x, r.y, r.cx, r.cy}))
            << r.id;
    }
    // STOP is disabled in the template itself, so the dialog starts with it greyed out.
    EXPECT_TRUE(Control(d, 1005).style & ControlStyle::Disabled);
    const unsigned duration = Control(d, 1003).style;
    EXPECT_TRUE(duration & ControlStyle::Number && duration & ControlStyle::AlignCenter &&
                duration & ControlStyle::Border && duration & ControlStyle::Multiline);
    const unsigned remaining = Control(d, 1082).style;
    EXPECT_TRUE(remaining & ControlStyle::Border && remaining & ControlStyle::CenterVertically &&
                remaining & ControlStyle::AlignCenter);
    int labels = 0;
    // These labels share one id, so Control could not tell them apart; they are recognised by
    // their text. The static texts 1082 and 1008 have their own ids and are not counted.
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::StaticText && c.id == IDC_STATIC) {
            ++labels;
            const std::array<int, 4> place{c.x, c.y, c.cx, c.cy};
            if (c.text == "Czas trwania:") {
                EXPECT_EQ(place, (std::array<int, 4>{357, 41, 44, 8}));
            } else if (c.text == "Pozostało:") {
                EXPECT_EQ(place, (std::array<int, 4>{361, 71, 33, 8}));
            } else {
                // A text other than the two known labels is a failure in itself.
                ADD_FAILURE() << c.text;
            }
        }
    // Without the count a missing label would pass unnoticed, since the loop checks just those it
    // meets.
    EXPECT_EQ(labels, 2);
}

// In a dialog template the order of the controls is the order of the Tab key, so moving an entry
// in the list changes how the keyboard walks through the window.
TEST(MainDialog, TabOrderRunsThroughTheGroupsThenDownTheColumn)
{
    std::vector<int> expected;
    // Seven ids for each generator, in the order enable box, then slider and edit for each of the
    // three values.
    for (const GeneratorIds& g : kGeneratorIds)
        expected.insert(expected.end(), {g.enable, g.freqSlider, g.freqEdit, g.diffSlider,
                                         g.diffEdit, g.volSlider, g.volEdit});
    expected.insert(expected.end(), {IDOK, 1005, 1003, 1072, 1073, 1058, IDCANCEL});
    std::vector<int> actual;
    for (const auto& c : MainDialog().controls)
        if (c.style & ControlStyle::TabStop)
            actual.push_back(c.id);
    // Compares the full sequence, so a control that is missing, added or out of place fails.
    EXPECT_EQ(actual, expected);
    for (const auto& c : MainDialog().controls) {
        if (c.kind == ControlKind::GroupBox || c.kind == ControlKind::StaticText) {
            // Labels and frames take no input, so the Tab key must not stop at them.
            EXPECT_FALSE(c.style & ControlStyle::TabStop) << c.id;
        }
    }
}

TEST(RangesDialog, IdsPositionsAndGroups)
{
    const DialogTemplate& d = RangesDialog();
    EXPECT_EQ(d.id, 129);
    EXPECT_EQ((std::array<int, 2>{d.cx, d.cy}), (std::array<int, 2>{368, 199}));
    EXPECT_EQ(d.caption, "Zakresy suwaków");
    // Collects the ids of the range edits over all eight generators, 32 in all, to show that none
    // is used twice.
    std::set<int> ids;
    for (int g = 0; g < 8; ++g) {
        const RangeIds& r = kRangeIds[g];
        for (int id : {r.freqFrom, r.freqTo, r.diffFrom, r.diffTo}) {
            EXPECT_EQ(Control(d, id).kind, ControlKind::Edit) << id;
            // insert reports false in second when the id is already in the set.
            EXPECT_TRUE(ids.insert(id).second) << "duplicate " << id;
        }
        // Generator 1 (g = 0) gets the radio buttons 1078 and 1079, generator 8 gets 1092 and
        // 1093.
        EXPECT_EQ(r.sidePlus, 1076 + 2 * (g + 1));
        EXPECT_EQ(r.sideMinus, r.sidePlus + 1);
        EXPECT_EQ(Control(d, r.sidePlus).text, "L-/P+");
        EXPECT_TRUE(Control(d, r.sidePlus).style & ControlStyle::LeftText);
        EXPECT_EQ(Control(d, r.sideMinus).text, "L+/P-");
    }
    // Generator 1's box at 7,7 and generator 8's at 276,94 with their edits inside.
    EXPECT_EQ((std::array<int, 2>{Control(d, 1063).x, Control(d, 1063).y}),
              (std::array<int, 2>{12, 30}));
    EXPECT_EQ((std::array<int, 2>{Control(d, 1071).x, Control(d, 1071).y}),
              (std::array<int, 2>{327, 146}));
    // 1093 is the second radio button of generator 8: 1076 + 2 * 8 + 1.
    EXPECT_EQ((std::array<int, 2>{Control(d, 1093).x, Control(d, 1093).y}),
              (std::array<int, 2>{321, 163}));
    EXPECT_EQ(Control(d, IDOK).kind, ControlKind::DefPushButton);
    EXPECT_EQ(Control(d, IDOK).x, 321);
    EXPECT_EQ(Control(d, IDCANCEL).text, "Anuluj");
    EXPECT_EQ(Control(d, 1072).text, "Wczytaj");
    EXPECT_EQ(Control(d, 1073).x, 51);
    // Between two generators' radio pairs there is always a group start.
    int lastRadioGroup = -1, group = 0;
    for (const auto& c : d.controls) {
        // Counted before the radio test, so a flag on the radio button itself already starts its
        // group.
        if (c.style & ControlStyle::Group)
            ++group;
        // Looks at the first button of each pair; the second belongs to the same group and would
        // fail the comparison.
        if (c.kind == ControlKind::RadioButton && c.text == "L-/P+") {
            EXPECT_NE(group, lastRadioGroup);
            lastRadioGroup = group;
        }
    }
}

TEST(AboutDialog, IconTextAndOk)
{
    const DialogTemplate& d = AboutDialog();
    EXPECT_EQ((std::array<int, 3>{d.id, d.cx, d.cy}), (std::array<int, 3>{100, 217, 100}));
    EXPECT_EQ(d.caption, "O Sylmoru");
    // ASSERT ends the test here when the list is too short, before the entries are read by index.
    ASSERT_GE(d.controls.size(), 3u);
    EXPECT_EQ(d.controls[0].kind, ControlKind::Icon);
    EXPECT_EQ(d.controls[0].imageId, 128);
    EXPECT_EQ(d.controls[1].text, "Sylmor Wersja 1.0");
    // With NoPrefix an ampersand in the text would be shown as it is and not taken as a mnemonic.
    EXPECT_TRUE(d.controls[1].style & ControlStyle::NoPrefix);
    EXPECT_EQ(Control(d, IDOK).kind, ControlKind::DefPushButton);
    EXPECT_EQ((std::array<int, 4>{Control(d, IDOK).x, Control(d, IDOK).y, Control(d, IDOK).cx,
                                  Control(d, IDOK).cy}),
              (std::array<int, 4>{178, 7, 32, 14}));
}

// Below the first line: the full version, the copyright, the licence and the
// libraries, each a line of its own inside the box.
TEST(AboutDialog, NamesTheFullVersionTheCopyrightAndTheLicences)
{
    const DialogTemplate& d = AboutDialog();
    std::vector<std::string> texts;
    for (const ControlTemplate& c : d.controls)
        if (c.kind == ControlKind::StaticText) {
            texts.push_back(c.text);
            // Right and bottom edges must not pass the dialog's own size, or the line would be cut
            // off.
            EXPECT_LE(c.x + c.cx, d.cx) << c.text;
            EXPECT_LE(c.y + c.cy, d.cy) << c.text;
        }
    // Has to hold before texts is indexed below. Static texts alone are counted, not the icon or
    // the button.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1], "Pełny numer wersji: 1.0.0.1");
    EXPECT_EQ(texts[2], "Copyright © 2026 Sylmor developers");
    EXPECT_EQ(texts[3], "Licencja: GNU GPL 3 lub późniejsza, bez gwarancji");
    EXPECT_NE(texts[4].find("libsndfile"), std::string::npos);
}

TEST(ResourceTable, LooksUpDialogsStringsAndIcon)
{
    // The table is global state; it is set back to null at the end so that later tests do not find
    // it.
    SetResources(&Resources());
    // Compares addresses: the lookup hands out the table's own entry, not a copy.
    EXPECT_EQ(FindDialogTemplate(102), &Resources().dialogs[1]);
    EXPECT_EQ(FindDialogTemplate(103), nullptr);
    std::string text;
    EXPECT_TRUE(LoadString(101, text));
    EXPECT_EQ(text, "&O programie...");
    EXPECT_FALSE(LoadString(102, text));
    // text still held "&O programie..." from the call before, so this shows that a failed lookup
    // empties it.
    EXPECT_TRUE(text.empty());
    HICON icon = LoadIcon(128);
    ASSERT_NE(icon, nullptr);
    SetResources(nullptr);
    // With the table gone a template found earlier is not found again, so no result is remembered.
    EXPECT_EQ(FindDialogTemplate(102), nullptr);
}

TEST(AppIcon, TwoSizesInAtMostSixteenColours)
{
    IconResource icon = AppIcon();
    ASSERT_EQ(icon.images.size(), 2u);
    for (const auto& image : icon.images) {
        // One value for each pixel: 1024 for 32 x 32 and 256 for 16 x 16.
        ASSERT_EQ(image.argb.size(), static_cast<std::size_t>(image.width * image.height));
        // The set keeps each distinct value once. The alpha part counts as well, so the
        // transparent background takes one of the sixteen places if the picture has one.
        std::set<std::uint32_t> colours(image.argb.begin(), image.argb.end());
        EXPECT_LE(colours.size(), 16u);
        EXPECT_GE(colours.size(), 4u);  // a picture, not a blank
    }
    EXPECT_EQ(icon.images[0].width, 32);
    EXPECT_EQ(icon.images[1].width, 16);
}

}  // namespace
}  // namespace sylmor::res
