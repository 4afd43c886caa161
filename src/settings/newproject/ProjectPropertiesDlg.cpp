/*
 * Runs the tabbed properties dialog of a project and carries the confirmed values back into it.
 * ApplyProjectVideoSettings drives the flow: it fills the page objects from the project, runs the
 * dialog modally and, after OK, reads the same page objects to change the project, the defaults of
 * new projects and the other arrangements. The dialog holds its pages by value and creates their
 * windows inside the tab control, where the tab index doubles as the page index. The free
 * functions at the top translate between chosen or typed values and what a project stores.
 */
#include "settings/newproject/ProjectPropertiesDlg.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "core/SettingsServices.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "editing/MovieFormat.h"
#include "editing/Questions.h"
#include "editing/TrackInsertion.h"
#include "export/ExportOptions.h"
#include "core/MainFrameServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "pictures/DibToolkit.h"
#include "platform/mfc/WinApp.h"
#include "settings/PropertyDialog.h"
#include "shell/SaveSampleBase.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A choice is an index into this table, and TakeAsNewProjectDefaults stores that index in
// SaveSampleBase.TrackNumber. Reordering the counts or inserting one would change the meaning of
// choices already stored.
constexpr int32_t kTrackCounts[] = {4, 8, 16, 32, 48, 64, 96, 99};
// The tab captions of the arrangement, information and movie pages.
constexpr UINT kPageCaptions[] = {3569, 104, 7769};
constexpr UINT IDS_ASK_DELETE_TRACKS = 3570, IDS_DELETE_TRACKS = 3571, IDS_KEEP_TRACKS = 1583;
constexpr const char* kProjectLayout = "ProjectPropertiesDlg.ini";
constexpr const char* kTabSection = "IDC_TAB_PROJECT";
constexpr int kModeDiscProject = 2;
constexpr uint32_t kAutoSave = 1u << 26, kAutoSaveOverwrite = 1u << 27, kAutoSaveKeep = 1u << 28;
constexpr double kProjectAspect16By9 = 16.0 / 9.0, kProjectAspect4By3 = 4.0 / 3.0;
// A page in the tab: its template as a child, without the OK and Annulla
// of its own, under an id of its own (below 0x10000, which would count as
// a name).
constexpr UINT kChildPageOffset = 50000;

// Derives the child template once and registers it; later calls find it under the derived id. The
// constructor and CreatePages both come through here and so get the same id. With the offset of
// 50000 a template id must stay below 15536 for the sum to fit under 0x10000.
UINT ChildPageTemplate(UINT templateId)
{
    const UINT child = kChildPageOffset + templateId;
    if (!FindDialogTemplate(child))
        if (const DialogTemplate* page = FindDialogTemplate(templateId)) {
            // The changes go into a copy, so the template under its original id stays as it was
            // registered.
            DialogTemplate copy = *page;
            // Assigning replaces the whole style, so caption, popup and visible bits go as well.
            // The page window therefore starts hidden until ShowCurrentPage shows it.
            copy.style = WS_CHILD;
            copy.title.clear();
            std::erase_if(copy.items,
                          [](const DialogItemTemplate& item) { return item.id == IDOK || item.id == IDCANCEL; });
            RegisterDialogTemplate(child, copy);
        }
    return child;
}

// The names of the objects on tracks from `first` on, one a line.
std::string ObjectNamesFrom(ProjektInfo* project, int32_t first)
{
    std::string names;
    int32_t index = 0;
    for (SampleInfo* track : TracksOf(project)) {
        // The index advances on every track, also on the skipped ones. With first = 8 the tracks 0
        // to 7 are passed over and the names start with the ninth track.
        if (index++ >= first)
            for (PlayListEntry* o : ObjectsOf(track))
                names += std::string(o->ple_Name) + "\n";
    }
    return names;
}

} // namespace

// The match must be exact: 16 gives choice 2, while 12 gives -1 and is not rounded to a
// neighbouring count.
int TrackChoiceOfCount(int32_t count)
{
    for (int i = 0; i < static_cast<int>(std::size(kTrackCounts)); ++i)
        if (kTrackCounts[i] == count)
            return i;
    return -1;
}

