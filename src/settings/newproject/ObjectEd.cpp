/*
 * Runs the tabbed properties sheet of an object and the 16:9 and letterbox switches of a video.
 * ShowObjectProperties picks the object, runs the sheet modally and then offers a changed
 * interlace word to the other objects of the source. The sheet creates its pages for one object,
 * saves them on OK and before a step to another object, and gathers their change flags, which tell
 * ApplyToObject what to copy. The aspect switch writes to the source project while the letterbox
 * is a crop of the object; turning one on turns the other off.
 */
#include "settings/newproject/ObjectEd.h"

#include "core/PathNames.h"
#include "core/StringTable.h"
#include "editing/Questions.h"
#include "import/ReaderFrameBuffer.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "shell/CommandStateRules.h"
#include "shell/ObjectCommands.h"
#include "video/ObjectGeometry.h"
#include "ResourceIds.h"

#include <cmath>
#include <vector>

namespace {

constexpr UINT IDS_TAB_INFORMATION = 3601, IDS_TAB_INTERLACE = 3603;
constexpr UINT IDS_ASK_SAME_SOURCE = 6546, IDS_ADAPT_ALL = 6547, IDS_CANCEL_SAME_SOURCE = 1583;
// Used twice in ShowObjectProperties: as the kinds handed to the selection and as the test for its
// multiple-selection mode.
constexpr uint32_t kSteppedKinds = MF_VIDEO_PICTURE_TITLE_MASK;
// Where the pages stand inside the tab control.
constexpr int kPageLeft = 2, kPageTop = 25;
constexpr const char* kSheetLayout = "ObjectedDlg.ini";
// The tab control is registered under this name and OnSetupUnknownControl recognises it by the
// same name.
constexpr const char* kTabButtonSection = "IDC_OBJ_TABCTRL";
constexpr double kAspect16By9 = 16.0 / 9.0, kAspect4By3 = 4.0 / 3.0;

ProjektInfo* SourceProjectOf(const PlayListEntry* object) { return object ? object->ple_PI : nullptr; }

bool HasVideoReader(const PlayListEntry* object)
{
    const ProjektInfo* source = SourceProjectOf(object);
    return source && source->pi_VideoReader;
}

// The current (or first) object of an arrangement whose source is a video.
PlayListEntry* CurrentVideoObject(ProjektInfo* arrangement)
{
    // An arrangement missing from the program's list gives null before its objects are looked at.
    if (!arrangement || !IsVIPInList(arrangement))
        return nullptr;
    PlayListEntry* object = GetCurrentOrFirstObject(arrangement);
    return object && object->ple_PI && IsWaveProjektVideo(object->ple_PI) ? object : nullptr;
}

} // namespace

uint32_t GetObjectInterlaceFlags(const PlayListEntry* object)
{
    // The interlace word is the first of the object's general words. A null object reads as 0:
    // full frames, no automatic processing.
    return object ? static_cast<uint32_t>(object->ple_Words[0]) : 0;
}

void SetObjectInterlaceFlags(PlayListEntry* object, uint32_t flags)
{
    if (object)
        object->ple_Words[0] = static_cast<int32_t>(flags);
}

// ---- the page base ----

CObjectEdPage::CObjectEdPage(PlayListEntry* object, const char* layout) : m_object(object), m_layout(layout) {}

bool CObjectEdPage::LoadPageSkin() { return LoadDialogLayout(m_layout, true); }

// ---- the sheet ----

CObjectEd::CObjectEd(CWnd* parent)
    : CBasePrevNextDialog<CZQPako_BeautyDialog>(IDD_OBJECT_PROPERTIES, parent),
      m_sheetObject(FindFirstSelectedObjectOfCurrentProjekt())
{
}

CObjectEd::~CObjectEd() = default;

BOOL CObjectEd::OnInitDialog()
{
    // The constructor took the first selected object of the current project; with nothing selected
    // there, the object of the stepping selection is shown instead.
    if (!m_sheetObject)
        m_sheetObject = m_prevNext.current;
    if (!m_sheetObject)
        return FALSE;
    m_selectedTab = -1;
    CBasePrevNextDialog<CZQPako_BeautyDialog>::OnInitDialog();
    // The pages must exist before the layout is loaded: the layout can call back into SetupTabs,
    // which shows page 0 and needs to know whether there is an interlace page. The listener and
    // the control's name are registered before the load for the same reason.
    CreatePages();
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 1u << 5);
    RegisterControlName(kTabButtonSection, IDC_OBJED_TABS, nullptr, nullptr);
    if (!LoadDialogLayout(kSheetLayout, false))
        return FALSE;
    // Without the skin's tab buttons the tabs keep their plain look.
    if (!m_tabCount)
        SetupTabs(nullptr);
    UpdateData(FALSE);
    return TRUE;
}

