// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's own choices, looked at through Qt itself: the language of
// Qt's texts, keys with Alt, the focus frame of a slider, and what assistive
// technology is told.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "RecordingDialog.h"
#include "platform/FileDialog.h"
#include "platform/SliderCtrl.h"
#include "platform/qt/QtSettings.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"

namespace sylmor::platform::testing {
namespace {

// Texts of a window's buttons and labels, mnemonics dropped.
std::vector<std::string> TextsOf(QWidget* window)
{
    // findChildren searches the whole tree below the window, so texts in nested panels are found
    // too. Hidden widgets are skipped, because a dialog may hold buttons it does not show. Buttons
    // come first, labels after them, and "&Anuluj" is kept as "Anuluj".
    std::vector<std::string> texts;
    for (auto* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible())
            texts.push_back(button->text().remove('&').toStdString());
    for (auto* label : window->findChildren<QLabel*>())
        if (label->isVisible())
            texts.push_back(label->text().remove('&').toStdString());
    return texts;
}

// Calls look with the topmost modal window once it is up and of kind T,
// then closes it.
template <class T>
void WhenModalIsUp(std::function<void(T*)> look)
{
    // Polling is needed because the caller goes on to a call that blocks until the dialog is
    // closed. The timer belongs to qApp and so outlives the function that started it.
    auto* poll = new QTimer(qApp);
    // Both captures are copies: the parameter look is gone by the time the timer fires.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        // A modal window of another kind does not end the wait. That lets a wait for a message box
        // begin while the file dialog is still the topmost one.
        if (!window || !window->isVisible())
            return;
        // Stopped before look runs, since look may open a nested event loop in which this timer
        // would fire again. deleteLater is used because the timer is still inside its own signal,
        // and this lambda with its copy of look belongs to that connection.
        poll->stop();
        poll->deleteLater();
        look(window);
        // Ends the window's modal loop, so that the call which opened it can return to the test.
        window->reject();
    });
    poll->start(5);
}

// Compares whole texts: "Szukaj w:" is found with its colon, not as part of a longer label.
bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

struct TranslationCase {
    const char* name;
    bool save;
    bool overwrite;  // the chosen file exists: the overwrite question
    std::vector<std::string> expected;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name instead
    // of its raw bytes.
    friend void PrintTo(const TranslationCase& c, std::ostream* os) { *os << c.name; }
};

class QtTexts : public ::testing::TestWithParam<TranslationCase> {};

