// SPDX-License-Identifier: GPL-3.0-or-later
// The names a screen reader gives the controls of the program's dialogs:
// what a user reads off the window beside each one. A control whose own text
// says it all (a push button, the remaining time) needs none.
#include <string>

#include "res/Resources.h"

namespace sylmor::res {

using namespace platform;

namespace {

// Per generator, after "Generator n, ".
struct GeneratorName {
    int dialog;
    int id;
    const char* what;
};

std::vector<GeneratorName> GeneratorNames(int g)
{
    const GeneratorIds& m = kGeneratorIds[g];
    const RangeIds& r = kRangeIds[g];
    return {
        {IDD_MAIN, m.enable, "włącz"},
        {IDD_MAIN, m.freqSlider, "częstotliwość"},
        {IDD_MAIN, m.freqEdit, "częstotliwość"},
        {IDD_MAIN, m.diffSlider, "różnica"},
        {IDD_MAIN, m.diffEdit, "różnica"},
        {IDD_MAIN, m.volSlider, "głośność"},
        {IDD_MAIN, m.volEdit, "głośność"},
        {IDD_RANGES, r.freqFrom, "częstotliwość od"},
        {IDD_RANGES, r.freqTo, "częstotliwość do"},
        {IDD_RANGES, r.diffFrom, "różnica od"},
        {IDD_RANGES, r.diffTo, "różnica do"},
        {IDD_RANGES, r.sidePlus, "L-/P+"},
        {IDD_RANGES, r.sideMinus, "L+/P-"},
    };
}

struct ControlName {
    int dialog;
    int id;
    const char* name;
};

constexpr ControlName kNames[] = {
    {IDD_MAIN, IDC_DURATION, "Czas trwania"},
};

}  // namespace

void NameControls(DialogTemplate& d)
{
    auto name = [&d](int id, const std::string& text) {
        for (ControlTemplate& c : d.controls)
            if (c.id == id)
                c.name = text;
    };
    for (int g = 0; g < 8; ++g) {
        const std::string generator = "Generator " + std::to_string(g + 1);
        for (const GeneratorName& n : GeneratorNames(g))
            if (n.dialog == d.id)
                name(n.id, generator + ", " + n.what);
        // The main window's group boxes have no title and no id of their
        // own: each is the box just before its generator's check box.
        if (d.id != IDD_MAIN)
            continue;
        for (std::size_t i = 1; i < d.controls.size(); ++i)
            if (d.controls[i].id == kGeneratorIds[g].enable &&
                d.controls[i - 1].kind == ControlKind::GroupBox)
                d.controls[i - 1].name = generator;
    }
    for (const ControlName& n : kNames)
        if (n.dialog == d.id)
            name(n.id, n.name);
}

}  // namespace sylmor::res