void CObjectEd::CreatePages()
{
    if (!m_tabs.GetSafeHwnd())
        m_tabs.SubclassDlgItem(IDC_OBJED_TABS, this);
    const auto place = [](CWnd& page) {
        page.SetWindowPos(nullptr, kPageLeft, kPageTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        page.ShowWindow(SW_HIDE);
    };
    m_information = std::make_unique<CObjectEdPage1>(m_sheetObject);
    if (m_information->CreatePage(static_cast<int32_t>(IDD_OBJECTED_INFO), &m_tabs))
        place(*m_information);
    // The interlace tab is offered when the source has a video reader and the page's window could
    // be created. After a failed creation the page object remains without a window, and Pages()
    // leaves it out.
    m_hasInterlacePage = HasVideoReader(m_sheetObject);
    if (m_hasInterlacePage) {
        m_interlace = std::make_unique<CObjectEdPage3>(m_sheetObject);
        m_hasInterlacePage = m_interlace->CreatePage(static_cast<int32_t>(IDD_OBJECTED_INTERLACE), &m_tabs);
        if (m_hasInterlacePage)
            place(*m_interlace);
    }
}

void CObjectEd::SetupTabs(const tagsZQUniButtonTemplate* buttonTemplate)
{
    // The order of the entries is the tab index ShowPage expects: 0 information, 1 interlacing.
    PropertyPageTable table{};
    table.initialPage = static_cast<int32_t>(IDD_OBJECTED_INFO);
    table.entries[table.pageCount++] = {static_cast<int32_t>(IDD_OBJECTED_INFO), IDS_TAB_INFORMATION, nullptr};
    if (m_hasInterlacePage)
        table.entries[table.pageCount++] = {static_cast<int32_t>(IDD_OBJECTED_INTERLACE), IDS_TAB_INTERLACE, nullptr};
    m_tabCount = 0;
    if (buttonTemplate) {
        COrvexPropertyDialog::SetupTabButtons(m_tabs, this, buttonTemplate, table, &m_tabCount);
    } else {
        for (int i = 0; i < table.pageCount; ++i)
            m_tabs.InsertItem(i, StringTableText(static_cast<UINT>(table.entries[i].caption)).c_str());
        m_tabCount = table.pageCount;
    }
    // SetCurSel sends no TCN_SELCHANGE, so the first page has to be shown by hand.
    m_tabs.SetCurSel(0);
    ShowPage(0, true);
    m_selectedTab = 0;
}

void CObjectEd::ShowPage(int tab, bool show)
{
    // An index without a page, such as the initial -1, gives null and nothing happens.
    CWnd* page = tab == 0 ? static_cast<CWnd*>(m_information.get()) : tab == 1 ? m_interlace.get() : nullptr;
    if (page && page->GetSafeHwnd())
        page->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CObjectEd::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                      const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file)
{
    // When the name or the record's type doesn't fit, m_tabCount stays 0 and OnInitDialog sets up
    // plain tabs.
    if (name != kTabButtonSection || !file)
        return;
    if (auto* record = dynamic_cast<tagsZQUniButtonTemplate*>(file->FindRecord(templateName.c_str())))
        SetupTabs(record);
}

void CObjectEd::OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area)
{
    if (sender.m_pSender == static_cast<const void*>(&m_tabs))
        PaintPropertyTabFrame(m_tabs, dc, area, GetBackgroundColor());
}

LRESULT CObjectEd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && m_tabs.GetSafeHwnd()) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // TCN_SELCHANGE arrives after the control has switched, so m_selectedTab still names the
        // page to hide while GetCurSel gives the one to show.
        if (header && header->hwndFrom == m_tabs.GetSafeHwnd() && header->code == TCN_SELCHANGE) {
            ShowPage(m_selectedTab, false);
            m_selectedTab = m_tabs.GetCurSel();
            ShowPage(m_selectedTab, true);
            return 1;
        }
    }
    return CBasePrevNextDialog<CZQPako_BeautyDialog>::WindowProc(message, wParam, lParam);
}

