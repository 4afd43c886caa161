/*
 * Maps the class names found in layout files to callbacks that make, recognise and set up the
 * matching control windows. One table, filled with platform controls on its first use, serves both
 * public functions: registering adds or replaces an entry, and a lookup returns a pointer into
 * that same table. The default entries come from one template, whose setup either creates a new
 * child window or attaches the object to an item the dialog already has.
 */
#include "gui/dialogs/DesignerControls.h"

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/CommonControls.h"

#include <map>
#include <strings.h>

namespace {

// A standard control of window class `windowClass` behind the CWnd type T.
template <class T>
DesignerControlClass StandardClass(const char* windowClass, bool setUp = true, bool takesExtendedStyle = true)
{
    DesignerControlClass c;
    // The new object has no window yet and no owner; whoever calls make has to settle who deletes
    // it.
    c.make = [] { return new T; };
    c.isInstance = [](const CWnd* w) { return dynamic_cast<const T*>(w) != nullptr; };
    // Only the pointer windowClass is captured, so its characters must live as long as the entry.
    if (setUp)
        c.setup = [windowClass](CWnd* object, CWnd* parent, const DesignerControlSetup& s) {
            if (!parent || !parent->GetSafeHwnd())
                return false;
            if (s.create)
                return object->CreateEx(s.exStyle, windowClass, s.text.c_str(), s.style | WS_CHILD, s.rect, parent,
                                        UINT(s.id)) != FALSE;
            // An object that already has a window is not subclassed a second time. Otherwise the
            // parent must have an item with this id, or the setup fails.
            if (!object->GetSafeHwnd() && !object->SubclassDlgItem(UINT(s.id), parent))
                return false;
            if (s.move)
                object->MoveWindow(&s.rect);
            return true;
        };
    c.takesExtendedStyle = takesExtendedStyle;
    return c;
}

std::map<std::string, DesignerControlClass>& Registry()
{
    // Built inside the function on the first call, so a registration made while another file's
    // static objects are constructed already finds the defaults and can replace them.
    static std::map<std::string, DesignerControlClass> registry = {
        {"CZQ_UniButton", StandardClass<CButton>("BUTTON")},
        // The platform's button and static, kept when the skinned classes
        // come: check boxes and three-state toggles, which the skinned button
        // has not, and labels in the look of the template's own.
        {"CButton", StandardClass<CButton>("BUTTON")},
        {"CStatic", StandardClass<CStatic>("STATIC")},
        {"CZQ_Static", StandardClass<CStatic>("STATIC")},
        {"CZQ_ColorFrame", StandardClass<CStatic>("STATIC")},
        {"CZQ_Edit", StandardClass<CEdit>("EDIT")},
        {"CZQ_ComboBox", StandardClass<CComboBox>("COMBOBOX")},
        {"CZQ_Fader", StandardClass<CScrollBar>("SCROLLBAR")},
        {"CZQ_ListBox", StandardClass<CListBox>("LISTBOX", true, false)},
        {"CZQ_ScrollBar", StandardClass<CScrollBar>("SCROLLBAR")},
        {"CZQ_SpinButtonCtrl", StandardClass<CSpinButtonCtrl>(UPDOWN_CLASS)},
        {"CZQ_RichEditCtrlEx", StandardClass<CRichEditCtrl>(RICHEDIT_CLASS)},
        {"CZQ_DateTimeCtrl", StandardClass<CDateTimeCtrl>(DATETIMEPICK_CLASS)},
        // Created by the designer, set up by the dialog itself.
        {"CZQ_ListCtrl", StandardClass<CListCtrl>(WC_LISTVIEW, false)},
        {"CZQ_StatusBarCtrl", StandardClass<CStatusBarCtrl>(STATUSCLASSNAME, false)},
        {"CZQ_TabCtrl", StandardClass<CTabCtrl>(WC_TABCONTROL, false)},
    };
    return registry;
}

} // namespace

void RegisterDesignerControlClass(const char* typeName, DesignerControlClass controlClass)
{
    // The entry is overwritten in place: a pointer from an earlier lookup stays valid and shows
    // the new callbacks.
    if (typeName)
        Registry()[typeName] = std::move(controlClass);
}

const DesignerControlClass* FindDesignerControlClass(const char* typeName, bool exactCase)
{
    if (!typeName)
        return nullptr;
    // The map is ordered with regard to case, so the comparison without case needs a full walk; of
    // names that differ only in case, the first in map order wins.
    for (const auto& [name, controlClass] : Registry())
        if (exactCase ? name == typeName : strcasecmp(name.c_str(), typeName) == 0)
            return &controlClass;
    return nullptr;
}
