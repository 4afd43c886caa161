/*
 * Turns a skin's layout file into a working dialog and can write the running dialog back as a
 * layout file. Loading reads the dialog section, obtains the template files it names, applies the
 * dialog's own template, collects control descriptions, then makes the control objects, sets them
 * up and hands the alignment rules to the layout manager. The descriptions and the name registry
 * are the shared state: a description says what a control is and holds its object, while the
 * registry ties a name to an id, a window or a parent. Listeners are called between the steps. The
 * steps depend on their order, since flags steer the template and rules resolve names that control
 * setup registers.
 */
#include "gui/dialogs/BeautyDialogDesigner.h"

#include "gui/core/GuiLibrary.h"
#include "gui/core/SafeWindow.h"
#include "gui/core/SkinIni.h"
#include "gui/core/StringAndIntTable.h"
#include "gui/dialogs/BeautyDialog.h"
#include "gui/dialogs/DesignerControls.h"
#include "gui/dialogs/SkinFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

// Lengths in characters. The room values size the buffers for the ini reader, so they bound how
// much of a section list, value or rule is seen.
constexpr size_t kMaxControlName = 127;
constexpr int kSectionNamesRoom = 5120;
constexpr int kAlignmentNamesRoom = 4096;
constexpr int kValueRoom = 2048;
constexpr int kRuleRoom = 256;

// The folder is worked out once, on the first call, and then shared by the designers of the
// process. It is returned by reference so that SetLayoutOverlayFolder can replace it. An empty
// XDG_CONFIG_HOME counts as unset: with HOME=/home/u the result is /home/u/.config/tev4/layouts/.
// The closing slash matters, because callers append the file name directly.
std::string& OverlayFolder()
{
    static std::string folder = [] {
        const char* config = getenv("XDG_CONFIG_HOME");
        const char* home = getenv("HOME");
        std::string base = config && *config ? config : std::string(home ? home : ".") + "/.config";
        return base + "/tev4/layouts/";
    }();
    return folder;
}

// The default passed is an empty string, so callers treat an empty result as a key that was not
// given. The buffer starts zeroed and therefore reads as empty if nothing is written to it.
std::string ReadKey(CZQIniFileReader* reader, const char* section, const char* key, int room = 260)
{
    std::vector<char> buffer(size_t(room), 0);
    reader->GetString(section, key, "", buffer.data(), room);
    return buffer.data();
}

// The section names of a reader, those that fit into `room` characters.
std::vector<std::string> SectionNames(CZQIniFileReader* reader, int room)
{
    std::vector<char> buffer(size_t(room), 0);
    int used = reader->GetSectionNames(buffer.data(), room);
    std::vector<std::string> names;
    // The names lie one behind the other, each closed by a null, and an empty name ends the list.
    // For "dialog" and "ok" the offset goes 0, 7, 10, where it stops.
    for (int at = 0; at < used && buffer[size_t(at)];) {
        names.emplace_back(&buffer[size_t(at)]);
        at += int(names.back().size()) + 1;
    }
    return names;
}

// The position a layout file gets for a control: its description's
// rectangle, or the placement its class reports (an edit enlarged by its
// own border) in the dialog's client coordinates, so that loading the
// written file gives the same control again.
RECT WrittenPosition(const tagsZQBDDControlDesc& c, CWnd* dialog)
{
    const DesignerControlClass* controlClass = FindDesignerControlClass(c.type.c_str(), true);
    // Without a live window of the expected class there is nothing to measure, so the
    // description's own rectangle is used.
    if (!controlClass || !controlClass->placement || !dialog || !c.object || !c.object->GetSafeHwnd() ||
        !controlClass->isInstance(c.object))
        return c.position;
    RECT r{};
    // The rectangle has to come back in screen coordinates, because the null source window in the
    // mapping below means the screen.
    controlClass->placement(c.object, &r);
    ::MapWindowPoints(nullptr, dialog->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Without a string table the result is 0, which callers cannot tell from a text that names no
// flags.
int ParseFlagNames(const std::string& text)
{
    int value = 0;
    if (CZQStringAndIntTable* table = GetStringAndIntTable())
        table->ParseFlags(text.c_str(), &value);
    return value;
}

// The four numbers are edges, not a size: "10, 20, 110, 45" is a control 100 wide and 25 high.
// Numbers that are not parsed stay 0.
RECT ParseRect(const std::string& text)
{
    int v[4] = {};
    ParseIntQuad(text.c_str(), v);
    return RECT{v[0], v[1], v[2], v[3]};
}

// "ALIGNMENT" followed by a number that reads as non-zero.
bool IsAlignmentSection(const std::string& name)
{
    // The prefix has 9 characters, so the number starts at offset 9. "ALIGNMENT3" passes;
    // "ALIGNMENT" and "ALIGNMENTS" give 0 and are treated as control names.
    return name.rfind("ALIGNMENT", 0) == 0 && atoi(name.c_str() + 9) != 0;
}

std::string AlignmentSection(int number) { return "ALIGNMENT" + std::to_string(number); }

// The comparison is exact, so upper and lower case count here.
bool HasSection(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The time-stamped name an older layout is kept under.
std::string BackupPath(const std::string& target)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // asctime_r needs 26 bytes, with its newline and closing null. A time of 12:30:05 ends up as
    // 12_30_05, and the newline turns into the underscore before ".ini".
    char stamp[32];
    asctime_r(&local, stamp);
    std::string name = target + " " + stamp;
    for (size_t i = target.size() + 1 + 2; i < name.size(); ++i)
        if (name[i] == ':')
            name[i] = '_';
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '\n', '_');
    return name + ".ini";
}

// Only the plain style is turned into text together with the window, for the low 16 bits of a
// style have their meaning from the window class. Without a table the text is empty, and an empty
// style makes a section with "create" invalid when it is read again.
std::string StyleText(DWORD style, HWND window, bool extended)
{
    CString text;
    if (CZQStringAndIntTable* table = GetStringAndIntTable()) {
        if (extended)
            table->ExStyleToText(style, &text);
        else
            table->StyleToText(style, &text, window);
    }
    return text.GetString();
}

} // namespace

// The library flag only sets a default. A layout with a dialogIniFlags entry replaces m_flags as a
// whole in ReadDialogSection.
CZQ_BeautyDialogDesigner::CZQ_BeautyDialogDesigner()
    : m_layoutManager(std::make_unique<CZQLayoutManager>()),
      m_flags(GetGuiLibraryFlags() & 0x4 ? ZQBDD_FLAG_USE_DIALOG_CLIENT_POSITION : 0)
{
}

