/*
 * Adds the program's layouts, caption fonts, control names and parent choice to the general
 * skinned dialog. Loading a layout prefers the active skin's variant of the file, hands the
 * outcome to the base class's result handling and reports a failure unless told to be quiet.
 * Caption colours and height come from the shared template file when the base class announces it;
 * until then SetCaptionTexFont works with the member defaults. A separate function builds the two
 * data formats for dragging one file out of the program.
 */
#include "gui/dialogs/PakoBeautyDialog.h"

#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "gui/core/SkinIni.h"
#include "gui/dialogs/SkinFiles.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/CompiledResources.h"
#include "core/MainFrameServices.h"

#include <cstring>
#include <filesystem>
#include <strings.h>
#include <string>

namespace {

constexpr UINT kLayoutMissingText = 5082;
constexpr size_t kDropPathMax = 260;

// The text with its first two "%s" replaced by a and b (the table's text
// is never used as a format).
std::string FillTwo(std::string text, const std::string& a, const std::string& b)
{
    // A text with fewer than two places simply drops the values left over. With "%s%s", "a/" and
    // "b.ini" the result is "a/b.ini".
    for (const std::string* value : {&a, &b}) {
        size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *value);
    }
    return text;
}

} // namespace

CZQPako_BeautyDialog::CZQPako_BeautyDialog(UINT templateId, CWnd* parent, DWORD constructionOptions)
    : CZQ_BeautyDialog(templateId, parent, constructionOptions)
{
}

CZQPako_BeautyDialog::CZQPako_BeautyDialog() = default;

bool CZQPako_BeautyDialog::LoadDialogLayout(const char* file, bool endDialogOnError, const char* folder, bool quiet)
{
    // An empty result here counts as a failed load further down, and so does a null file.
    const std::string absolute = ProgramFilePath(folder ? folder : "");
    // The active design may keep its own copy of the layout.
    const std::string mapped = file ? (std::filesystem::path(file).parent_path() /
                                       std::filesystem::path(GetSkinFilePath(absolute + file)).filename())
                                          .string()
                                    : std::string();
    // The mapped name keeps the folder part of file and changes only the last part, so it is still
    // relative to absolute: with skin 2, "dlg/a.ini" becomes "dlg/a_skin02.ini" if that variant
    // exists.
    const bool loaded = !absolute.empty() && file && LoadLayout(absolute.c_str(), mapped.c_str(), this);
    // The answer of OnLayoutLoadResult, not the loaded flag itself, decides whether an error is
    // reported. The 2 is IDCANCEL, the result a failing dialog ends with.
    if (OnLayoutLoadResult(loaded, endDialogOnError ? 2 : 0, "", ""))
        return true;
    if (!quiet)
        ReportLayoutLoadError(absolute.empty() ? folder : absolute.c_str(), file);
    return false;
}

bool CZQPako_BeautyDialog::SetCaptionTexFont(const char* controlName, const char* fontName, bool endDialogOnError,
                                             bool useDialogText)
{
    const int id = GetControlId(controlName);
    CWnd* control = id == -1 || !GetSafeHwnd() ? nullptr : GetDlgItem(id);
    // A missing window, an unknown name and a disabled control all count as success, since a skin
    // may leave the caption out and there is then nothing to give a font to.
    if (!control || !control->IsWindowEnabled())
        return true;
    const std::string fontFolder = ProgramFilePath(kCaptionFontFolder);
    const std::string path = fontFolder + (fontName ? fontName : "");
    tagsZQBDLGCaptionFont caption;
    caption.mode = useDialogText ? ZQBDLG_CFM_USEDIALOGTEXT | ZQBDLG_CFM_ERASECTRLBKGND : ZQBDLG_CFM_ERASECTRLBKGND;
    caption.fontPath = path.c_str();
    caption.activeColor = captionFontColor;
    caption.inactiveColor = captionFontInactive;
    caption.backgroundColor = GetBackgroundColor();
    caption.controlId = id;
    caption.height = captionFontHeight;
    const bool loaded = !fontFolder.empty() && SetCaptionFont(&caption);
    if (OnLayoutLoadResult(loaded, endDialogOnError ? 2 : 0, "", ""))
        return true;
    ReportLayoutLoadError(fontFolder.c_str(), "");
    return false;
}

void CZQPako_BeautyDialog::ReportLayoutLoadError(const char* folder, const char* file)
{
    // The built-in text serves when the table has no entry; null names are shown as empty.
    const char* text = FindStringTableText(kLayoutMissingText);
    const std::string message = FillTwo(text ? text : "Could not load dialog from template %s%s.\n",
                                        folder ? folder : "", file ? file : "");
    ShowMessageBox(message.c_str(), MB_OK, 0);
}

CWnd* CZQPako_BeautyDialog::GetControlIfKnown(int id)
{
    CWnd* item = GetSafeHwnd() ? GetDlgItem(id) : nullptr;
    if (!item)
        return nullptr;
    // Descriptions are matched by window handle, not by id. A window that no description lists,
    // such as one the layout does not mention, is returned like a known one.
    for (int i = 0; i < GetControlDescCount(); ++i) {
        tagsZQBDDControlDesc desc;
        if (GetControlDesc(i, &desc) && desc.window == item->GetSafeHwnd())
            return strcasecmp(desc.type.c_str(), "unknown") == 0 ? nullptr : item;
    }
    return item;
}