void CObjectEd::DoDataExchange(CDataExchange* dx)
{
    CBasePrevNextDialog<CZQPako_BeautyDialog>::DoDataExchange(dx);
    // A window can be subclassed once per control object; this and CreatePages both test the
    // handle, so whichever runs first does it.
    if (!m_tabs.GetSafeHwnd() && GetDlgItem(IDC_OBJED_TABS))
        m_tabs.SubclassDlgItem(IDC_OBJED_TABS, this);
}

void CObjectEd::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A page that refuses its data keeps the sheet open.
    if (!SavePages())
        return;
    CBasePrevNextDialog<CZQPako_BeautyDialog>::OnOK();
}

std::vector<CObjectEdPage*> CObjectEd::Pages() const
{
    std::vector<CObjectEdPage*> pages;
    for (CObjectEdPage* page :
         {static_cast<CObjectEdPage*>(m_information.get()), static_cast<CObjectEdPage*>(m_interlace.get())})
        if (page && page->GetSafeHwnd())
            pages.push_back(page);
    return pages;
}

bool CObjectEd::SavePages()
{
    // Saving stops at the first page that refuses; pages before it have already written to the
    // object. The flags are gathered over the pages and over steps, not replaced.
    for (CObjectEdPage* page : Pages()) {
        if (!page->SaveData())
            return false;
        m_changeFlags |= page->ChangeFlags();
    }
    return true;
}

void CObjectEd::DestroyPages()
{
    // The windows go before the objects that own them. Once the pointers are reset, Pages() is
    // empty, so a second call does nothing.
    for (CObjectEdPage* page : Pages())
        page->DestroyWindow();
    m_information.reset();
    m_interlace.reset();
}

BOOL CObjectEd::DestroyWindow()
{
    DestroyPages();
    return CBasePrevNextDialog<CZQPako_BeautyDialog>::DestroyWindow();
}

// A step shows the new object on fresh pages.
BOOL CObjectEd::RememberCurrentObject(PlayListEntry* left)
{
    // The base moves on to the new object first. Without a window there are no pages to exchange
    // yet, so the rest is left out.
    const BOOL known = CBasePrevNextDialog<CZQPako_BeautyDialog>::RememberCurrentObject(left);
    if (!left || !m_prevNext.current || !GetSafeHwnd())
        return known;
    // The pages still show the object left behind: its edit is kept.
    (void)SavePages();
    DestroyPages();
    // Set before CreatePages, which hands this object to the new pages. The old tabs are deleted
    // because SetupTabs inserts the captions anew.
    m_sheetObject = m_prevNext.current;
    m_tabs.DeleteAllItems();
    CreatePages();
    SetupTabs(nullptr);
    return known;
}

bool CObjectEd::IsSelectionCandidate(PlayListEntry* object)
{
    // Objects on the current object's source are left out here; ShowObjectProperties offers them
    // an interlace change after the sheet has closed.
    return CBasePrevNextDialog<CZQPako_BeautyDialog>::IsSelectionCandidate(object) &&
           SourceProjectOf(object) != SourceProjectOf(m_prevNext.current);
}

void CObjectEd::ApplyToObject(PlayListEntry* object)
{
    if (!m_sheetObject || !object)
        return;
    // The aspect goes to candidates on other sources, whereas a changed interlace word is copied
    // to whatever object is passed in.
    if ((m_changeFlags & OBJED_CHANGED_ASPECT) && IsSelectionCandidate(object))
        (void)SetObjectAspectRatio(object, GetObjectAspectRatio(m_sheetObject));
    if (m_changeFlags & OBJED_CHANGED_INTERLACE)
        SetObjectInterlaceFlags(object, GetObjectInterlaceFlags(m_sheetObject));
}

// ---- the openers and the commands ----

