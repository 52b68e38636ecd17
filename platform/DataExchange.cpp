// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DataExchange.h"

#include <cstdio>

#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/WinApp.h"
#include "platform/detail/Peers.h"

namespace sylmor::platform {
namespace {

// The control to exchange with, or null when the exchange has failed already
// or there is no such control.
detail::WindowPeer* Prepare(CDataExchange* pDX, int id)
{
    if (pDX->Failed())
        return nullptr;
    pDX->PrepareCtrl(id);
    CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
    return control ? control->Peer() : nullptr;
}

// The window is written in full after every change, so a control whose text
// is already right is left alone: no copy, no repaint.
void Show(detail::WindowPeer* peer, const std::string& text)
{
    if (!peer->HasText(text))
        peer->SetText(text);
}

}  // namespace

// What a screen reader calls the control being exchanged, in the words of a
// message: " w polu „Generator 1, częstotliwość nośna”"; nothing without one.
std::string CDataExchange::InTheBox() const
{
    const DialogTemplate* tmpl = m_pDlgWnd ? m_pDlgWnd->Template() : nullptr;
    if (!tmpl)
        return {};
    for (const ControlTemplate& control : tmpl->controls)
        if (control.id == m_lastControl && !control.name.empty())
            return " w polu „" + control.name + "”";
    return {};
}

void CDataExchange::Fail(const std::string& message)
{
    if (m_failed)
        return;
    m_failed = true;
    MessageBox(m_pDlgWnd, message, AfxGetAppTitle(), MB_OK | MB_ICONEXCLAMATION);
    CWnd* control = m_pDlgWnd->GetDlgItem(m_lastControl);
    auto* window = static_cast<detail::DialogPeer*>(m_pDlgWnd->Peer());
    if (!control || !window)
        return;
    // The control that took the focus meanwhile gives it back without a
    // report, or leaving it would refuse the same entry once more.
    window->SetQuietFocus(true);
    m_pDlgWnd->GotoDlgCtrl(control);
    window->SetQuietFocus(false);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (pDX->Failed())
        return;
    pDX->m_pDlgWnd->BindControl(id, control);
}

void DDX_Check(CDataExchange* pDX, int id, BOOL& value)
{
    detail::WindowPeer* peer = Prepare(pDX, id);
    if (!peer)
        return;
    if (pDX->m_bSaveAndValidate)
        value = peer->GetCheck() != 0 ? TRUE : FALSE;
    else
        peer->SetCheck(value != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    detail::WindowPeer* peer = Prepare(pDX, id);
    if (!peer)
        return;
    if (pDX->m_bSaveAndValidate)
        value = peer->Text();
    else
        Show(peer, value);
}

void DDX_Text(CDataExchange* pDX, int id, double& value)
{
    detail::WindowPeer* peer = Prepare(pDX, id);
    if (!peer)
        return;
    if (!pDX->m_bSaveAndValidate) {
        Show(peer, FormatDouble(value));
        return;
    }
    // The decimal separator is the comma whatever the system's language.
    if (!ParseDouble(peer->Text(), value))
        pDX->Fail("Wprowadź liczbę" + pDX->InTheBox() +
                  ", z przecinkiem przed częścią dziesiętną (np. 12,5).");
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    detail::WindowPeer* peer = Prepare(pDX, id);
    if (!peer)
        return;
    if (!pDX->m_bSaveAndValidate) {
        Show(peer, FormatUInt(value));
        return;
    }
    if (!ParseUInt(peer->Text(), value))
        pDX->Fail("Wprowadź liczbę całkowitą bez znaku" + pDX->InTheBox() + ".");
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (pDX->Failed() || !pDX->m_bSaveAndValidate)
        return;
    if (value >= minVal && value <= maxVal)
        return;
    char text[128];
    std::snprintf(text, sizeof text, " z zakresu od %u do %u.", minVal, maxVal);
    pDX->Fail("Wprowadź liczbę całkowitą" + pDX->InTheBox() + text);
}

}  // namespace sylmor::platform