// The 0 for an unknown choice means "leave the tracks alone" to ChangeTrackCount. A project with
// 12 tracks is shown as choice -1 and, if that choice stays, comes back as 0 and keeps its 12
// tracks.
int32_t TrackCountOfChoice(int choice)
{
    return choice >= 0 && choice < static_cast<int>(std::size(kTrackCounts)) ? kTrackCounts[choice] : 0;
}

// The result is one of two exact constants, so callers can compare it directly. 1.78 lies about
// 0.002 from 16:9 and counts as wide; 1.85 lies about 0.07 away and becomes 4:3. A value that is
// not positive also gives 4:3, which is why ApplyProjectVideoSettings checks the parsed number
// separately.
double ProjectAspectOfText(const char* text)
{
    return std::fabs(ParseAspectRatio(text) - kProjectAspect16By9) < 0.01 ? kProjectAspect16By9 : kProjectAspect4By3;
}

// Asks nothing itself; it only looks at the monitor's layout flag and the stored answer, where any
// value but 2 permits the fitting.
bool ReallyAdjustVideoRes(ProjektInfo* project, double)
{
    if (!project || GetMonitorServices().IsVideoMonitorLayoutFlagSet())
        return false;
    return GetSettingsServices().GetProgramSetting("Hidden Dialogs", "ReallyAdjustVideoRes", 1) != 2;
}

// Returns false only when the user keeps the tracks. A null project, a count of zero or less and
// an unchanged count are all successes without effect, so the 0 from TrackCountOfChoice can be
// passed straight in.
bool ChangeTrackCount(ProjektInfo* project, int32_t wanted)
{
    const int32_t now = project ? project->pi_SampleInfoCount : 0;
    if (!project || wanted <= 0 || wanted == now)
        return true;
    if (wanted > now) {
        (void)InsertTracks(project, INSERT_TRACKS_APPEND | INSERT_TRACKS_UNDO | INSERT_TRACKS_WIDEN_BANDS,
                           wanted - now);
        return true;
    }
    // Tracks that go take their objects: the user sees which first.
    if (const std::string names = ObjectNamesFrom(project, wanted); !names.empty()) {
        // The text from the string table serves as the format, so each translation must keep two
        // integers and one string in this order. A long list of names is cut at 4095 characters.
        // Going from 16 tracks to 8, the numbers shown are 9 and 16, counted from one.
        char text[4096];
        std::snprintf(text, sizeof text, StringTableText(IDS_ASK_DELETE_TRACKS).c_str(), wanted + 1, now,
                      names.c_str());
        if (AskTwoButtons(text, IDS_DELETE_TRACKS, IDS_KEEP_TRACKS, 0) != 1)
            return false;
    }
    // DeleteTracks is given no track numbers, so the project's range carries them, counted from
    // zero with both ends included. Going from 16 tracks to 8 sets 8 to 15. The range the project
    // had before is overwritten.
    project->RangeInfo.ri_FirstTrack = wanted;
    project->RangeInfo.ri_LastTrack = now - 1;
    (void)DeleteTracks(project, true, false, true);
    return true;
}

// ---- the dialog ----

ProjectPropertiesDlg::ProjectPropertiesDlg(CWnd* parent, const char* name, const char* folder, int initialTab, int mode)
    : CZQPako_BeautyDialog(IDD_PROJECT_PROPERTIES, parent),
      m_arrangement(name, folder, nullptr, ChildPageTemplate(CArrangementProperties::kPageTemplate)),
      m_information(nullptr, ChildPageTemplate(CVirtualProjectInformation::kTemplate)),
      m_movie(ChildPageTemplate(CEpisodeProperties::kTemplate), FindFirstVIPWithView(), nullptr),
      m_initialTab(initialTab), m_mode(mode)
{
}

ProjectPropertiesDlg::~ProjectPropertiesDlg() = default;

