/*
 * Fills the dialog designer's registry with one DesignerControlClass per control name. For
 * controls that have a template record, SkinnedClass copies the template into a fresh record, lets
 * ApplyLayout put the layout's values on top and hands the result to a small functor that calls
 * the control's own Setup. WindowOnlyClass serves controls without such a record and stops once
 * the window exists. The callbacks run long after registration, so they capture what they need by
 * value and share no state with each other.
 */
#include "gui/controls/SkinnedControlClasses.h"

#include "gui/controls/ColorFrame.h"
#include "gui/controls/ColorWheel.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/DateTimeCtrl.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FarbTafelCtrl.h"
#include "gui/controls/Knob.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/ListCtrl.h"
#include "gui/controls/PointField.h"
#include "gui/controls/ProgressCtrl.h"
#include "gui/controls/RichEditCtrlEx.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/SpinButtonCtrl.h"
#include "gui/controls/StatusBarCtrl.h"
#include "gui/controls/TabCtrl.h"
#include "gui/dialogs/DesignerControls.h"

#include <cstdio>

namespace {

// Fills the window fields of a control's record from the layout: create
// or take the item over, the style, and the rectangle to move to.
template <class Record>
void ApplyLayout(Record& record, const DesignerControlSetup& s, CWnd* object, DWORD subclass, DWORD create, DWORD move)
{
    // A template's record may carry either bit, so both are cleared before the one that the layout
    // asks for is put back.
    record.options &= ~(subclass | create);
    record.options |= s.create ? create : subclass;
    // An object that already has a window needs no takeover. With s.create unset, neither bit is
    // then left, and Setup only applies the remaining steps.
    if (object->GetSafeHwnd())
        record.options &= ~subclass;
    // Zero means that the layout names no style, so the template's style stays.
    if (s.style)
        record.style = s.style;
    // Rectangle and move bit go together. Without s.move the template's own rectangle and its own
    // move bit are left as they are.
    if (s.move) {
        record.windowRect = s.rect;
        record.options |= move;
    }
}

// A skinned class: made by `make`, set up from a copy of the template's
// record (`Templ`, the record or a base of it) with the layout applied.
template <class Control, class Record, class Setup, class Templ = Record>
DesignerControlClass SkinnedClass(DWORD subclass, DWORD create, DWORD move, Setup setup)
{
    // Control is the class to make, Record the type its Setup takes. Templ differs from Record
    // where the template holds only the base part of that record.
    DesignerControlClass c;
    // The object starts without a window; the setup callback below creates one or takes one over.
    c.make = [] { return new Control; };
    // The cast gives null for a null pointer as well as for a foreign class, so both answer false.
    // Objects of a class derived from Control are accepted too.
    c.isInstance = [](const CWnd* w) { return dynamic_cast<const Control*>(w) != nullptr; };
    // Captured by value: the option bits and the functor must live on in the closure after
    // SkinnedClass has returned.
    c.setup = [=](CWnd* object, CWnd* parent, const DesignerControlSetup& s) {
        auto* control = dynamic_cast<Control*>(object);
        if (!control || !parent)
            return false;
        Record record;
        // The cast checks the real type of the template's record. Without a record, or with one of
        // another type, the control is set up from a default Record. Where Templ is a base of
        // Record, the assignment fills that base part only, and the fields Record adds keep their
        // initial values.
        if (auto* fromTemplate = dynamic_cast<const Templ*>(s.templ.record))
            static_cast<Templ&>(record) = *fromTemplate;
        // This has to follow the template copy, which would otherwise overwrite the layout's
        // style, rectangle and mode bits.
        ApplyLayout(record, s, object, subclass, create, move);
        return setup(*control, parent, s, record);
    };
    return c;
}

// The setup of controls whose record holds parent and id (their Setup
// takes the record alone).
template <class Control, class Record>
bool SetupWithParentInRecord(Control& control, CWnd* parent, const DesignerControlSetup& s, Record& r)
{
    // Setup gets nothing but the record here, so parent and id must be in it before the call.
    r.parentWindow = parent;
    r.controlId = s.id;
    return control.Setup(&r);
}

// A class without template record: the designer only creates the window
// (of `windowClass`) or takes the item over; its owner sets the rest up.
template <class Control>
DesignerControlClass WindowOnlyClass(const char* windowClass, std::function<CWnd*()> make)
{
    DesignerControlClass c;
    // The maker is passed in because the constructors differ: the point field needs three
    // arguments, the list and tab controls none.
    c.make = std::move(make);
    c.isInstance = [](const CWnd* w) { return dynamic_cast<const Control*>(w) != nullptr; };
    // Only the pointer to the class name is captured, not the characters, so callers must pass a
    // string that lives as long as the registry, such as a literal.
    c.setup = [windowClass](CWnd* object, CWnd* parent, const DesignerControlSetup& s) {
        auto* control = dynamic_cast<Control*>(object);
        if (!control || !parent)
            return false;
        // With a window already there, this counts as success, and the layout's style and
        // rectangle are not applied.
        if (control->GetSafeHwnd())
            return true;
        if (!s.create) {
            // Decided at compile time: a control class with a SubclassItem of its own takes the
            // item over through that, any other through the general SubclassDlgItem.
            if constexpr (requires { control->SubclassItem(0u, parent); })
                return control->SubclassItem(static_cast<UINT>(s.id), parent); // also takes the item's geometry
            else
                return control->SubclassDlgItem(static_cast<UINT>(s.id), parent) != FALSE;
        }
        // A zero style becomes a visible child window. A style that the layout does name is used
        // alone, so it has to include WS_CHILD itself.
        return control->CreateEx(s.exStyle, windowClass, "", s.style ? s.style : WS_CHILD | WS_VISIBLE, s.rect, parent,
                                 static_cast<UINT>(s.id)) != FALSE;
    };
    return c;
}

} // namespace