bool ShowObjectProperties(ProjektInfo* arrangement)
{
    PlayListEntry* object = GetCurrentOrFirstObject(arrangement);
    if (!object)
        return false;
    // Kept from before the sheet runs, because the pages write straight into the object.
    const uint32_t interlace = GetObjectInterlaceFlags(object);
    {
        // The block ends the sheet's life before the question about the other objects is asked.
        CObjectEd sheet(nullptr);
        ProjektInfo* source = SourceProjectOf(object);
        // The reader's facts are shown from its frame buffer.
        if (source && source->pi_VideoReader && !source->pi_ReaderFrameBuffer)
            (void)CreateReaderFrameBuffer(reinterpret_cast<ReaderFrameBuffer**>(&source->pi_ReaderFrameBuffer),
                                          static_cast<IZQVideoStream*>(source->pi_VideoReader));
        // An object of another kind gets the sheet without the multiple selection.
        const uint32_t mode = (ObjectMediaFlags(object) & kSteppedKinds) ? PREVNEXT_MULTISELECTION : 0;
        sheet.InitSelection(arrangement, object, kSteppedKinds, mode, nullptr);
        (void)sheet.DoModal();
    }
    if (GetObjectInterlaceFlags(object) != interlace)
        CheckInterlaceFlagsForAllPLEsSamePI(arrangement, object);
    // True means that there was an object to show, not that the user pressed OK.
    return true;
}

void CheckInterlaceFlagsForAllPLEsSamePI(ProjektInfo* arrangement, PlayListEntry* object)
{
    if (!arrangement || !object || !object->ple_PI)
        return;
    std::vector<PlayListEntry*> same;
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o != object && o->ple_PI == object->ple_PI)
                same.push_back(o);
    // No question is asked when no other object uses the source.
    if (same.empty())
        return;
    const std::string name = GetFileNameString(object->ple_SourceFileName);
    std::string text = StringTableText(IDS_ASK_SAME_SOURCE);
    // Each pass replaces the first "%s" still in the text, so the file name takes the first place
    // and the button's caption the second. A text with fewer places is left as it is.
    for (const std::string& value : {name, StringTableText(IDS_ADAPT_ALL)})
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, value);
    if (AskYesNoRemembered("CheckInterlaceFlagsForAllPLEsSamePI", text, IDS_ADAPT_ALL, IDS_CANCEL_SAME_SOURCE, false) !=
        1)
        return;
    for (PlayListEntry* o : same)
        SetObjectInterlaceFlags(o, GetObjectInterlaceFlags(object));
}

bool IsObjectSource16By9(ProjektInfo* arrangement)
{
    PlayListEntry* object = CurrentVideoObject(arrangement);
    // The tolerance absorbs rounding of the stored ratio: 1.7777 is about 0.00008 away from 16/9
    // and doesn't count as 16:9.
    return object && std::fabs(GetProjektAspectRatio(object->ple_PI) - kAspect16By9) < 1e-6;
}

bool IsObjectLetterboxed(ProjektInfo* arrangement)
{
    PlayListEntry* object = CurrentVideoObject(arrangement);
    return object && SFXIsActive(object, FX_CROP);
}

void ToggleObjectSource16By9(ProjektInfo* arrangement)
{
    PlayListEntry* object = CurrentVideoObject(arrangement);
    if (!object)
        return;
    // The ratio belongs to the source project, so other objects on that source change with it.
    if (IsObjectSource16By9(arrangement)) {
        object->ple_PI->pi_AspectRatio = kAspect4By3;
    } else {
        // This can't recurse endlessly: with a letterbox present, ToggleObjectLetterbox takes its
        // removing branch, which doesn't call back.
        if (IsObjectLetterboxed(arrangement))
            ToggleObjectLetterbox(arrangement);
        object->ple_PI->pi_AspectRatio = kAspect16By9;
    }
    UpdateObjectAndNotify(object, arrangement);
}

// Integer arithmetic: 720 x 576 gives 720 * 9 / 16 = 405, then (576 - 405) / 2 = 85 lines above
// and below. 1920 x 800 would give -140 and becomes 0.
int32_t LetterboxBand(int32_t width, int32_t height) { return std::max(0, (height - width * 9 / 16) / 2); }

void ToggleObjectLetterbox(ProjektInfo* arrangement)
{
    PlayListEntry* object = CurrentVideoObject(arrangement);
    if (!object)
        return;
    const SIZE size = GetSourceVideoSize(object);
    if (IsObjectLetterboxed(arrangement)) {
        // A crop rectangle of the whole picture takes the bands away.
        SetObjectCropRect(object, RECT{0, 0, size.cx, size.cy});
    } else if (FindTrackOfObject(object)) {
        // A 16:9 source goes back to 4:3 first, so the two switches aren't on together.
        if (IsObjectSource16By9(arrangement))
            ToggleObjectSource16By9(arrangement);
        const int32_t band = LetterboxBand(size.cx, size.cy);
        SetObjectCropRect(object, RECT{0, band, size.cx, size.cy - band});
    }
    UpdateObjectAndNotify(object, arrangement);
}