int CZQPako_BeautyDialog::GetControlId(const char* name)
{
    const int id = CZQ_BeautyDialog::GetControlId(name);
    if (id != -1)
        return id;
    // A resource name may belong to a control of some other dialog, so its id counts only when
    // this window has such a child; otherwise the answer is -1.
    const int named = ResourceIdForName(name);
    return named != -1 && GetSafeHwnd() && ::GetDlgItem(m_hWnd, named) ? named : -1;
}

void CZQPako_BeautyDialog::DispatchTemplateFileLoaded(CZQIniFileReader* reader, CZQControlTemplateCacheEntry* shared,
                                                      CZQControlTemplateCacheEntry* own)
{
    // The base class sees the file first. The values below are then read from the shared entry
    // alone, and without a reader there the fields stay as they are.
    CZQ_BeautyDialog::DispatchTemplateFileLoaded(reader, shared, own);
    CZQIniFileReader* ini = shared ? shared->GetIniReader() : nullptr;
    if (!ini)
        return;
    // A missing or empty key leaves the field untouched, so the member initialisers act as
    // defaults and a later file overrides only what it names.
    const auto color = [ini](const char* key, COLORREF& field) {
        char text[256] = {};
        ini->GetString("initialization", key, "", text, sizeof(text));
        if (*text)
            ParseColorString(text, &field);
    };
    color("captionFontColor", captionFontColor);
    color("captionFontInactive", captionFontInactive);
    captionFontHeight = ini->GetInt("initialization", "captionFontHeight", captionFontHeight);
    color("diagramFontColor", diagramFontColor);
    color("diagramGridColor", diagramGridColor);
    color("diagramGridBackGroundColor", diagramGridBackGroundColor);
    color("diagramWaveColor", diagramWaveColor);
}

INT_PTR CZQPako_BeautyDialog::DoModal()
{
    // The parent is settled before the base class creates the window, because a window gets its
    // owner at creation. A parent given by the caller is kept.
    if (!m_pParentWnd) {
        CWnd* main = AfxGetMainWnd();
        HWND active = ::GetActiveWindow();
        CWnd* owner = active ? CWnd::FromHandle(::GetAncestor(active, GA_ROOT)) : nullptr;
        if (main && owner && owner->m_hWnd != main->m_hWnd && GetMainFrameServices().IsLayoutWindow(owner)) {
            m_pParentWnd = main;
            TracePrintf(
                "%s(%ld): INFO: Set parent to main window to avoid open modal dialog not centered to main "
                "window.\n",
                __FILE__, long(__LINE__));
        }
    }
    return CZQ_BeautyDialog::DoModal();
}

void CZQPako_BeautyDialog::OnModalShowing()
{
    // Sized by its layout after it was placed, it stands centred again.
    CWnd* main = AfxGetMainWnd();
    // StandsWhereCreated keeps a dialog that has moved itself where it is, and the handle
    // comparison stops a main window from being centred on itself.
    if (main && main->GetSafeHwnd() && main->GetSafeHwnd() != m_hWnd && StandsWhereCreated())
        CenterWindow(main);
}

bool SetFileDropData(const CString& path, COleDataSource* source)
{
    const std::string text = path.GetString();
    // The limit counts bytes, not characters; a path of exactly 260 still passes and leaves one
    // byte of the "FileName" block for its ending zero.
    if (!source || text.size() > kDropPathMax)
        return false;
    const FORMATETC description{0, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    const auto cache = [&](CLIPFORMAT format, const void* data, size_t bytes, size_t blockSize) {
        // The data is copied without a terminator, so the zeroed memory of a block larger than the
        // data supplies it.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
        void* at = block ? GlobalLock(block) : nullptr;
        if (!at) {
            if (block)
                GlobalFree(block);
            return false;
        }
        std::memcpy(at, data, bytes);
        GlobalUnlock(block);
        FORMATETC d = description;
        d.cfFormat = format;
        // From here the data source owns the block, so it is freed only on the failing path above.
        source->CacheGlobalData(format, block, &d);
        return true;
    };
    if (!cache(CLIPFORMAT(RegisterClipboardFormat("FileName")), text.data(), text.size(), kDropPathMax + 1))
        return false;
    // One file in UTF-16, ended by two zero characters.
    const std::u16string wide = Utf8ToUtf16(text);
    // Room for the header, the characters and two ending zeros: "/a.txt" with its 6 characters
    // takes 16 bytes after the header.
    std::vector<uint8_t> drop(sizeof(DROPFILES) + (wide.size() + 2) * sizeof(char16_t), 0);
    // The first field is the offset of the names from the start of the block, and the last one
    // marks them as UTF-16.
    const DROPFILES header{DWORD(sizeof(DROPFILES)), POINT{0, 0}, FALSE, TRUE};
    std::memcpy(drop.data(), &header, sizeof header);
    std::memcpy(drop.data() + sizeof header, wide.data(), wide.size() * sizeof(char16_t));
    return cache(CLIPFORMAT(CF_HDROP), drop.data(), drop.size(), drop.size());
}
