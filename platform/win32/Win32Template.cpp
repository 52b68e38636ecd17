// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/Win32Template.h"

#include <cstring>
#include <string>

#include "platform/win32/Win32Support.h"

namespace sylmor::platform::win32 {
namespace {

// Atoms of the predefined control classes.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

// Collects the template as plain bytes in the order of the calls. Nothing is padded between fields
// except by AlignToDword, so the caller has to align where the format asks for it.
class Writer {
public:
    void Word(WORD w) { Bytes(&w, sizeof w); }
    void Dword(DWORD d) { Bytes(&d, sizeof d); }
    void Short(short s) { Bytes(&s, sizeof s); }
    void Byte(BYTE b) { Bytes(&b, 1); }
    // One word for each character and a closing zero. An empty text is thus a single zero word.
    void Text(const std::wstring& text)
    {
        for (wchar_t c : text)
            Word(static_cast<WORD>(c));
        Word(0);
    }
    // The leading 0xFFFF tells the system that an atom follows where a class name could stand.
    void Ordinal(WORD atom)
    {
        Word(0xFFFF);
        Word(atom);
    }
    // Aligns relative to the start of the buffer: 30 bytes grow to 32. This holds in memory as
    // well because Take returns the bytes in an array of 32-bit words.
    void AlignToDword()
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    std::vector<std::uint32_t> Take()
    {
        AlignToDword();
        // After the padding above the size divides evenly, so no byte is lost.
        std::vector<std::uint32_t> words(m_bytes.size() / 4);
        std::memcpy(words.data(), m_bytes.data(), m_bytes.size());
        return words;
    }

private:
    void Bytes(const void* p, std::size_t n)
    {
        auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    std::vector<std::uint8_t> m_bytes;
};

// Centre wins when both bits are set; with neither, the text is aligned left.
DWORD TextAlignment(unsigned style, DWORD left, DWORD center, DWORD right)
{
    if (style & ControlStyle::AlignCenter)
        return center;
    if (style & ControlStyle::AlignRight)
        return right;
    return left;
}

}  // namespace

// The result lacks WS_VISIBLE, so creating the dialog does not by itself show it. DS_SETFONT must
// stay, because BuildDialogTemplate writes the font fields it announces.
std::uint32_t DialogWindowStyle(const DialogTemplate& t)
{
    // Placed in the middle of the owner or of the screen; the templates carry
    // no position.
    DWORD style = DS_SETFONT | DS_3DLOOK | DS_CENTER | WS_POPUP;
    if (t.style & DialogStyle::Caption)
        style |= WS_CAPTION;
    if (t.style & DialogStyle::SystemMenu)
        style |= WS_SYSMENU;
    if (t.style & DialogStyle::MinimizeBox)
        style |= WS_MINIMIZEBOX;
    if (t.style & DialogStyle::ModalFrame)
        style |= DS_MODALFRAME;
    return style;
}

// The common flags come first, then those of the control's own class. The low style bits mean
// different things to different classes, so they are set only under the matching kind.
std::uint32_t ControlWindowStyle(const ControlTemplate& c)
{
    const unsigned s = c.style;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (s & ControlStyle::TabStop)
        style |= WS_TABSTOP;
    if (s & ControlStyle::Disabled)
        style |= WS_DISABLED;
    if (s & ControlStyle::Group)
        style |= WS_GROUP;
    switch (c.kind) {
    case ControlKind::PushButton:
        style |= BS_PUSHBUTTON;
        break;
    case ControlKind::DefPushButton:
        style |= BS_DEFPUSHBUTTON;
        break;
    case ControlKind::GroupBox:
        style |= BS_GROUPBOX;
        break;
    // The automatic styles let the system change the check mark on a click. For radio buttons it
    // also clears the others of the group, whose bounds come from WS_GROUP.
    case ControlKind::CheckBox:
        style |= BS_AUTOCHECKBOX;
        break;
    case ControlKind::RadioButton:
        style |= BS_AUTORADIOBUTTON;
        break;
    case ControlKind::StaticText:
        style |= TextAlignment(s, SS_LEFT, SS_CENTER, SS_RIGHT);
        if (s & ControlStyle::CenterVertically)
            style |= SS_CENTERIMAGE;
        if (s & ControlStyle::NoPrefix)
            style |= SS_NOPREFIX;
        if (s & ControlStyle::Border)
            style |= WS_BORDER;
        break;
    case ControlKind::Icon:
        style |= SS_ICON;
        break;
    case ControlKind::Edit:
        style |= TextAlignment(s, ES_LEFT, ES_CENTER, ES_RIGHT);
        if (s & ControlStyle::AutoHScroll)
            style |= ES_AUTOHSCROLL;
        if (s & ControlStyle::Number)
            style |= ES_NUMBER;
        if (s & ControlStyle::Multiline)
            style |= ES_MULTILINE;
        if (s & ControlStyle::Border)
            style |= WS_BORDER;
        break;
    // Without the Vertical flag the trackbar is horizontal, which is the class's default.
    case ControlKind::Trackbar:
        if (s & ControlStyle::Vertical)
            style |= TBS_VERT;
        if (s & ControlStyle::TicksBoth)
            style |= TBS_BOTH;
        if (s & ControlStyle::AutoTicks)
            style |= TBS_AUTOTICKS;
        break;
    case ControlKind::ProgressBar:
        break;  // smooth filling needs the visual styles the program does not ask for
    case ControlKind::Dialog:
        break;
    }
    // Kept out of the switch as two kinds share it, and limited to them because the same bit has
    // another meaning for an edit.
    if ((s & ControlStyle::LeftText) &&
        (c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton))
        style |= BS_LEFTTEXT;
    return style;
}

// The system reads the result by position, so the order and width of each write are fixed. The
// header comes first, then the font, then one record for each control.
std::vector<std::uint32_t> BuildDialogTemplate(const DialogTemplate& t)
{
    Writer w;
    w.Word(1);       // dlgVer
    w.Word(0xFFFF);  // signature of the extended template
    w.Dword(0);      // helpID
    w.Dword(0);      // exStyle
    w.Dword(DialogWindowStyle(t));
    // Has to equal the number of records the loop below writes, as the system reads that many.
    w.Word(static_cast<WORD>(t.controls.size()));
    // The position stays zero, since DS_CENTER places the window.
    w.Short(0);
    w.Short(0);
    w.Short(static_cast<short>(t.cx));
    w.Short(static_cast<short>(t.cy));
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(Widen(t.caption));
    // The font block, from here to the face name, is read only because DS_SETFONT is set; without
    // that flag it would be taken for the first control. A size of zero or less becomes 8 points.
    w.Word(static_cast<WORD>(t.fontPointSize > 0 ? t.fontPointSize : 8));
    w.Word(FW_NORMAL);
    w.Byte(FALSE);  // italic
    w.Byte(kDialogCharset);
    w.Text(Widen(t.fontName.empty() ? std::string("MS Sans Serif") : t.fontName));

    for (const ControlTemplate& c : t.controls) {
        // Each record must start on a 32-bit boundary, and the texts before it can end between
        // two.
        w.AlignToDword();
        w.Dword(0);  // helpID
        w.Dword(0);  // exStyle
        w.Dword(ControlWindowStyle(c));
        w.Short(static_cast<short>(c.x));
        w.Short(static_cast<short>(c.y));
        w.Short(static_cast<short>(c.cx));
        w.Short(static_cast<short>(c.cy));
        // The extended template holds the id in 32 bits, where the older form has 16.
        w.Dword(static_cast<DWORD>(c.id));
        switch (c.kind) {
        case ControlKind::Edit:
            w.Ordinal(kEditAtom);
            break;
        case ControlKind::StaticText:
        case ControlKind::Icon:
            w.Ordinal(kStaticAtom);
            break;
        case ControlKind::Trackbar:
            // The common controls have no predefined atom and go by class name, which must be
            // registered before the dialog is created.
            w.Text(kTrackbarClass);
            break;
        case ControlKind::ProgressBar:
            w.Text(kProgressClass);
            break;
        // Push buttons, group boxes, check boxes and radio buttons are all of the button class and
        // differ only in the style written above.
        default:
            w.Ordinal(kButtonAtom);
            break;
        }
        // An icon control gets its picture once it exists; the text would
        // name a module resource.
        w.Text(c.kind == ControlKind::Icon ? std::wstring() : Widen(c.text));
        // A zero count, so the next record follows directly after the alignment.
        w.Word(0);  // no creation data
    }
    return w.Take();
}

}  // namespace sylmor::platform::win32