// With false, subclassed controls are not detached first; owned windows that the layout created
// are still destroyed if they exist.
CZQ_BeautyDialogDesigner::~CZQ_BeautyDialogDesigner() { ReleaseAllControls(false); }

// The folder must end in a slash, since the file name is appended as it is. Null or empty switches
// the overlay off: OpenLayoutReader then goes straight to the skin folder and WriteLayout returns
// false.
void CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder(const char* folder) { OverlayFolder() = folder ? folder : ""; }

std::string CZQ_BeautyDialogDesigner::GetLayoutOverlayFolder() { return OverlayFolder(); }

// ---- events ----

void CZQ_BeautyDialogDesigner::DispatchDialogSectionRead(tagsZQBDDDialogDesc* desc, CZQIniFileReader* reader)
{
    // Listeners are called even for a null description, and before the file names are mapped, so
    // the mapping works on the names they leave behind.
    CZQ_Sender sender(this, 0);
    Raise(3, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
        l->OnDialogSectionRead(&sender, desc, reader);
        return false;
    });
    if (!desc)
        return;
    // The template files of the selected skin's variants, where they exist:
    // the folder stays as the layout wrote it, only the file name follows.
    for (std::string* name : {&desc->controlTemplateFile, &desc->dialogControlTemplateFile}) {
        if (name->empty())
            continue;
        // ObtainTemplateFiles joins the name to m_folder again, so the result has to stay relative
        // to it. If "parts/a.ini" maps to a path ending in "b.ini", the name becomes
        // "parts/b.ini".
        const std::filesystem::path written(*name);
        const std::filesystem::path mapped(GetSkinFilePath(m_folder + *name));
        *name = (written.parent_path() / mapped.filename()).string();
    }
}

// Raised once the template files are obtained but before the dialog template or a control uses
// them, which is the listeners' chance to look into them first.
void CZQ_BeautyDialogDesigner::DispatchTemplateFileLoaded(CZQIniFileReader* reader,
                                                          CZQControlTemplateCacheEntry* shared,
                                                          CZQControlTemplateCacheEntry* own)
{
    CZQ_Sender sender(this, 0);
    Raise(4, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
        l->OnTemplateFileLoaded(&sender, reader, shared, own);
        return false;
    });
}

void CZQ_BeautyDialogDesigner::DispatchDialogTextSet(CWnd* dialog)
{
    CZQ_Sender sender(this, 0);
    Raise(15, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
        l->OnDialogTextSet(&sender, dialog);
        return false;
    });
}

void CZQ_BeautyDialogDesigner::DispatchDialogActivate(CWnd* dialog, UINT state, CWnd* other, BOOL minimized)
{
    CZQ_Sender sender(this, 0);
    Raise(16, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
        l->OnDialogActivate(&sender, dialog, state, other, minimized);
        return false;
    });
}

// The bool goes back to the caller as the listener's verdict on the message, while the value for
// the window procedure travels through result.
bool CZQ_BeautyDialogDesigner::DispatchDialogWindowProc(LRESULT* result, UINT message, WPARAM wParam, LPARAM lParam)
{
    CZQ_Sender sender(this, 0);
    return Raise(17, EListenerRule::First, [&](CZQ_BeautyDialogDesignerListener* l) {
        return l->OnDialogWindowProc(&sender, result, message, wParam, lParam);
    });
}

// This goes through DispatchText, because Raise hands back a bool and here a text is wanted. The
// listener's std::string is converted to a CString for that call and back again afterwards.
std::string CZQ_BeautyDialogDesigner::DispatchMenuItemSelect(HMENU menu, int position, const RECT& rect)
{
    CZQ_Sender sender(this, 0);
    const DWORD bit = 1u << 17;
    CString text = DispatchText<CZQ_BeautyDialogDesignerListener>(
        m_busy, bit, bit, [&](CZQ_BeautyDialogDesignerListener* l) {
            return CString(l->OnMenuItemSelect(&sender, menu, position, rect).c_str());
        });
    return text.GetString();
}

bool CZQ_BeautyDialogDesigner::DispatchToolTipNeedText(UINT controlId, void* notification, LRESULT* result)
{
    CZQ_Sender sender(this, 0);
    return Raise(19, EListenerRule::Any, [&](CZQ_BeautyDialogDesignerListener* l) {
        return l->OnToolTipNeedText(&sender, controlId, notification, result);
    });
}

// Listeners get the caller's structure itself, so a change they make to it is seen by the caller.
void CZQ_BeautyDialogDesigner::DispatchDialogWindowPosChanging(WINDOWPOS* pos)
{
    CZQ_Sender sender(this, 0);
    Raise(20, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
        l->OnDialogWindowPosChanging(&sender, pos);
        return false;
    });
}

// ---- loading ----

CZQIniFileReader* CZQ_BeautyDialogDesigner::OpenLayoutReader()
{
    // A layout in the overlay folder wins over the one in the skin folder, which is also the
    // fallback when the overlay cannot be read. The error_code form keeps the file test from
    // throwing. The method is called again for the alignment rules and for writing, so the choice
    // is made anew each time.
    const std::string overlay = OverlayFolder() + m_file;
    std::error_code error;
    if (!OverlayFolder().empty() && fs::is_regular_file(overlay, error))
        if (CZQIniFileReader* reader = GetCachedIniFile(overlay.c_str(), false))
            return reader;
    return GetCachedIniFile((m_folder + m_file).c_str(), false);
}

