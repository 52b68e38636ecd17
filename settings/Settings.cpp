// "Ustawienia": the range settings dialog, and taking its result over.
#include "app/ToneDlg.h"

namespace sylmor {

void CToneDlg::OnSettings()
{
}

}  // namespace sylmor
