// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog data exchange: members to controls (load) or back (save and
// validate). The first failure shows the framework's message, puts the focus
// back into that control and makes every later call of the same exchange do
// nothing, so members before it keep their new values and the rest their old.
#pragma once

#include <string>

#include "platform/Types.h"

namespace sylmor::platform {

class CDialog;
class CWnd;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
    {}

    const BOOL m_bSaveAndValidate;
    CDialog* const m_pDlgWnd;

    bool Failed() const { return m_failed; }
    // Remembers the control that a following validation refers to.
    void PrepareCtrl(int id) { m_lastControl = id; }
    // Shows text as the framework's message, then focuses the last control.
    void Fail(const std::string& message);
    // " w polu „NAME”" for the control last prepared, by the name a screen
    // reader gives it; empty when it has none.
    std::string InTheBox() const;

private:
    bool m_failed = false;
    int m_lastControl = 0;
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Check(CDataExchange* pDX, int id, BOOL& value);
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
// Checks the value just exchanged; only when saving.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);

}  // namespace sylmor::platform