// Returns false for an empty file name, a dialog that is null or not a CZQ_BeautyDialog, an
// unreadable layout or a failed dialog section. The folder and file names are stored before these
// tests, so they change even when loading fails.
bool CZQ_BeautyDialogDesigner::LoadLayout(const char* folder, const char* file, CWnd* dialog)
{
    m_folder = folder ? folder : "";
    m_file = file ? file : "";
    if (m_file.empty() || !dynamic_cast<CZQ_BeautyDialog*>(dialog))
        return false;
    CZQIniFileReader* reader = OpenLayoutReader();
    if (!reader)
        return false;
    // The reader belongs to the ini cache. This hold keeps it alive while listeners run, as it is
    // still needed for the event at the end.
    std::shared_ptr<CZQIniFileReader> hold = HoldIniFile(reader);
    m_dialog = dialog;
    // The old manager goes first, because its rules were given windows of controls that
    // ReadDialogSection is about to release. A new one also makes loading possible again after
    // ReleaseLayout.
    m_layoutManager = std::make_unique<CZQLayoutManager>();
    m_layoutManager->SetParentWindow(dialog);
    if (!ReadDialogSection(reader))
        return false;
    // Two passes, so that objects are in place before the first setup listener runs. Results are
    // ignored: a control that cannot be made or set up does not fail the load.
    for (int i = 0; i < GetControlDescCount(); ++i)
        CreateControlObject(i);
    for (int i = 0; i < GetControlDescCount(); ++i)
        SetupControl(i);
    // Rules come after setup because ResolveRuleWindow goes by registered ids, and a created
    // control gets its id registered only in SetupControl. Read earlier, its name would resolve to
    // null.
    if (m_layoutManager) {
        ReadAllAlignmentRules();
        // The size comes from the layout file, not from the window: a position of 0, 0, 400, 300
        // lays the controls out for 400 by 300.
        const RECT& p = m_dialogDesc.position;
        ApplyLayout(p.right - p.left, p.bottom - p.top);
    }
    CZQ_Sender sender(this, 0);
    Raise(14, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
        l->OnLayoutLoaded(&sender, reader);
        return false;
    });
    return true;
}

// Expects m_dialog to be set already, since applying the template and choosing the look both
// depend on it.
bool CZQ_BeautyDialogDesigner::ReadDialogSection(CZQIniFileReader* reader)
{
    if (!reader || !reader->IsLoaded())
        return false;
    // Controls of an earlier layout must go while their descriptions still exist. The dialog lives
    // on, so owned subclassed windows are detached rather than left bound to deleted objects.
    ReleaseAllControls(true);
    tagsZQBDDDialogDesc& d = m_dialogDesc;
    d = tagsZQBDDDialogDesc{};
    d.name = ReadKey(reader, "dialog", "name");
    d.text = ReadKey(reader, "dialog", "text");
    d.templateName = ReadKey(reader, "dialog", "template");
    d.position = ParseRect(ReadKey(reader, "dialog", "position"));
    d.controlTemplateFile = ReadKey(reader, "dialog", "controlTemplateFile");
    d.dialogControlTemplateFile = ReadKey(reader, "dialog", "dialogControlTemplateFile");
    d.generalControlsFile = ReadKey(reader, "dialog", "generalControlsFile");
    d.dialogIniFlags = ReadKey(reader, "dialog", "dialogIniFlags");
    // The parsed value replaces the flags instead of adding to them. It has to happen before the
    // template is applied, because UsesVistaLook and the client position test read m_flags.
    if (!d.dialogIniFlags.empty() && GetStringAndIntTable())
        m_flags = DWORD(ParseFlagNames(d.dialogIniFlags));
    // The flags are already parsed here, so a listener that edits dialogIniFlags changes what
    // WriteLayout puts out, not m_flags.
    DispatchDialogSectionRead(&d, reader);
    if (!ObtainTemplateFiles())
        return false;
    DispatchTemplateFileLoaded(reader, m_controlTemplates, m_dialogControlTemplates);
    if (m_controlTemplates)
        ApplyDialogTemplate();
    // General controls are read first and get the lower indexes. They are created and set up
    // earlier, and FindControlDesc returns them when the layout uses the same name again.
    if (CZQIniFileReader* general = OpenGeneralControlsFile()) {
        std::shared_ptr<CZQIniFileReader> hold = HoldIniFile(general);
        ReadControlSections(general, true);
    }
    ReadControlSections(reader, false);
    return true;
}

bool CZQ_BeautyDialogDesigner::ObtainTemplateFiles()
{
    // An empty name counts as success and leaves the entry untouched. A named file that cannot be
    // loaded fails the whole layout, and if it is the first one, the second is not tried.
    const auto obtain = [&](const std::string& name, CZQControlTemplateCacheEntry*& entry) {
        if (name.empty())
            return true;
        // Folder and name are joined as text and tidied without touching the disk. "skins/a/" with
        // "../common/t.ini" gives the folder "skins/common/" and the file "t.ini", so different
        // spellings of a path lead to the same request.
        const fs::path full = (fs::path(m_folder) / name).lexically_normal();
        const std::string folder = full.parent_path().string() + "/";
        const std::string file = fs::path(name).filename().string();
        CZQControlTemplateCacheEntry* loaded = GetControlTemplate(folder.c_str(), file.c_str());
        if (!loaded)
            return false;
        entry = loaded;
        return true;
    };
    return obtain(m_dialogDesc.controlTemplateFile, m_controlTemplates) &&
           obtain(m_dialogDesc.dialogControlTemplateFile, m_dialogControlTemplates);
}