// The order matters: the page flags and the listener must be in place before the layout loads,
// because loading may reach OnSetupUnknownControl and from there SetupTabs, which reads the flags.
BOOL ProjectPropertiesDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    m_pageFlags = m_mode == kModeDiscProject ? kArrangementPage : kArrangementPage | kInformationPage | kMoviePage;
    // DoDataExchange may already have attached the tab control during the base call. Both places
    // test the handle, so the control is subclassed only once.
    if (!m_tabs.GetSafeHwnd())
        m_tabs.SubclassDlgItem(IDC_TAB_PROJECT, this);
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 1u << 5);
    const bool laidOut = LoadDialogLayout(kProjectLayout, false);
    // A count still at zero means that the layout supplied no tab buttons, so plain text tabs are
    // inserted instead.
    if (!m_tabCount)
        SetupTabs(nullptr);
    // Set before CreatePages, so the information page already knows its project when its window is
    // created.
    m_information.m_project = GetMainFrameServices().GetCurrentProject();
    CreatePages();
    return laidOut ? TRUE : FALSE;
}

// Bit n of the page flags belongs to caption n and to page n of GetPage. Mode 2 has flags 0x1 and
// gets one tab; the other modes have 0x7 and get three. Tab and page indexes agree only because no
// page is left out in the middle: with 0x5 the movie would sit on tab 1, where GetPage returns the
// information page.
void ProjectPropertiesDlg::SetupTabs(const tagsZQUniButtonTemplate* buttonTemplate)
{
    PropertyPageTable table{};
    for (int bit = 0; bit < static_cast<int>(std::size(kPageCaptions)); ++bit)
        if (m_pageFlags & (1 << bit))
            table.entries[table.pageCount++] = {0, kPageCaptions[bit], nullptr};
    // Reset first, since the count is filled either by SetupTabButtons through the pointer or by
    // the plain tabs below.
    m_tabCount = 0;
    if (buttonTemplate) {
        COrvexPropertyDialog::SetupTabButtons(m_tabs, this, buttonTemplate, table, &m_tabCount);
        return;
    }
    for (int i = 0; i < table.pageCount; ++i)
        m_tabs.InsertItem(i, StringTableText(static_cast<UINT>(table.entries[i].caption)).c_str());
    m_tabCount = table.pageCount;
}

CWnd* ProjectPropertiesDlg::GetPage(int index)
{
    switch (index) {
    case 0: return &m_arrangement;
    case 1: return &m_information;
    case 2: return &m_movie;
    default: return nullptr;
    }
}

// Builds the page windows as children of the tab control and selects the first tab to show. Pages
// without a flag get no window, and the other methods recognise them by their missing handle.
void ProjectPropertiesDlg::CreatePages()
{
    CRect area;
    m_tabs.GetClientRect(&area);
    // Reduces the client area to the part below the tabs. Only its top left corner is used, as the
    // pages keep the size of their templates.
    m_tabs.AdjustRect(FALSE, &area);
    const auto create = [&](CZQPako_BeautyDialog& page, UINT templateId) {
        if (!page.Create(ChildPageTemplate(templateId), &m_tabs))
            return;
        page.SetWindowPos(nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    create(m_arrangement, CArrangementProperties::kPageTemplate);
    if (m_pageFlags & kMoviePage)
        create(m_movie, CEpisodeProperties::kTemplate);
    if (m_pageFlags & kInformationPage)
        create(m_information, CVirtualProjectInformation::kTemplate);
    // The inner max keeps the upper bound from falling below the lower one when there are no tabs,
    // which std::clamp does not allow. A request for tab 2 in a disc project with its single tab
    // ends at 0.
    m_tabs.SetCurSel(std::clamp(m_initialTab, 0, std::max(0, m_tabCount - 1)));
    // A tab control sends no TCN_SELCHANGE for a selection made by the program, so the page has to
    // be shown explicitly here.
    ShowCurrentPage();
}

// m_shownPage remembers what to hide, because the control already reports the new tab when the
// change arrives. Without a selection GetCurSel gives -1, GetPage returns null and no page is
// shown.
void ProjectPropertiesDlg::ShowCurrentPage()
{
    if (CWnd* last = GetPage(m_shownPage); last && last->GetSafeHwnd())
        last->ShowWindow(SW_HIDE);
    m_shownPage = m_tabs.GetCurSel();
    if (CWnd* page = GetPage(m_shownPage); page && page->GetSafeHwnd())
        page->ShowWindow(SW_SHOW);
}

// Lets the layout file replace the plain tabs with designed buttons. Other controls, and records
// that are not button templates, are ignored, which leaves m_tabCount at zero for the fallback in
// OnInitDialog.
void ProjectPropertiesDlg::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                                 const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file)
{
    if (name != kTabSection || !file)
        return;
    if (auto* record = dynamic_cast<tagsZQUniButtonTemplate*>(file->FindRecord(templateName.c_str())))
        SetupTabs(record);
}

void ProjectPropertiesDlg::OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area)
{
    if (sender.m_pSender == static_cast<const void*>(&m_tabs))
        PaintPropertyTabFrame(m_tabs, dc, area, GetBackgroundColor());
}

