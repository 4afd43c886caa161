#include "editing/MainWindowBright.h"

#include "core/SettingsServices.h"
#include "gui/dialogs/DarkenWndProvider.h"
#include "platform/mfc/WinApp.h"

namespace {

// Bit of the program setting Flags3: the main window darkens behind dialogs.
constexpr uint32_t kDarkeningOnFlag = 0x800;

} // namespace

void RunWithMainWindowBright(const std::function<void()>& run)
{
    CWnd* main = AfxGetMainWnd();
    auto* darkening = dynamic_cast<CZQ_DarkenWndProvider*>(main);
    if (darkening)
        darkening->DestroyDarkenWindow();
    run();
    if (darkening && (GetSettingsServices().GetWord(SettingWord::FactorsFlags3) & kDarkeningOnFlag))
        darkening->CreateDarkenWindow(main);
}