void CZQ_BeautyDialogDesigner::ApplyDialogTemplate()
{
    auto* dialog = dynamic_cast<CZQ_BeautyDialog*>(m_dialog);
    if (!dialog)
        return;
    CZQControlTemplateCacheEntry* where = nullptr;
    int index = -1;
    // The first file that knows the template wins, in the same order as in FindTemplateFile. The
    // index is assigned inside the condition and is used after the loop.
    for (CZQControlTemplateCacheEntry* file : {m_controlTemplates, m_dialogControlTemplates}) {
        if (file && (index = file->FindTemplate(m_dialogDesc.templateName.c_str())) >= 0) {
            where = file;
            break;
        }
    }
    if (where) {
        tagsZQControlTemplate t = where->GetTemplate(index);
        auto* record = dynamic_cast<tagsZQBDLGTemplate*>(t.record);
        // A template of another class is ignored, but the dialog still gets its size from the
        // layout below.
        if (t.controlClass == "CZQ_BeautyDialog" && record) {
            // The record belongs to the cached template file, so the changes for the system frame
            // are made on a copy and do not reach other users of the entry.
            tagsZQBDLGTemplate copy = *record;
            if (UsesVistaLook()) {
                // The system frame stays: no background picture, shape or
                // frameless flags; the system colours the background.
                copy.options &= ~(ZQBDLG_OPT_BACKGROUNDDIB | ZQBDLG_OPT_REGIONDIB | ZQBDLG_OPT_REGIONCORNERS);
                copy.flags &= ~(ZQBDLG_FLG_NO_NONCLIENT | ZQBDLG_FLG_GENERICDRAWING | ZQBDLG_FLG_NO_DLGFRAME);
                copy.flags |= ZQBDLG_FLG_CUSTOMBKGND;
            }
            dialog->ApplyTemplate(&copy);
            if (!m_dialogDesc.text.empty())
                dialog->SetWindowText(m_dialogDesc.text.c_str());
            if (copy.flags & ZQBDLG_FLG_CLOSE_BUTTON) {
                SkinCloseButton(dialog, where, m_dialogDesc.templateName.c_str());
                const POINT offset{3, 4};
                dialog->SetCaptionButtonOffset(&offset);
            }
        }
    }
    // An empty rectangle leaves the size as it is. This is a copy, so the frame adjustment below
    // does not alter the description that LoadLayout and WriteLayout use later.
    RECT r = m_dialogDesc.position;
    if (IsRectEmpty(&r))
        return;
    if (m_flags & ZQBDD_FLAG_USE_DIALOG_CLIENT_POSITION)
        SafeAdjustWindowRect(dialog, &r);
    // Only width and height of the layout's position take effect: SWP_NOMOVE keeps the dialog in
    // place, and the current corner is passed along merely to fill the arguments.
    RECT frame;
    dialog->GetFrameWindowRect(&frame);
    dialog->SetWindowPosFramed(nullptr, frame.left, frame.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

// The button's template is named by the closeButtonTemplate key in the dialog template's own
// section of the template file. If the key, the template or a button of the right class cannot be
// found, the button keeps its look.
void CZQ_BeautyDialogDesigner::SkinCloseButton(CZQ_BeautyDialog* dialog, CZQControlTemplateCacheEntry* file,
                                               const char* dialogTemplate)
{
    CZQIniFileReader* reader = file->GetIniReader();
    CWnd* button = nullptr;
    int id = 0;
    if (!reader || !dialog->GetCaptionButton(ZQBDLG_FLG_CLOSE_BUTTON, &button, &id) || !button)
        return;
    char name[256] = {};
    reader->GetString(dialogTemplate, "closeButtonTemplate", "", name, sizeof name);
    const int index = *name ? file->FindTemplate(name) : -1;
    const DesignerControlClass* skinned = FindDesignerControlClass("CZQ_UniButton", true);
    if (index < 0 || !skinned || !skinned->setup || !skinned->isInstance || !skinned->isInstance(button))
        return;
    // Only id and template are filled in; the other fields keep the defaults of the setup
    // structure, since the button already exists as an object.
    DesignerControlSetup setup;
    setup.id = id;
    setup.templ = file->GetTemplate(index);
    skinned->setup(button, dialog, setup);
}

CZQIniFileReader* CZQ_BeautyDialogDesigner::OpenGeneralControlsFile()
{
    // The file for the system look only replaces one that the layout names. A layout without
    // general controls gets none in either look.
    if (m_dialogDesc.generalControlsFile.empty())
        return nullptr;
    const std::string& file = UsesVistaLook() ? kVistaGeneralControlsFile : m_dialogDesc.generalControlsFile;
    return GetCachedIniFile((m_folder + file).c_str(), false);
}

// The answer depends on m_flags and on the window, so it is meaningful only after the flags have
// been read. Child dialogs and dialogs without a window use the skin's own frame.
bool CZQ_BeautyDialogDesigner::UsesVistaLook() const
{
    return AreVistaDialogsEnabled() && !(m_flags & ZQBDD_FLAG_IGNORE_VISTA_GLASS_FRAME) && m_dialog &&
           m_dialog->GetSafeHwnd() && !(m_dialog->GetStyle() & WS_CHILD);
}

// A section needs "create" or "subclass", a type and a template; with "create" it also needs a
// position and a style. One that fails is still added with valid set to false. CreateControlObject
// can then bind a window that already exists, and sections of type "unknown" are still offered to
// listeners during setup.
void CZQ_BeautyDialogDesigner::ReadControlSections(CZQIniFileReader* reader, bool fromGeneralFile)
{
    for (const std::string& name : SectionNames(reader, kSectionNamesRoom)) {
        if (strcasecmp(name.c_str(), "dialog") == 0 || IsAlignmentSection(name))
            continue;
        // A name longer than the registry holds is refused, not cut to
        // another control's name.
        if (name.size() > kMaxControlName)
            continue;
        tagsZQBDDControlDesc d;
        d.name = name;
        d.valid = true;
        d.fromGeneralFile = fromGeneralFile;
        const char* section = name.c_str();
        const std::string create = ReadKey(reader, section, "create", kValueRoom);
        // The match is exact: "Create" is neither of the two accepted words and makes the section
        // invalid.
        d.create = create == "create";
        d.valid = d.create || create == "subclass";
        d.type = ReadKey(reader, section, "type", kValueRoom);
        d.valid = d.valid && !d.type.empty();
        const std::string position = ReadKey(reader, section, "position", kValueRoom);
        // Validity is judged by the text, because an empty value and four zeros give the same
        // rectangle. Shifting an empty rectangle for the caption leaves it empty, so a subclassed
        // control without a position is still not moved.
        d.position = ParseRect(position);
        d.valid = d.valid && !(d.create && position.empty());
        // The system caption takes the place of the skin's caption bar.
        if (auto* dialog = dynamic_cast<CZQ_BeautyDialog*>(m_dialog); dialog && UsesVistaLook())
            OffsetRect(&d.position, 0, -dialog->GetCaptionBarHeight());
        d.templateName = ReadKey(reader, section, "template", kValueRoom);
        d.valid = d.valid && !d.templateName.empty();
        const std::string style = ReadKey(reader, section, "style", kValueRoom);
        d.style = DWORD(ParseFlagNames(style));
        d.valid = d.valid && !(d.create && style.empty());
        const std::string styleEx = ReadKey(reader, section, "styleEx", kValueRoom);
        if (!styleEx.empty())
            d.styleEx = DWORD(ParseFlagNames(styleEx));
        d.text = ReadKey(reader, section, "text", kValueRoom);

        CZQ_Sender sender(this, 0);
        // Listeners can refuse a control by its type. This comes before AddControlDesc, so a
        // refused section leaves no description behind.
        if (!Raise(8, EListenerRule::All,
                   [&](CZQ_BeautyDialogDesignerListener* l) { return l->OnAcceptControlType(&sender, d.type); }))
            continue;
        int index = AddControlDesc(&d);
        Raise(9, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
            l->OnControlDescAdded(&sender, m_descriptions[size_t(index)], reader);
            return false;
        });
    }
}

// ---- alignment rules ----

void CZQ_BeautyDialogDesigner::ReadAllAlignmentRules()
{
    // Rules of the general file are added before the layout's own. Both files count from
    // ALIGNMENT1, so sections with the same number share a group in the manager.
    if (CZQIniFileReader* general = OpenGeneralControlsFile())
        ReadAlignmentRules(general);
    CollectAlignmentText();
    ReadAlignmentRules(OpenLayoutReader());
}

// Keeps the layout's rules as text, so that WriteLayout can put them out as they were read instead
// of rebuilding them from the manager. Rules of the general file are not collected, as its
// controls are not written either.
void CZQ_BeautyDialogDesigner::CollectAlignmentText()
{
    m_alignmentText.clear();
    CZQIniFileReader* reader = OpenLayoutReader();
    if (!reader)
        return;
    std::vector<char> key(10240), value(10240);
    for (int i = 1; i <= 9; ++i) {
        const std::string section = AlignmentSection(i);
        // A section without keys is skipped together with its heading.
        if (!reader->FindFirstKey(section.c_str(), key.data(), value.data(), int(key.size())))
            continue;
        m_alignmentText.push_back("[" + section + "]");
        // The buffers already hold the first pair from FindFirstKey, hence the test at the end of
        // the loop.
        do
            m_alignmentText.push_back(std::string(key.data()) + " = " + value.data());
        while (reader->FindNextKey(section.c_str(), key.data(), value.data(), int(key.size())));
    }
}

CWnd* CZQ_BeautyDialogDesigner::ResolveRuleWindow(const char* name)
{
    // A name that is not registered resolves to null even if a description carries it.
    const int id = GetControlId(name);
    if (id == -1)
        return nullptr;
    // Id 0 names no item of the dialog: the window bound to the name is its
    // description's.
    if (id != 0 && id > -666 && m_dialog)
        if (CWnd* item = m_dialog->GetDlgItem(id))
            return item;
    // The description is copied, but its object pointer still refers to the control itself, so the
    // caller must not delete it.
    tagsZQBDDControlDesc desc;
    return FindControlDesc(name, &desc) >= 0 ? desc.object : nullptr;
}

void CZQ_BeautyDialogDesigner::ReadAlignmentRules(CZQIniFileReader* reader)
{
    if (!m_layoutManager || !reader)
        return;
    const std::vector<std::string> names = SectionNames(reader, kAlignmentNamesRoom);
    char key[kRuleRoom], value[kRuleRoom];
    // Counting stops at the first gap: with sections 1, 2 and 4 only the first two are read.
    for (int number = 1; HasSection(names, AlignmentSection(number)); ++number) {
        const std::string section = AlignmentSection(number);
        for (bool more = reader->FindFirstKey(section.c_str(), key, value, kRuleRoom); more;
             more = reader->FindNextKey(section.c_str(), key, value, kRuleRoom)) {
            // The key's name plays no part; the whole rule is in the value. It is cut at a line
            // end and freed of blanks, so " a , b " splits into plain "a" and "b".
            std::string rule = value;
            rule = rule.substr(0, rule.find_first_of("\r\n"));
            std::erase_if(rule, [](char c) { return c == ' ' || c == '\t'; });
            std::vector<std::string> fields;
            for (size_t start = 0;;) {
                // At the last field no comma is found and the length is clipped to the rest of the
                // string. Empty fields are kept, so the positions of later ones do not shift:
                // "a,,b" gives three.
                size_t comma = rule.find(',', start);
                fields.push_back(rule.substr(start, comma - start));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            // Fields 0 and 1 name the window and its reference, 2 to 5 are the anchors, 6 the
            // flags, and 7 to 10 optional numbers. Seven is therefore the least a rule can have.
            if (fields.size() < 7)
                continue;
            DWORD anchors[4], flags;
            for (int i = 0; i < 4; ++i)
                anchors[i] = DWORD(ParseFlagNames(fields[size_t(2 + i)]));
            flags = DWORD(ParseFlagNames(fields[6]));
            // The anchor must equal one of the listed values as a whole; this is not a test for
            // single bits. Anchors 0 and 2 take horizontal values, 1 and 3 vertical ones.
            const auto oneOf = [](DWORD v, std::initializer_list<DWORD> set) {
                return std::find(set.begin(), set.end(), v) != set.end();
            };
            const bool valid = oneOf(anchors[0], {0, ZQGUI_LEFT, ZQGUI_RIGHT, ZQGUI_PERCENT_WIDTH}) &&
                               oneOf(anchors[2], {0, ZQGUI_LEFT, ZQGUI_RIGHT, ZQGUI_PERCENT_WIDTH}) &&
                               oneOf(anchors[1], {0, ZQGUI_TOP, ZQGUI_BOTTOM, ZQGUI_PERCENT_HEIGHT}) &&
                               oneOf(anchors[3], {0, ZQGUI_TOP, ZQGUI_BOTTOM, ZQGUI_PERCENT_HEIGHT}) &&
                               (flags == 0 || (flags & ZQGUI_CENTER) || (flags & (ZQGUI_SIZEX | ZQGUI_SIZEY)));
            if (!valid)
                continue;
            // The numbers count only when four are given. A rule with 7 to 10 fields passes zeros.
            int values[4] = {};
            if (fields.size() >= 11)
                for (int i = 0; i < 4; ++i)
                    values[i] = atoi(fields[size_t(7 + i)].c_str());
            // The file names the moved window first and the reference second, while AddAnchorRule
            // takes them the other way round. The group is counted from 0, so ALIGNMENT1 becomes
            // group 0.
            CWnd* window = ResolveRuleWindow(fields[0].c_str());
            CWnd* reference = ResolveRuleWindow(fields[1].c_str());
            m_layoutManager->AddAnchorRule(number - 1, reference, window, anchors[0], anchors[1], anchors[2],
                                           anchors[3], flags, values[0], values[1], values[2], values[3]);
        }
    }
}

// Returns false once ReleaseLayout has dropped the manager, until a layout is loaded again.
bool CZQ_BeautyDialogDesigner::ApplyLayout(int width, int height)
{
    return m_layoutManager && m_layoutManager->Recalculate(width, height);
}

// ---- writing ----

bool CZQ_BeautyDialogDesigner::WriteLayout(std::string* writtenPath, std::string* backupPath)
{
    // Writing needs a layout that was named by LoadLayout and can still be opened, and an overlay
    // folder to write to.
    if (m_file.empty() || OverlayFolder().empty() || !OpenLayoutReader())
        return false;
    std::error_code error;
    // The error is not looked at here; if the folder cannot be made, opening the file below fails
    // and ends the method.
    fs::create_directories(OverlayFolder(), error);
    const std::string target = OverlayFolder() + m_file;
    std::string backup;
    if (fs::exists(target, error)) {
        backup = BackupPath(target);
        fs::rename(target, backup, error);
        // An empty backup path tells the caller that no older copy was kept, be it that there was
        // none or that renaming failed.
        if (error)
            backup.clear();
    }
    std::ofstream out(target, std::ios::trunc);
    if (!out)
        return false;
    const tagsZQBDDDialogDesc& d = m_dialogDesc;
    // With the client position flag, loading takes the position entry as a client area, so the
    // client rectangle has to be the one written.
    const RECT& p = (m_flags & ZQBDD_FLAG_USE_DIALOG_CLIENT_POSITION) ? d.clientPosition : d.position;
    char line[4096];
    out << "########################################################\n"
           "# generated by CZQ_BeautyDialogDesigner, do not modify #\n"
           "########################################################\n\n"
           "# dialog related information \n\n"
           "[dialog]\n\n";
    out << "name                 =            " << d.name << "\n";
    out << "text                       =            " << d.text << "\n";
    out << "template             =            " << d.templateName << "\n";
    snprintf(line, sizeof(line), "position             =            %i, %i, %i, %i\n", int(p.left), int(p.top),
             int(p.right), int(p.bottom));
    out << line;
    out << "controlTemplateFile        =            " << d.controlTemplateFile << "\n";
    out << "dialogControlTemplateFile  =            " << d.dialogControlTemplateFile << "\n\n";
    out << "generalControlsFile  =            " << d.generalControlsFile << "\n\n";
    out << "dialogIniFlags       =            " << d.dialogIniFlags << "\n\n";
    out << "# control information \n";
    for (const tagsZQBDDControlDesc& c : m_descriptions) {
        // Controls of the general file stay in that file; written here too, they would be
        // described twice at the next load. Entries with neither window nor object are left out.
        if (c.fromGeneralFile || (!c.window && !c.object))
            continue;
        out << "\n[" << c.name << "]\n\n";
        out << "type            =             " << c.type << "\n";
        out << "template        =             " << c.templateName << "\n";
        out << "text            =             " << c.text << "\n";
        out << "style           =             " << StyleText(c.style, c.window, false) << "\n";
        out << "styleEx         =             " << StyleText(c.styleEx, c.window, true) << "\n";
        const RECT r = WrittenPosition(c, m_dialog);
        snprintf(line, sizeof(line), "position        =             %i, %i, %i, %i\n", int(r.left), int(r.top),
                 int(r.right), int(r.bottom));
        out << line;
        out << "create          =             " << (c.create ? "create" : "subclass") << "\n";
    }
    if (m_layoutManager && !m_alignmentText.empty()) {
        out << "\n################################################\n#\n"
               "#                  Alignment infos\n#\n"
               "################################################\n";
        for (const std::string& text : m_alignmentText)
            out << text << "\n";
    }
    // Closing flushes what is still buffered, so a full disk may show only now. That is why the
    // stream is tested after it.
    out.close();
    if (!out)
        return false;
    if (writtenPath)
        *writtenPath = target;
    if (backupPath)
        *backupPath = backup;
    GetCachedIniFile(target.c_str(), true);
    return true;
}

// Drops the layout manager and gives back the dialog's own template file. Controls, descriptions
// and m_controlTemplates stay, so FindTemplateFile goes on searching that file.
void CZQ_BeautyDialogDesigner::ReleaseLayout()
{
    m_layoutManager.reset();
    if (m_dialogControlTemplates)
        RemoveControlTemplate(m_dialogControlTemplates);
    m_dialogControlTemplates = nullptr;
}

// The name registry is not cleared. On a reload, a created control therefore finds its earlier id
// under its name and uses it again.
void CZQ_BeautyDialogDesigner::ReleaseAllControls(bool unsubclass)
{
    for (int i = 0; i < GetControlDescCount(); ++i)
        ReleaseControl(i, unsubclass);
    m_descriptions.clear();
}

// ---- descriptions ----

int CZQ_BeautyDialogDesigner::AddControlDesc(const tagsZQBDDControlDesc* desc)
{
    if (!desc)
        return -1;
    // Growing the vector can move its entries, so keep indexes rather than references. The create,
    // setup and release methods hold a reference to an entry across listener calls, and a listener
    // must not add or remove descriptions there.
    m_descriptions.push_back(*desc);
    return GetControlDescCount() - 1;
}

// Only the entry goes; the object and window are not released. Later entries move down by one
// index.
bool CZQ_BeautyDialogDesigner::RemoveControlDesc(int index)
{
    if (index < 0 || index >= GetControlDescCount())
        return false;
    m_descriptions.erase(m_descriptions.begin() + index);
    return true;
}

// Returns the first entry with exactly this name, or -1. The copy is optional, and a null name
// finds nothing.
int CZQ_BeautyDialogDesigner::FindControlDesc(const char* name, tagsZQBDDControlDesc* copy) const
{
    for (int i = 0; name && i < GetControlDescCount(); ++i) {
        if (m_descriptions[size_t(i)].name == name) {
            if (copy)
                *copy = m_descriptions[size_t(i)];
            return i;
        }
    }
    return -1;
}

bool CZQ_BeautyDialogDesigner::GetControlDesc(int index, tagsZQBDDControlDesc* copy) const
{
    if (!copy || index < 0 || index >= GetControlDescCount())
        return false;
    *copy = m_descriptions[size_t(index)];
    return true;
}

bool CZQ_BeautyDialogDesigner::SetControlObject(int index, CWnd* object)
{
    if (index < 0 || index >= GetControlDescCount())
        return false;
    // The owned mark is not touched, so the value set earlier still decides whether ReleaseControl
    // deletes the new object.
    m_descriptions[size_t(index)].object = object;
    return true;
}

bool CZQ_BeautyDialogDesigner::GetDialogDesc(tagsZQBDDDialogDesc* copy) const
{
    if (!copy)
        return false;
    *copy = m_dialogDesc;
    return true;
}

// Callers may use the template index from the returned file without testing it, since a file is
// returned only when it has the template.
CZQControlTemplateCacheEntry* CZQ_BeautyDialogDesigner::FindTemplateFile(const char* templateName) const
{
    if (!templateName || !*templateName)
        return nullptr;
    for (CZQControlTemplateCacheEntry* file : {m_controlTemplates, m_dialogControlTemplates})
        if (file && file->FindTemplate(templateName) >= 0)
            return file;
    return nullptr;
}

// ---- the name registry ----

bool CZQ_BeautyDialogDesigner::RegisterControlName(const char* name, int id, CWnd* window, CWnd* parent)
{
    // The id -1 is refused because GetControlId uses it for an unknown name. The first
    // registration of a name stays in force: when the dialog has registered a control beforehand,
    // the later call from SetupControl changes nothing.
    if (!name || id == -1 || std::any_of(m_registry.begin(), m_registry.end(), [&](const tagsZQBDDControlName& e) {
            return e.name == name;
        }))
        return false;
    m_registry.push_back({name, id, window, parent});
    return true;
}

bool CZQ_BeautyDialogDesigner::UnregisterControlName(const char* name, int id)
{
    // Both name and id must match, so a wrong id leaves the entry alone.
    auto it = std::find_if(m_registry.begin(), m_registry.end(),
                           [&](const tagsZQBDDControlName& e) { return name && e.name == name && e.id == id; });
    if (it == m_registry.end())
        return false;
    m_registry.erase(it);
    return true;
}

int CZQ_BeautyDialogDesigner::GetControlId(const char* name)
{
    for (const tagsZQBDDControlName& e : m_registry)
        if (name && e.name == name)
            return e.id;
    return -1;
}

// The pointer goes into the registry entry and must not be kept across changes to the registry. If
// several names share an id, the first one is returned.
const char* CZQ_BeautyDialogDesigner::GetControlName(int id) const
{
    for (const tagsZQBDDControlName& e : m_registry)
        if (e.id == id)
            return e.name.c_str();
    return nullptr;
}

// A window stored with the name comes first, then the dialog's item with the registered id. Ids of
// 0 and below are not looked up.
CWnd* CZQ_BeautyDialogDesigner::GetControlWindow(const char* name)
{
    for (const tagsZQBDDControlName& e : m_registry)
        if (name && e.name == name && e.window)
            return e.window;
    const int id = GetControlId(name);
    if (id <= 0 || !m_dialog || !m_dialog->GetSafeHwnd())
        return nullptr;
    HWND item = ::GetDlgItem(m_dialog->m_hWnd, id);
    // Only a window that already has a permanent CWnd is reported. A plain dialog control gives
    // null, which makes CreateControlObject build an object that can subclass it.
    return item ? CWnd::FromHandlePermanent(item) : nullptr;
}

std::string CZQ_BeautyDialogDesigner::GetControlNameOfObject(const CWnd* object) const
{
    for (const tagsZQBDDControlDesc& d : m_descriptions)
        if (object && d.object == object)
            return d.name;
    return {};
}

// Null means that no parent was registered for the name; SetupControl then takes the dialog.
CWnd* CZQ_BeautyDialogDesigner::GetControlParent(const char* name) const
{
    for (const tagsZQBDDControlName& e : m_registry)
        if (name && e.name == name)
            return e.parent;
    return nullptr;
}

// ---- one control ----

int CZQ_BeautyDialogDesigner::AllocateControlId(CWnd* parent, const char*)
{
    if (!parent || !parent->GetSafeHwnd())
        return -1;
    int id = GetFreeControlId(parent->m_hWnd);
    // MFC keeps the ids from 0xE000 up for itself, so a free id in that range counts as none, and
    // the control is not created.
    return id >= 0xE000 ? -1 : id;
}

// Only binds or makes the C++ object; its window follows in SetupControl.
bool CZQ_BeautyDialogDesigner::CreateControlObject(int index)
{
    if (index < 0 || index >= GetControlDescCount())
        return false;
    tagsZQBDDControlDesc& d = m_descriptions[size_t(index)];
    CWnd* existing = GetControlWindow(d.name.c_str());
    const bool unknown = d.type == "unknown";
    if (d.valid && !unknown) {
        const DesignerControlClass* controlClass = FindDesignerControlClass(d.type.c_str(), false);
        if (!controlClass)
            return false;
        d.object = existing ? existing : controlClass->make();
        // Ownership is decided here: an object found through the registry belongs to someone else,
        // and only one made here is deleted by ReleaseControl.
        d.owned = !existing;
        return true;
    }
    // An invalid section still gets the window's object if there is one, so that lookups by object
    // and alignment rules can find it, but false reports that nothing was made.
    if (!d.valid || existing) {
        d.object = existing;
        return false;
    }
    CWnd* made = nullptr;
    CZQ_Sender sender(this, 0);
    // For the type "unknown", a listener supplies the object. ReleaseControl does not delete such
    // an object; it raises event 7 and forgets the pointer, so whoever made it has to dispose of
    // it there.
    Raise(5, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
        l->OnCreateUnknownControl(&sender, d.name, d.position, d.create, &made);
        return false;
    });
    d.object = made;
    d.owned = made != nullptr;
    return made != nullptr;
}

bool CZQ_BeautyDialogDesigner::SetupUnknownControl(tagsZQBDDControlDesc& d)
{
    const int registered = GetControlId(d.name.c_str());
    // A control that already exists in the dialog takes what the file gives. Empty text, an empty
    // rectangle and zero styles leave it as it is.
    if (registered != -1 && m_dialog && m_dialog->GetSafeHwnd()) {
        if (CWnd* item = m_dialog->GetDlgItem(registered)) {
            d.window = item->GetSafeHwnd();
            if (!IsRectEmpty(&d.position))
                item->MoveWindow(&d.position, TRUE);
            if (!d.text.empty())
                item->SetWindowText(d.text.c_str());
            // This replaces the whole style word, so the file has to name the bits that must
            // survive, WS_CHILD and WS_VISIBLE among them.
            if (d.style)
                ::SetWindowLongPtr(d.window, GWL_STYLE, LONG_PTR(d.style));
            if (d.styleEx)
                ::SetWindowLongPtr(d.window, GWL_EXSTYLE, LONG_PTR(d.styleEx));
            // Each control is sent to the bottom in its turn. With A before B, B ends up below A,
            // so the order of the sections becomes the order from top to bottom.
            if (m_flags & ZQBDD_FLAG_USE_INI_Z_ORDER)
                item->SetWindowPos(CWnd::FromHandle(HWND_BOTTOM), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        }
    }
    HWND window = nullptr;
    int id = registered;
    CZQ_Sender sender(this, 0);
    // The listener is asked whether or not the control was found above, and starts out with the
    // registered id or -1.
    Raise(6, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
        l->OnSetupUnknownControl(&sender, d.name, d.templateName, d.position, d.create, &window, &id,
                                 FindTemplateFile(d.templateName.c_str()));
        return false;
    });
    // Only a control that the listener created is registered. If its window has no permanent CWnd,
    // null is stored and GetControlWindow falls back on the id.
    if (d.create && window)
        RegisterControlName(d.name.c_str(), id, CWnd::FromHandlePermanent(window), nullptr);
    return true;
}

bool CZQ_BeautyDialogDesigner::SetupControl(int index)
{
    if (index < 0 || index >= GetControlDescCount())
        return false;
    tagsZQBDDControlDesc& d = m_descriptions[size_t(index)];
    if (d.type == "unknown")
        return SetupUnknownControl(d);
    if (!d.valid)
        return false;
    CWnd* parent = GetControlParent(d.name.c_str());
    if (!parent)
        parent = m_dialog;
    CZQControlTemplateCacheEntry* file = FindTemplateFile(d.templateName.c_str());
    if (!file)
        return false;
    const DesignerControlClass* controlClass = FindDesignerControlClass(d.type.c_str(), true);
    if (controlClass && controlClass->setup) {
        DesignerControlSetup setup;
        setup.templ = file->GetTemplate(file->FindTemplate(d.templateName.c_str()));
        setup.create = d.create;
        // A registered id comes first and a new one is allocated only for a control to be created.
        // A control to be subclassed must have been registered beforehand, or its setup fails
        // here.
        setup.id = GetControlId(d.name.c_str());
        if (d.create && setup.id == -1)
            setup.id = AllocateControlId(parent, d.name.c_str());
        if (setup.id == -1)
            return false;
        setup.style = d.style;
        // The section was only checked for a style text that is not empty; a text that parses to 0
        // is caught here.
        if (d.create && !d.style)
            return false;
        setup.rect = d.position;
        setup.move = !IsRectEmpty(&d.position);
        if (d.create && !setup.move)
            return false;
        setup.text = d.text;
        setup.exStyle = controlClass->takesExtendedStyle ? d.styleEx : 0;
        // An object found under this name may be of another class than the section states, and
        // then it is not handed to this class's setup.
        if (!d.object || !controlClass->isInstance(d.object))
            return false;
        // A window that already exists is adapted, not created a second time, even if the section
        // says "create".
        if (d.object->GetSafeHwnd())
            setup.create = false;
        // clang-format off
        static const struct { const char* type; int event; } kEvents[] = {
            {"CZQ_UniButton", 10}, {"CZQ_Static", 11}, {"CZQ_Edit", 12}, {"CZQ_Fader", 13}};
        // clang-format on
        for (const auto& e : kEvents) {
            if (d.type != e.type)
                continue;
            CZQ_Sender sender(this, 0);
            // The listener gets the setup by pointer and before it is used, so it can still change
            // id, style, text or rectangle. The four types differ, so at most one event is raised,
            // and other classes raise none.
            Raise(e.event, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
                switch (e.event) {
                case 10: l->OnBeforeButtonSetup(&sender, &setup, &setup.id, d.name); break;
                case 11: l->OnBeforeStaticSetup(&sender, &setup, &setup.id, d.name); break;
                case 12: l->OnBeforeEditSetup(&sender, &setup, &setup.id, d.name); break;
                default: l->OnBeforeFaderSetup(&sender, &setup, &setup.id, d.name); break;
                }
                return false;
            });
        }
        // An existing window had create cleared above. The setup is therefore skipped only when a
        // listener has made the window itself and left create set.
        if (!d.object->GetSafeHwnd() || !setup.create) {
            if (!controlClass->setup(d.object, parent, setup))
                return false;
        }
        // The description takes over where the control really ended up, which is what WriteLayout
        // writes for classes that report no placement.
        SafeGetWindowRectInParent(d.object, &d.position);
        // The window is registered as null, so later lookups go through the id. For a subclassed
        // control the style from the file replaces the whole style word instead.
        if (d.create)
            RegisterControlName(d.name.c_str(), setup.id, nullptr, nullptr);
        else if (setup.style)
            ::SetWindowLongPtr(d.object->m_hWnd, GWL_STYLE, LONG_PTR(setup.style));
        // A listener may have given the control another text.
        if (!setup.text.empty())
            d.object->SetWindowText(setup.text.c_str());
        if (setup.exStyle)
            ::SetWindowLongPtr(d.object->m_hWnd, GWL_EXSTYLE, LONG_PTR(setup.exStyle));
    }
    // Also reached for a class without a setup function; then only the window is recorded and the
    // order applied.
    if (d.object) {
        d.window = d.object->GetSafeHwnd();
        if (d.window && (m_flags & ZQBDD_FLAG_USE_INI_Z_ORDER))
            d.object->SetWindowPos(CWnd::FromHandle(HWND_BOTTOM), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    return true;
}

// A null object is fine, and a second call does no harm to the control, as object and window are
// cleared at the end.
bool CZQ_BeautyDialogDesigner::ReleaseControl(int index, bool unsubclass)
{
    if (index < 0 || index >= GetControlDescCount())
        return false;
    tagsZQBDDControlDesc& d = m_descriptions[size_t(index)];
    if (d.type == "unknown") {
        CZQ_Sender sender(this, 0);
        Raise(7, EListenerRule::None, [&](CZQ_BeautyDialogDesignerListener* l) {
            l->OnReleaseUnknownControl(&sender, d.name, d.position, d.create);
            return false;
        });
    } else if (d.valid) {
        const DesignerControlClass* controlClass = FindDesignerControlClass(d.type.c_str(), false);
        if (!controlClass)
            return true;
        // An object that was merely found is only forgotten. For an owned one the window is dealt
        // with before the object is deleted: a subclassed window is detached and lives on, a
        // created one is destroyed. IsWindow covers windows that went down earlier, for instance
        // with the dialog.
        if (d.object && d.owned) {
            if (unsubclass && !d.create && ::IsWindow(d.object->m_hWnd))
                d.object->UnsubclassWindow();
            else if (d.create && ::IsWindow(d.object->m_hWnd))
                d.object->DestroyWindow();
            delete d.object;
        }
    } else {
        return true;
    }
    d.object = nullptr;
    d.window = nullptr;
    return true;
}