// Clicks and selection changes of the tab control end here with 0 and do not reach the base class;
// its other notifications and all other messages pass on.
LRESULT ProjectPropertiesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && m_tabs.GetSafeHwnd())
        if (const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            header && header->hwndFrom == m_tabs.GetSafeHwnd()) {
            if (header->code == TCN_SELCHANGE)
                ShowCurrentPage();
            if (header->code == NM_CLICK || header->code == TCN_SELCHANGE)
                return 0;
        }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

void ProjectPropertiesDlg::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    if (!m_tabs.GetSafeHwnd() && GetDlgItem(IDC_TAB_PROJECT))
        m_tabs.SubclassDlgItem(IDC_TAB_PROJECT, this);
}

// The pages are dialogs of their own, so this dialog's UpdateData does not collect their fields
// and each is called explicitly. Any refusal returns with the dialog still open. The movie page's
// Apply comes last, so it does not run when an earlier check has refused.
void ProjectPropertiesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_arrangement.GetSafeHwnd() && !m_arrangement.UpdateData(TRUE))
        return;
    // An empty name skips the check; ApplyProjectVideoSettings then leaves the project's file name
    // as it is.
    if (!m_arrangement.m_name.IsEmpty() && !AcceptProjectFileName(m_arrangement.m_name.GetString()))
        return;
    if (m_movie.GetSafeHwnd() && !m_movie.Apply())
        return;
    CZQPako_BeautyDialog::OnOK();
}

void ProjectPropertiesDlg::OnCancel()
{
    if (m_movie.GetSafeHwnd())
        (void)m_movie.ReleaseCachedPreview();
    CZQPako_BeautyDialog::OnCancel();
}

// The page windows go before their parent, through their own objects. Those objects are members
// and outlive the windows, so the page values can still be read after DoModal returns.
BOOL ProjectPropertiesDlg::DestroyWindow()
{
    for (CWnd* page :
         {static_cast<CWnd*>(&m_arrangement), static_cast<CWnd*>(&m_information), static_cast<CWnd*>(&m_movie)})
        if (page->GetSafeHwnd())
            page->DestroyWindow();
    return CZQPako_BeautyDialog::DestroyWindow();
}

// ---- applying the values ----