// The file dialog is opened from inside a running modal dialog, its owner, and a watcher started
// beforehand reads the texts while the call blocks. In the overwrite case a second watcher reads
// the question that the file dialog itself puts up.
TEST_P(QtTexts, ArePolishUnderTheCLocale)
{
    const TranslationCase& c = GetParam();
    // The case name is part of the file name, so the cases do not share a file: "Save" uses
    // sylmor-qt-texts-Save.syl.
    const std::filesystem::path existing = std::filesystem::temp_directory_path() /
                                           ("sylmor-qt-texts-" + std::string(c.name) + ".syl");
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before a dialog looks for it.
    std::ofstream(existing) << "x";
    RecordingDialog window{SmallTemplate()};
    std::vector<std::string> texts;
    RunModalWith(window, [&](DialogDriver&) {
        std::string file;
        OPENFILENAME ofn;
        ofn.hwndOwner = &window;
        ofn.file = &file;
        ofn.title = "Plik";
        ofn.filterDescription = "Pliki Sylmor (*.syl)";
        ofn.filterPattern = "*.syl";
        ofn.defExt = "syl";
        ofn.Flags = c.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
        // Has to be set up before the call at the end of this lambda, which does not return until
        // the dialog is closed.
        WhenModalIsUp<QFileDialog>([&](QFileDialog* dialog) {
            if (!c.overwrite) {
                texts = TextsOf(dialog);
                return;
            }
            // Set up before accept, which waits for the answer to its question while this callback
            // is still running.
            WhenModalIsUp<QMessageBox>([&](QMessageBox* box) { texts = TextsOf(box); });
            dialog->selectFile(QString::fromStdString(existing.string()));
            // accept is protected in QFileDialog but a slot of its base QDialog, so it is called
            // by name.
            QMetaObject::invokeMethod(dialog, "accept");  // asks, and is answered No
        });
        // Each case ends with the dialog rejected, so neither function may report a chosen file.
        EXPECT_FALSE(c.save ? GetSaveFileName(ofn) : GetOpenFileName(ofn));
    });
    std::filesystem::remove(existing);
    // Looks for the expected texts among those found; further texts in the dialog are no failure.
    for (const std::string& text : c.expected)
        EXPECT_TRUE(Has(texts, text)) << text << " in " << ::testing::PrintToString(texts);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, QtTexts,
    ::testing::Values(
        TranslationCase{"Open", false, false, {"Otwórz", "Anuluj", "Szukaj w:", "Nazwa pliku:"}},
        TranslationCase{"Save", true, false, {"Zachowaj", "Anuluj"}},
        TranslationCase{"OverwriteQuestion", true, true, {"Tak", "Nie"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixels whose brightness differs by at least a third of the scale.
int StronglyChangedPixels(const QImage& a, const QImage& b)
{
    // The sizes must match before pixels are compared. -1 fails both uses below, the minimum as
    // well as the exact 0.
    if (a.size() != b.size())
        return -1;
    int changed = 0;
    // With grey values 200 and 110 the difference is 90 and the pixel counts; with 200 and 120 it
    // is 80 and does not.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) >= 85)
                ++changed;
    return changed;
}

TEST(FocusFrame, AFocusedSliderIsMarkedAllRoundAndTheMarkGoesWithTheFocus)
{
    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
    RunModalWith(dialog, [&](DialogDriver& d) {
        // 30 is the trackbar of SmallTemplate, and 11 below is an edit that takes the focus away
        // from it.
        d.Focus(30);
        QWidget* slider = QApplication::focusWidget();
        ASSERT_NE(slider, nullptr);
        const QImage focused = slider->grab().toImage();
        d.Focus(11);
        const QImage unfocused = slider->grab().toImage();
        // For a slider of 30 x 130 pixels this is 320, so at least 106 pixels have to change.
        const int perimeter = 2 * (slider->width() + slider->height());
        // Dotted: every other pixel of the edge at least.
        EXPECT_GE(StronglyChangedPixels(focused, unfocused), perimeter / 3);
        // With the focus back the picture must match the first one, apart from differences too
        // small to be counted.
        d.Focus(30);
        EXPECT_EQ(StronglyChangedPixels(slider->grab().toImage(), focused), 0);
    });
}

// A chord of Alt and a key pressed on the focused control of the small
// dialog.
struct ChordControl {
    const char* name;
    int id;
};
struct ChordKey {
    const char* name;
    Qt::Key key;
};

// GoogleTest makes a new fixture for each combination, so no chord sees the state another left
// behind. The fakes are declared first and so outlive the dialog.
class AltChord : public ::testing::TestWithParam<std::tuple<ChordControl, ChordKey>> {
protected:
    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
};

TEST_P(AltChord, LeavesTheControlAloneAndSpaceOpensTheWindowMenu)
{
    const auto& [control, chord] = GetParam();
    std::vector<std::string> menu;
    RunModalWith(dialog, [&](DialogDriver& d) {
        auto* slider = dynamic_cast<CSliderCtrl*>(dialog.GetDlgItem(30));
        ASSERT_NE(slider, nullptr);
        // 50 lies well inside the range, so a key that moved the slider either way would show in
        // the position checked below.
        slider->SetRange(1, 100);
        slider->SetPos(50);
        dialog.SetDlgItemText(10, "12");
        d.Focus(control.id);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Drops whatever the setup above recorded; what remains to be checked comes from the
        // chord.
        dialog.events.clear();
        // The menu runs its own loop inside the key press; it is read and
        // closed from there.
        QObject scope;
        // The timer is a child of scope and dies with it at the end of this lambda, so its
        // references to local variables do not outlast them.
        auto* poll = new QTimer(&scope);
        QObject::connect(poll, &QTimer::timeout, poll, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : popup->actions())
                    menu.push_back(action->text().toStdString());
                // Ends the menu's loop; without this keyClick would not return.
                popup->close();
            }
        });
        // Must be running before the key press, because the menu blocks inside it.
        poll->start(5);
        QTest::keyClick(focused, chord.key, Qt::AltModifier);
        // Gives effects that arrive through the event queue time to show before the checks.
        ProcessEvents(20);
        // An empty list means no command, scroll, OnOK, OnCancel or system command was recorded,
        // so Alt+Enter on the default button does not count as OK.
        EXPECT_TRUE(dialog.events.empty()) << ::testing::PrintToString(dialog.events);
        EXPECT_FALSE(d.IsChecked(20));
        EXPECT_EQ(slider->GetPos(), 50);
        EXPECT_EQ(d.Text(10), "12");
        EXPECT_TRUE(d.IsVisible());
    });
    const bool closeEntry = std::any_of(menu.begin(), menu.end(), [](const std::string& text) {
        return text.find("Zamknij") != std::string::npos;
    });
    // Checked both ways: Space has to show the entry, while Enter and Up must leave it absent.
    EXPECT_EQ(closeEntry, chord.key == Qt::Key_Space) << ::testing::PrintToString(menu);
}

// Five controls times three keys give 15 tests, with names such as "Slider_AltUp".
INSTANTIATE_TEST_SUITE_P(Chords, AltChord,
                         ::testing::Combine(::testing::Values(ChordControl{"DefaultButton", IDOK},
                                                              ChordControl{"Button", IDCANCEL},
                                                              ChordControl{"CheckBox", 20},
                                                              ChordControl{"Slider", 30},
                                                              ChordControl{"Edit", 10}),
                                            ::testing::Values(ChordKey{"Space", Qt::Key_Space},
                                                              ChordKey{"Enter", Qt::Key_Return},
                                                              ChordKey{"Up", Qt::Key_Up})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_Alt" +
                                    std::get<1>(info.param).name;
                         });

// What a run keeps is there for the next one (a service made anew), in the
// INI file as a user would find it: a section per part of the key.
TEST(UserSettings, KeptInTheirFileForTheNextRun)
{
    // The process id keeps test runs going on at the same time apart. Clearing the folder first
    // removes leftovers of an earlier process with the same id.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sylmor-settings-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    const std::filesystem::path file = folder / "sylmor.ini";
    {
        // The folder does not exist yet, so the first read finds nothing and the first write has
        // to cope with that. The block ends this service before the next one is made.
        qt::SettingsService settings(QString::fromStdString(file.string()));
        EXPECT_FALSE(settings.Read("Foldery/programy").has_value());
        EXPECT_TRUE(settings.Write("Foldery/programy", "/home/łucja/Muzyka"));
        EXPECT_TRUE(settings.Write("Foldery/eksport", "/tmp"));
        EXPECT_TRUE(settings.Write("Foldery/eksport", "/tmp/nowy"));
    }
    qt::SettingsService next(QString::fromStdString(file.string()));
    // value_or turns a missing value into "?", which fails the comparison readably instead of
    // throwing.
    EXPECT_EQ(next.Read("Foldery/programy").value_or("?"), "/home/łucja/Muzyka");
    EXPECT_EQ(next.Read("Foldery/eksport").value_or("?"), "/tmp/nowy");
    EXPECT_FALSE(next.Read("Foldery/sekwencje").has_value());

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // "Foldery/eksport" becomes the key eksport in the section Foldery. The second write replaced
    // the first, the keys stand in alphabetical order though programy was written first, and
    // "łucja" is plain UTF-8.
    EXPECT_EQ(lines, (std::vector<std::string>{"[Foldery]", "eksport=/tmp/nowy",
                                               "programy=/home/łucja/Muzyka"}));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sylmor::platform::testing

int main(int argc, char** argv)
{
    // Whatever the machine's language, the program's is Polish.
    setenv("LANG", "C", 1);
    // LC_ALL overrides LANG and the single LC_ variables. All of this has to happen before
    // EnsureApplication, so that the application starts under these settings.
    setenv("LC_ALL", "C", 1);
    unsetenv("LANGUAGE");
    testing::InitGoogleTest(&argc, argv);
    sylmor::platform::testing::EnsureApplication();
    return RUN_ALL_TESTS();
}