// Each entry passes the option bits of its own control family, because ApplyLayout sets them in
// the record that this control's Setup reads. The functors also turn the different result types of
// the Setup methods into one bool.
void RegisterSkinnedControlClasses()
{
    // Kept in a variable so that closesDialog can be added before the entry is moved into the
    // registry.
    DesignerControlClass button = SkinnedClass<CZQ_UniButton, tagsZQBDescription>(
        ZQB_OPT_SUBCLASS, ZQB_OPT_CREATE, ZQB_OPT_MOVEWINDOW,
        [](CZQ_UniButton& b, CWnd* parent, const DesignerControlSetup& s, tagsZQBDescription& r) {
            // A button taken over keeps its caption unless the layout names one.
            if (!s.text.empty())
                std::snprintf(r.text, sizeof(r.text), "%s", s.text.c_str());
            else if (HWND old = ::GetDlgItem(parent->GetSafeHwnd(), s.id))
                ::GetWindowText(old, r.text, sizeof(r.text));
            // Setup receives the caption through the record, so it had to be read from the old
            // item before this call. If no item has this id, the template's text stays.
            return b.Setup(parent, static_cast<UINT>(s.id), &r);
        });
    // Answers false for a null pointer or another class, so it may be asked about any window.
    button.closesDialog = [](const CWnd* w) {
        const auto* b = dynamic_cast<const CZQ_UniButton*>(w);
        return b && (b->GetExtendedFlags() & ZQB_XFLG_CLOSEBUTTON) != 0;
    };
    RegisterDesignerControlClass("CZQ_UniButton", std::move(button));
    RegisterDesignerControlClass(
        "CZQ_Static", SkinnedClass<CZQ_Static, tagsZQSDescription>(
                          ZQS_OPT_SUBCLASS, ZQS_OPT_CREATE, ZQS_OPT_MOVEWINDOW,
                          [](CZQ_Static& st, CWnd* parent, const DesignerControlSetup& s, tagsZQSDescription& r) {
                              // snprintf cuts a text that is too long for r.text and still
                              // terminates it. Without a layout text the template's stays; if that
                              // is empty too, CZQ_Static::Init can read the window's text under
                              // ZQS_GETTEXT.
                              if (!s.text.empty())
                                  std::snprintf(r.text, sizeof(r.text), "%s", s.text.c_str());
                              return st.Setup(parent, static_cast<UINT>(s.id), &r);
                          }));
    RegisterDesignerControlClass(
        "CZQ_Fader", SkinnedClass<CZQ_Fader, tagsZQFDescription>(
                         ZQF_OPT_SUBCLASS, ZQF_OPT_CREATE, ZQF_OPT_MOVEWINDOW,
                         [](CZQ_Fader& f, CWnd* parent, const DesignerControlSetup& s, tagsZQFDescription& r) {
                             // A layout's fader starts at range 100 and value 50 (under ZQF_OPT_INIT).
                             r.initValues[0] = 100;
                             r.initValues[2] = 50;
                             return f.Setup(parent, static_cast<UINT>(s.id), &r) != FALSE;
                         }));
    RegisterDesignerControlClass("CZQ_ScrollBar",
                                 SkinnedClass<CZQ_ScrollBar, tagsZQSBDescription>(
                                     ZQSB_OPT_SUBCLASS, ZQSB_OPT_CREATE, ZQSB_OPT_MOVEWINDOW,
                                     [](CZQ_ScrollBar& b, CWnd* parent, const DesignerControlSetup& s,
                                        tagsZQSBDescription& r) { return b.Setup(parent, s.id, &r) != 0; }));
    DesignerControlClass edit = SkinnedClass<CZQ_Edit, tagsZQEDescription>(
        ZQE_OPT_SUBCLASS, ZQE_OPT_CREATE, ZQE_OPT_MOVEWINDOW,
        [](CZQ_Edit& e, CWnd* parent, const DesignerControlSetup& s, tagsZQEDescription& r) {
            return e.Setup(parent, s.id, &r) != 0;
        });
    // The static_cast checks nothing, so this callback may only be given a window for which
    // isInstance holds.
    edit.placement = [](const CWnd* w, RECT* rect) { static_cast<const CZQ_Edit*>(w)->GetInnerWindowRect(rect); };
    RegisterDesignerControlClass("CZQ_Edit", edit);

    // Meters, knobs and colour controls.
    const auto meterSetup = [](CZQ_PeakMeterCtrl& m, CWnd* parent, const DesignerControlSetup& s,
                               tagsZQPMDescription& r) {
        // Set after template and layout have been merged, so each meter registered here starts
        // with a range of 100, whatever its template holds.
        r.range = 100.0f;
        return m.Setup(parent, s.id, &r) != 0;
    };
    // Templ is the last template argument, so the functor's type has to be spelled out with
    // decltype to reach it.
    RegisterDesignerControlClass(
        "CZQ_PeakMeterCtrl",
        SkinnedClass<CZQ_PeakMeterCtrl, tagsZQPMDescription, decltype(meterSetup), tagsZQPeakMeterTemplate>(
            ZQPM_OPT_SUBCLASS, ZQPM_OPT_CREATE, ZQPM_OPT_MOVEWINDOW, meterSetup));
    // The progress control can share meterSetup because it converts to a CZQ_PeakMeterCtrl
    // reference.
    RegisterDesignerControlClass(
        "CZQ_ProgressCtrl",
        SkinnedClass<CZQ_ProgressCtrl, tagsZQPMDescription, decltype(meterSetup), tagsZQPeakMeterTemplate>(
            ZQPM_OPT_SUBCLASS, ZQPM_OPT_CREATE, ZQPM_OPT_MOVEWINDOW, meterSetup));
    RegisterDesignerControlClass("CZQ_Knob", SkinnedClass<CZQ_Knob, tagsZQKDescription>(
                                                 ZQK_OPT_SUBCLASS, ZQK_OPT_CREATE, ZQK_OPT_MOVEWINDOW,
                                                 [](CZQ_Knob& k, CWnd* parent, const DesignerControlSetup& s,
                                                    tagsZQKDescription& r) { return k.Setup(parent, s.id, &r) != 0; }));
    RegisterDesignerControlClass(
        "CZQ_ColorFrame",
        SkinnedClass<CZQ_ColorFrame, tagsZQCOLFDescription>(
            ZQCOLF_OPT_SUBCLASS, ZQCOLF_OPT_CREATE, ZQCOLF_OPT_MOVEWINDOW,
            [](CZQ_ColorFrame& f, CWnd* parent, const DesignerControlSetup& s, tagsZQCOLFDescription& r) {
                // The option is added only along with a text. Without one, the template alone
                // decides whether a text is set.
                if (!s.text.empty()) {
                    std::snprintf(r.text, sizeof(r.text), "%s", s.text.c_str());
                    r.options |= ZQCOLF_OPT_SETTEXT;
                }
                return f.Setup(parent, s.id, &r);
            }));
    const auto wheelSetup = [](CZQ_ColorWheel& w, CWnd* parent, const DesignerControlSetup& s, tagsZQCWDescription& r) {
        return w.Setup(parent, s.id, &r);
    };
    RegisterDesignerControlClass(
        "CZQ_ColorWheel",
        SkinnedClass<CZQ_ColorWheel, tagsZQCWDescription, decltype(wheelSetup), tagsZQColorWheelTemplate>(
            ZQCW_OPT_SUBCLASS, ZQCW_OPT_CREATE, ZQCW_OPT_MOVEWINDOW, wheelSetup));
    // A plain function pointer serves as the functor, since the shared function already has the
    // parameters that SkinnedClass passes.
    const auto tableSetup = &SetupWithParentInRecord<CZQ_FarbTafelCtrl, tagsZQFTCDescription>;
    RegisterDesignerControlClass(
        "CZQ_FarbTafelCtrl",
        SkinnedClass<CZQ_FarbTafelCtrl, tagsZQFTCDescription, decltype(tableSetup), tagsZQFarbTafelTemplate>(
            ZQFTC_OPTION_SUBCLASS, ZQFTC_OPTION_CREATE, ZQFTC_OPTION_MOVEWINDOW, tableSetup));
    // The point field has no template: the designer makes it without notify
    // window, draw function or callback object.
    RegisterDesignerControlClass("CZQ_PointField", WindowOnlyClass<CZQ_PointField>("STATIC", [] {
                                     return new CZQ_PointField(nullptr, nullptr, nullptr);
                                 }));
    // The skins of the standard controls.
    RegisterDesignerControlClass(
        "CZQ_ComboBox", SkinnedClass<CZQ_ComboBox, tagsZQCBDescription>(
                            ZQCB_OPT_SUBCLASS, ZQCB_OPT_CREATE, ZQCB_OPT_MOVEWINDOW,
                            [](CZQ_ComboBox& c, CWnd* parent, const DesignerControlSetup& s, tagsZQCBDescription& r) {
                                return c.Setup(parent, static_cast<UINT>(s.id), &r);
                            }));
    RegisterDesignerControlClass("CZQ_SpinButtonCtrl", SkinnedClass<CZQ_SpinButtonCtrl, tagsZQSPDescription>(
                                                           ZQSP_OPT_SUBCLASS, ZQSP_OPT_CREATE, ZQSP_OPT_MOVEWINDOW,
                                                           [](CZQ_SpinButtonCtrl& spin, CWnd* parent,
                                                              const DesignerControlSetup& s, tagsZQSPDescription& r) {
                                                               return spin.Setup(parent, static_cast<UINT>(s.id), &r);
                                                           }));
    // The dialog sets its status bar up itself.
    DesignerControlClass statusBar;
    // Only make and isInstance are filled in, so this entry supplies the object and its type test
    // but no way to give it a window.
    statusBar.make = [] { return new CZQ_StatusBarCtrl; };
    statusBar.isInstance = [](const CWnd* w) { return dynamic_cast<const CZQ_StatusBarCtrl*>(w) != nullptr; };
    RegisterDesignerControlClass("CZQ_StatusBarCtrl", statusBar);
    RegisterDesignerControlClass("CZQ_RichEditCtrlEx",
                                 SkinnedClass<CZQ_RichEditCtrlEx, tagsZQREDescription>(
                                     ZQRE_OPT_SUBCLASS, ZQRE_OPT_CREATE, ZQRE_OPT_MOVEWINDOW,
                                     [](CZQ_RichEditCtrlEx& e, CWnd* parent, const DesignerControlSetup& s,
                                        tagsZQREDescription& r) { return e.Setup(parent, s.id, &r) != 0; }));
    const auto dateTimeSetup = &SetupWithParentInRecord<CZQ_DateTimeCtrl, tagsZQDTCDescription>;
    RegisterDesignerControlClass(
        "CZQ_DateTimeCtrl",
        SkinnedClass<CZQ_DateTimeCtrl, tagsZQDTCDescription, decltype(dateTimeSetup), tagsZQDateTimeTemplate>(
            ZQDTC_OPTION_SUBCLASS, ZQDTC_OPTION_CREATE, ZQDTC_OPTION_MOVEWINDOW, dateTimeSetup));
    // Only a result of exactly 1 counts as success here, whereas the neighbouring controls accept
    // any value but zero.
    RegisterDesignerControlClass("CZQ_ListBox",
                                 SkinnedClass<CZQ_ListBox, tagsZQLDescription>(
                                     ZQL_OPT_SUBCLASS, ZQL_OPT_CREATE, ZQL_OPT_MOVEWINDOW,
                                     [](CZQ_ListBox& l, CWnd* parent, const DesignerControlSetup& s,
                                        tagsZQLDescription& r) { return l.Setup(parent, s.id, &r) == 1; }));
    // The owning dialogs skin these with their own calls.
    RegisterDesignerControlClass("CZQ_ListCtrl",
                                 WindowOnlyClass<CZQ_ListCtrl>(WC_LISTVIEW, [] { return new CZQ_ListCtrl; }));
    RegisterDesignerControlClass("CZQ_TabCtrl",
                                 WindowOnlyClass<CZQ_TabCtrl>(WC_TABCONTROL, [] { return new CZQ_TabCtrl; }));
}