namespace {

// Runs before DoModal, so the values are in the page's members when its window is created. Most
// come from the project, but the custom settings switch and m_wideDisc come from the program's
// settings for new projects.
void FillArrangementPage(CArrangementProperties& page, ProjektInfo* project)
{
    char aspect[32];
    page.m_project = project;
    page.m_trackCountChoice = TrackChoiceOfCount(project->pi_SampleInfoCount);
    page.m_volumeChoice = project->pi_VolumeChoice;
    page.m_useCustomSettings = SaveSampleBase.UseCustomSettings;
    page.m_autoSave = (project->pi_Flags & kAutoSave) ? 1 : 0;
    page.m_frameRate = FormatFrameRateText(project->pi_FrameRate).c_str();
    page.m_width.Format("%ld", static_cast<long>(project->pi_Res[0]));
    page.m_height.Format("%ld", static_cast<long>(project->pi_Res[1]));
    page.m_aspectRatio = FormatAspectRatioName(project->pi_AspectRatio, aspect, sizeof aspect);
    page.m_wideDisc = SampleBase && std::fabs(SampleBase->sb_NewProjektAspectRatio - kProjectAspect16By9) < 0.01 ? 1
                                                                                                                 : 0;
}

void TakeAsNewProjectDefaults(const CArrangementProperties& page, ProjektInfo* project, int32_t width, int32_t height,
                              double aspect, double frameRate)
{
    // Stored as the choice, not the count: 16 tracks are kept as 2.
    SaveSampleBase.TrackNumber = page.m_trackCountChoice;
    SaveSampleBase.Volume = page.m_volumeChoice;
    SaveSampleBase.AutoSaveActive = page.m_autoSave;
    SaveSampleBase.FrameRate = frameRate;
    // The sample rate and the loop setting come from the project, as they are not among the values
    // taken from the page. The loop bit is inverted: PI_VIEW_NO_LOOP set gives PlayLoop 0.
    SaveSampleBase.SampleRate = project->pi_Periods;
    SaveSampleBase.PlayLoop = (project->pi_ViewFlags & PI_VIEW_NO_LOOP) ? 0 : 1;
    if (SampleBase) {
        SampleBase->sb_NewProjektRes[0] = width;
        SampleBase->sb_NewProjektRes[1] = height;
        SampleBase->sb_NewProjektAspectRatio = aspect;
        SampleBase->sb_NewProjektFrameRate = frameRate;
    }
}

constexpr uint32_t kFitMonitorToTable = 7;

// The new aspect of the project also for every other movie shown in an
// arranger (the scratch clip has no view of its own); the monitor follows
// the current project.
void ApplyAspectToViewedArrangements(double aspect)
{
    if (SampleBase)
        for (auto* arrangement = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); arrangement;
             arrangement = NextEntry(arrangement))
            if (HasProjektView(arrangement))
                arrangement->pi_AspectRatio = aspect;
    GetMonitorServices().FitVideoMonitorToProject(GetMainFrameServices().GetCurrentProject(), kFitMonitorToTable);
}

// The aspect the video monitor's picture shows (4/3 without a monitor, -1
// for a picture without size); a standard video size may stand for its own
// display aspect.
double VideoMonitorAspect(bool standardSizes)
{
    MonitorServices& monitor = GetMonitorServices();
    if (!monitor.HasVideoMonitor())
        return kProjectAspect4By3;
    const int width = monitor.GetVideoMonitorWidth(), height = monitor.GetVideoMonitorHeight();
    double standard = 0;
    if (standardSizes && GetStandardResolutionAspect(width, height, &standard))
        return standard;
    // The -1 is at least 0.01 away from any real aspect, so ApplyProjectAspect treats a picture
    // without size as different.
    return width < 1 || height < 1 ? -1.0 : double(width) / height;
}

// A new aspect for the project and the movies in view; the monitor is fitted
// to the project once more when its picture shows neither the new aspect nor
// the one it showed before, unless the user declined that for good.
void ApplyProjectAspect(ProjektInfo* project, double aspect)
{
    // Must be read before the aspect is applied, since ApplyAspectToViewedArrangements already
    // fits the monitor and the earlier state would be lost.
    const double shownBefore = VideoMonitorAspect(true);
    project->pi_AspectRatio = aspect;
    ApplyAspectToViewedArrangements(aspect);
    const auto differs = [aspect](double other) { return std::fabs(aspect - other) >= 0.01; };
    // Both values are compared with the new aspect. Going from 4:3 to 16:9, the first differs by
    // 0.44; if the monitor now shows 1920 by 1080, the second does not differ and there is no
    // further fitting.
    if (differs(shownBefore) && differs(VideoMonitorAspect(false)) && ReallyAdjustVideoRes(project, aspect))
        GetMonitorServices().FitVideoMonitorToProject(project, kFitMonitorToTable);
    GetMonitorServices().QueryActiveVideoMode();
}

// The size goes to every arrangement in the list, not just to the given project, which only
// decides whether anything changed. Empty or non-numeric fields arrive as 0 from atoi and leave
// all sizes alone.
void ApplyVideoSize(ProjektInfo* project, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || (width == project->pi_Res[0] && height == project->pi_Res[1]) || !SampleBase)
        return;
    for (auto* arrangement = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); arrangement;
         arrangement = NextEntry(arrangement)) {
        arrangement->pi_Res[0] = width;
        arrangement->pi_Res[1] = height;
        GetMonitorServices().ApplyProjectVideoFormat(arrangement);
    }
}

} // namespace

void ApplyProjectVideoSettings(ProjektInfo* project, int initialTab, int mode)
{
    if (!project)
        return;
    ProjektInfo* disc = mode == kModeDiscProject ? GetDiscServices().GetCurrentDiscProject() : nullptr;
    const char* name = mode == kModeDiscProject ? (disc ? GetDiscProjectName(disc) : "") : project->pi_FileName;
    ProjectPropertiesDlg dialog(AfxGetMainWnd(), name, project->pi_DirName, initialTab, mode);
    CArrangementProperties& page = dialog.ArrangementPage();
    FillArrangementPage(page, project);
    // The movie page names the movie whose properties these are.
    if (project->pi_Kind == PROJEKT_KIND_VIP)
        dialog.MoviePage().SetMovie(project);
    if (dialog.DoModal() != IDOK)
        return;
    // A byte copy of the record, taken after OK and before the first change below, for the
    // comparison that decides whether the project is marked as changed.
    std::vector<unsigned char> before(sizeof *project);
    std::memcpy(before.data(), project, sizeof *project);
    std::snprintf(project->pi_DirName, sizeof project->pi_DirName, "%s", page.m_folder.GetString());
    if (mode == kModeDiscProject) {
        if (disc)
            (void)SetDiscProjectName(disc, std::string(page.m_name.GetString()).substr(0, MAX_PATH).c_str());
    } else if (!page.m_name.IsEmpty()) {
        // Only a name without any dot gets the extension: "Film" becomes "Film.MVM", while "Film
        // 1.2" is kept as typed.
        const std::string file = !std::strchr(page.m_name.GetString(), '.')
                                     ? SetFileExtensionString(page.m_name.GetString(), ".MVM")
                                     : std::string(page.m_name.GetString());
        std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "%s", file.c_str());
    }
    project->pi_VolumeChoice = 0;
    const double typedAspect = ParseAspectRatio(page.m_aspectRatio.GetString());
    const double aspect = ProjectAspectOfText(page.m_aspectRatio.GetString());
    // Kept for new projects even without the custom settings; FillArrangementPage reads it back
    // for m_wideDisc.
    if (SampleBase)
        SampleBase->sb_NewProjektAspectRatio = aspect;
    const double frameRate = ParseDecimalNumber(page.m_frameRate.GetString());
    const int32_t width = std::atoi(page.m_width.GetString()), height = std::atoi(page.m_height.GetString());
    SaveSampleBase.UseCustomSettings = page.m_useCustomSettings;
    if (page.m_useCustomSettings)
        TakeAsNewProjectDefaults(page, project, width, height, aspect, frameRate);
    (void)ChangeTrackCount(project, TrackCountOfChoice(page.m_trackCountChoice));
    // All three bits are cleared first, so a project that saves automatically ends up with exactly
    // one of overwrite and keep, and one that does not has none of them.
    project->pi_Flags &= ~(kAutoSave | kAutoSaveOverwrite | kAutoSaveKeep);
    if (page.m_autoSave)
        project->pi_Flags |= kAutoSave | (SaveSampleBase.AutoSaveOverwrite ? kAutoSaveOverwrite : kAutoSaveKeep);
    ApplyVideoSize(project, width, height);
    // Text that gives 0 and rates of 100 or more are ignored, and the project keeps its rate.
    if (frameRate != project->pi_FrameRate && frameRate > 0.00001 && frameRate < 100)
        project->pi_FrameRate = frameRate;
    // The parsed number is tested as well, because ProjectAspectOfText turns unusable text into
    // 4:3, which would otherwise change a 16:9 project.
    if (typedAspect > 0 && aspect != project->pi_AspectRatio && aspect > 0.1 && aspect < 10)
        ApplyProjectAspect(project, aspect);
    // Sent whether or not anything changed, and before the comparison, so changes that listeners
    // make to the record count too.
    NotifyProjectEvent(project, nullptr, ProjectEvent::VideoFormatChanged, 0);
    if (std::memcmp(before.data(), project, sizeof *project) != 0)
        MarkProjektChanged(project, __FILE__, __LINE__);
    GetViewServices().RefreshProjectViews(project, 0);
    // The project selector scrolls the confirmed project's tile into view.
    GetViewServices().ShowProjectInVipSelectors(project);
}
