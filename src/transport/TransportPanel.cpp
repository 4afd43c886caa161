/*
 * Builds a transport panel out of a skin file and keeps it in step with playback. A fixed table
 * names the possible controls; the skin decides which of them get a rectangle, and CreateControls
 * makes those and lets LayoutControls fit them to the host window. Idle updates walk the same
 * table to show, enable, light and retext the controls from the state of the shared shuttle
 * handler, the preview and the settings. Clicks are either handled by a method here or routed on
 * to the command target under the command in the control's row. CTransportPanel feeds the messages
 * of its own window into this shared base.
 */
#include "transport/TransportPanel.h"

#include "transport/PreviewStates.h"
#include "transport/PreviewTakes.h"
#include "transport/RoundNearest.h"
#include "transport/ShuttleControls.h"
#include "transport/ShuttleHandler.h"

#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/Rounding.h"
#include "core/SpecialFolders.h"
#include "core/UsageCounterServices.h"
#include "editing/InsertModes.h"
#include "gui/core/ProgramFont.h"
#include "listeners/MonitorServices.h"
#include "listeners/TransportServices.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainFrameCommands.h"
#include "platform/mfc/Frame.h"
#include "model/Groups.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "listeners/ViewServices.h"
#include "views/RangeCursor.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/profile/Profile.h"
#include "platform/mfc/Menu.h"
#include "gui/composite/ToolTip.h"
#include "gui/dialogs/DialogToolTips.h"
#include "platform/user/ToolTips.h"
#include "platform/user/Input.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Controls.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/SaveSampleBase.h"
#include "transport/controls/SkinPictures.h"
#include "transport/controls/SkinnedButton.h"
#include "transport/controls/SkinnedStatic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

namespace {

constexpr UINT IDS_JOG_OFFSET = 5279;
constexpr UINT IDM_FILE_TO_ARRANGEMENT = 5288; // the main frame's insert-mode popup

// The name is the prefix of the control's skin keys, the number after it the id of its child
// window. The fifth column is the command the control stands for: a click on ctrl_stop, id 52408,
// goes out as command 52374. A 0 there means that the control is handled under its own id. The
// order of the rows is also the order in which the controls are created, laid out and updated.
constexpr TrakoControlRow kControls[] = {
    {"ctrl_scroll", 52402, TRAKO_SLIDER, 4, 0, 0},
    {"ctrl_enhanced", 52403, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_enhanced_normal", 52434, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_explorer", 52404, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_explorer_arr", 52435, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_vollbild", 52405, TRAKO_BUTTON, 16, 34263, 0},
    {"ctrl_windpos1", 52406, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_windreverse", 52407, TRAKO_BUTTON, 8, 0, 0},
    {"ctrl_stop", 52408, TRAKO_BUTTON, 0, 52374, 0},
    {"ctrl_play", 52409, TRAKO_BUTTON, 0, 52373, 0},
    {"ctrl_windforward", 52410, TRAKO_BUTTON, 8, 0, 0},
    {"ctrl_record", 52411, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_scissors", 52412, TRAKO_BUTTON, 0, 33482, 0},
    {"ctrl_scissorsmenu", 52413, TRAKO_BUTTON, 0, 33489, 0},
    {"ctrl_setinpoint", 52414, TRAKO_BUTTON, 0, 33396, 0},
    {"ctrl_setoutpoint", 52417, TRAKO_BUTTON, 0, 33397, 0},
    {"ctrl_takebutton", 52415, TRAKO_BUTTON, 2, 0, 0},
    {"ctrl_takemenu", 52416, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_jogstatus", 52418, TRAKO_BUTTON, 1, 0, 0},
    {"ctrl_jog", 52419, TRAKO_JOG, 9, 0, 0},
    {"ctrl_shuttlestatus", 52420, TRAKO_BUTTON, 1, 0, 0},
    {"ctrl_shuttle", 52421, TRAKO_SHUTTLE, 9, 0, 0},
    {"ctrl_smptestatic", 52422, TRAKO_STATIC, 4, 0, 0},
    {"ctrl_selreverse", 52423, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_selforward", 52424, TRAKO_BUTTON, 0, 0, 0},
    {"ctrl_mute", 34962, TRAKO_BUTTON, 0, 34963, 0},
    {"ctrl_overview", 52426, TRAKO_BUTTON, 0, 33314, 0},
    {"ctrl_file2arr_append", 52427, TRAKO_BUTTON, 17, 34559, 0},
    {"ctrl_file2arr_insert", 52428, TRAKO_BUTTON, 17, 34560, 0},
    {"ctrl_file2arr_insert_track", 52429, TRAKO_BUTTON, 17, 34561, 0},
    {"ctrl_file2arr_insert_range", 52430, TRAKO_BUTTON, 17, 34562, 0},
    {"ctrl_file2arr_replace", 52431, TRAKO_BUTTON, 17, 34563, 0},
    {"ctrl_file2arr_overwrite", 52432, TRAKO_BUTTON, 17, 34564, 0},
    {"ctrl_file2arr", 52433, TRAKO_BUTTON, 1, 0, 0},
    {"ctrl_gotoinpoint", 52436, TRAKO_BUTTON, 0, 52380, 33398},
    {"ctrl_gotooutpoint", 52439, TRAKO_BUTTON, 0, 52381, 33399},
    {"ctrl_playaroundframe", 52437, TRAKO_BUTTON, 0, 52376, 0},
    {"ctrl_playall", 52438, TRAKO_BUTTON, 0, 52377, 0},
};

// The take menu's items, searched when a control's id is none of the table's commands.
constexpr UINT kTakeMenu[] = {ID_TAKE_SET_IN,   ID_TAKE_SET_OUT,    ID_TAKE_GOTO_IN,
                              ID_TAKE_GOTO_OUT, ID_TAKE_PLAY_RANGE, ID_TAKE_SAVE};

// Status buttons light their highlighted face with check 2.
class CTrakoControlUI : public CCmdUI {
public:
    void SetCheck(int check) override
    {
        // Controls of another kind ignore the check. A check of 1 counts as off, since only 2
        // lights the button.
        if (auto* button = dynamic_cast<ZJ_UniButton*>(m_pOther))
            button->ShowAlternate(check == 2);
    }
};

// Saturating: skin rectangles may span more than 32 bits.
int Span(LONG from, LONG to)
{
    // The subtraction is done in 64 bits before clamping: from -2000000000 to 2000000000 is
    // 4000000000, which comes back as 2147483647 instead of wrapping to a negative width.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(to) - from, INT32_MIN, INT32_MAX));
}
int Width(const RECT& r) { return Span(r.left, r.right); }
int Height(const RECT& r) { return Span(r.top, r.bottom); }
// Inverted rectangles count as empty too. The zero rectangle that callers pass as the default for
// a skin key is empty as well, which is how they recognise an entry the skin leaves out.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// For the row ctrl_play and the suffix ".inner" the key is "ctrl_play.inner".
std::string Key(const TrakoControlRow& row, const char* suffix) { return std::string(row.name) + suffix; }

// Every control deletes itself with its window; those that follow the play
// position carry the marker.
template <class T>
T* NewControl(bool dependent)
{
    // Both variants come back as plain T, so callers set them up alike and need not know which one
    // they hold.
    if (dependent)
        return new CAutoDeleteControl<CControlIsPlayPositionDependant<T>>;
    return new CAutoDeleteControl<T>;
}

// The panels now alive, in order of construction. The list does not own them: the constructor
// enters a panel and the destructor takes it out. Being a local static, it exists as soon as the
// first panel asks for it.
std::vector<CNewTrakoWindowBase*>& Registry()
{
    static std::vector<CNewTrakoWindowBase*> panels;
    return panels;
}

// Skin files are named relative to the program folder, wherever the
// program was started from.
std::string SkinFilePath(const std::string& file)
{
    // An absolute path in the skin settings is taken as it stands.
    return std::filesystem::path(file).is_absolute() ? file : ProgramFilePath(file);
}

// A skin picture: a JPEG as named, any other through the active skin's copy
// of it.
std::unique_ptr<CDIB> LoadSkinFile(const std::string& file)
{
    const std::filesystem::path p(SkinFilePath(file));
    CDIB* picture = nullptr;
    const std::string extension = p.extension().string();
    // These two spellings choose the JPEG reader; any other extension goes to the bitmap reader.
    const bool jpeg = extension == ".jpg" || extension == ".JPG";
    const std::string folder = p.parent_path().string(), name = p.filename().string();
    const int loaded = jpeg ? LoadDibFromJpegFile(name.c_str(), folder.c_str(), &picture)
                            : LoadDibFromBmpFile(name.c_str(), folder.c_str(), &picture);
    // The loader's return value decides, not the pointer: on 0 the result is null. Otherwise the
    // caller owns the picture through the returned pointer.
    return std::unique_ptr<CDIB>(loaded ? picture : nullptr);
}

// A newline-separated token of a command's string: 0 the status text, 1
// the tool tip, 2 the button text.
std::string CommandToken(UINT command, int token)
{
    // Cuts off one leading part per step: for "A\nB\nC" and token 1 the first pass leaves "B\nC",
    // and the final cut at the next newline gives "B". A string with too few parts gives an empty
    // result, as does a command without a string. The result holds at most 1024 characters.
    const char* text = LoadResString(command);
    std::string s = text ? text : "";
    for (int i = 0; i < token; ++i) {
        const size_t at = s.find('\n');
        if (at == std::string::npos)
            return "";
        s = s.substr(at + 1);
    }
    return s.substr(0, std::min(s.find('\n'), size_t{1024}));
}

// The main frame has a movie window open and active.
bool HasActiveDocumentWindow()
{
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return frame && frame->MDIGetActive() != nullptr;
}

// The object beside the current one (or the first) of the current project;
// null when there is none or it is the same.
PlayListEntry* NeighbourObject(ProjektInfo* project, bool backwards)
{
    // A null project passes through every step as null, so callers may hand in the current project
    // unchecked.
    PlayListEntry* current = project ? GetCurrentOrFirstSelectedObject(project) : nullptr;
    if (!current)
        current = project ? GetFirstObjectAnyTrack(project, nullptr) : nullptr;
    PlayListEntry* neighbour = current ? GetNextObjectWithFlags(current, 0, backwards) : nullptr;
    return neighbour != current ? neighbour : nullptr;
}

} // namespace

// The table is static, so the pointer stays valid for the whole run. The count is written without
// a test, so it must not be null.
const TrakoControlRow* GetTrakoControlTable(size_t* count)
{
    *count = std::size(kControls);
    return kControls;
}

// Null for an id that has no row, such as the items of the take menu; callers take that as a sign
// to use the id itself.
const TrakoControlRow* FindTrakoControlRow(UINT id)
{
    for (const TrakoControlRow& row : kControls)
        if (row.id == id)
            return &row;
    return nullptr;
}

// With the wide thumb the height of the click is ignored and three pixels are added on both sides,
// ends included: a thumb from 100 to 110 takes clicks from 97 to 113.
BOOL CMyBigClickAreaThumbFader::HitTestThumb(int x, int y)
{
    if (!m_wideThumb)
        return ZJ_Fader::HitTestThumb(x, y);
    const RECT thumb = GetThumbRect();
    return x >= thumb.left - 3 && x <= thumb.right + 3;
}

// ---- the panel -----------------------------------------------------------------------

CNewTrakoWindowBase::CNewTrakoWindowBase() { Registry().push_back(this); }

// Without this, Panels() would go on handing out a pointer to a destroyed panel.
CNewTrakoWindowBase::~CNewTrakoWindowBase() { std::erase(Registry(), this); }

const std::vector<CNewTrakoWindowBase*>& CNewTrakoWindowBase::Panels() { return Registry(); }

// The source is set again on each call, so a change in what GetSkinFileAndSection answers takes
// effect at the next read. The same reader member is handed out every time, which keeps a
// reference held by a caller usable while a nested method calls Skin() again.
CTrakoSkinReader& CNewTrakoWindowBase::Skin()
{
    std::string file, section;
    GetSkinFileAndSection(&file, &section);
    m_skin.SetSource(SkinFilePath(file), section);
    return m_skin;
}

// The stored wish for the extended layout counts only outside screen mode 0. The setting itself is
// left untouched there, so the extended layout returns with the mode.
bool CNewTrakoWindowBase::IsAltLayoutActive() { return SaveSampleBase.trakoextended && GetMainScreenMode() != 0; }

CCmdTarget* CNewTrakoWindowBase::GetCommandTarget() { return AfxGetMainWnd(); }

// Null both before the host has a window and for controls the skin leaves out, so callers must
// test the result and skip the control.
CWnd* CNewTrakoWindowBase::GetControl(UINT id)
{
    CWnd* host = GetHostWnd();
    return host && host->GetSafeHwnd() ? host->GetDlgItem(static_cast<int>(id)) : nullptr;
}

// Here both rectangles are the host's client area, or zero without a host window. ScaleRect keeps
// them apart: the first gives the scaling, the second the edges for controls that are aligned or
// stretched.
void CNewTrakoWindowBase::GetLayoutRects(RECT* scale, RECT* align)
{
    RECT client{0, 0, 0, 0};
    if (CWnd* host = GetHostWnd(); host && host->GetSafeHwnd())
        host->GetClientRect(&client);
    *scale = *align = client;
}

int CNewTrakoWindowBase::GetLayoutHeight()
{
    RECT scale, align;
    GetLayoutRects(&scale, &align);
    return Height(scale);
}

void CNewTrakoWindowBase::SetControlsVisible(bool visible)
{
    // Repeated calls with the same state cost no layout. The flag must be set before
    // LayoutControls, which reads it to show or hide the controls; null there means every control.
    if (visible == m_controlsVisible)
        return;
    m_controlsVisible = visible;
    LayoutControls(nullptr);
}

// The area of the skin in whose coordinates the control rectangles are given. It is empty when the
// skin lacks the key for the active layout, and LayoutControls then leaves the controls where they
// are.
RECT CNewTrakoWindowBase::ReferenceRect()
{
    return Skin().GetSkinRect(IsAltLayoutActive() ? "trako_rect_extended" : "trako_rect", RECT{0, 0, 0, 0});
}

// The range starts as 0 to 1 and its end never falls below 1, so callers can divide by the span
// even without a project.
void CNewTrakoWindowBase::GetScrollRange(double* min, double* max)
{
    *min = 0;
    *max = 1.0;
    CTransportShuttleButtons& handler = GetShuttleButtons();
    bool isPreview = false;
    // A running action keeps the range on its own project; otherwise it is the project that a
    // shuttle would work on.
    ProjektInfo* project = handler.IsActive() ? handler.GetProject() : handler.GetShuttleProject(&isPreview);
    if (!project)
        return;
    // Samples with data of their own (a wave project's) span their own
    // length, in positions (values over channels); tracks hold none, and an
    // arrangement spans its length.
    bool anyData = false;
    for (SampleInfo* sample : TracksOf(project)) {
        if (!FirstEntry<BlockEntry>(&sample->si_Blocks))
            continue;
        anyData = true;
        // Converts a count of values into positions: 960000 values in 2 channels are 480000
        // positions. Channel counts of 0 or less are taken as 1 to avoid a division by zero. The
        // longest track sets the end of the range.
        const int64_t channels = sample->si_Channels > 0 ? sample->si_Channels : 1;
        *max = std::max(*max, static_cast<double>(sample->si_Size / channels));
    }
    // The project's length is used only when no track had data; otherwise it would override the
    // length measured from the samples.
    if (!anyData)
        *max = std::max(1.0, static_cast<double>(project->pi_Size));
}

// The inverse of the sum in OnScrollMoved. A position halfway through the range gives half of
// TRAKO_SLIDER_RANGE, and positions before the start or past the end stick to the ends of the
// slider.
int CNewTrakoWindowBase::SliderValueOf(double position)
{
    double min = 0, max = 1;
    GetScrollRange(&min, &max);
    const double span = max - min;
    return std::clamp(span > 0 ? static_cast<int>(Round((position - min) / span * TRAKO_SLIDER_RANGE)) : 0, 0,
                      TRAKO_SLIDER_RANGE);
}

// Makes one control for its row. The pictures come as normal, pressed, disabled and highlighted,
// and may be null when the main frame's faces could not be loaded. rect is the place in the host,
// source the part of the pictures to cut out, and inner matters only to the jog and shuttle bands.
// Null is returned when the window cannot be created.
CWnd* CNewTrakoWindowBase::CreateControl(const TrakoControlRow& row, const RECT& rect, const RECT& inner,
                                         const RECT& source, const CDIB* states[4])
{
    CWnd* host = GetHostWnd();
    CTrakoSkinReader& skin = Skin();
    const bool dependent = row.flags & TRAKO_POSITION_DEPENDENT;
    const DWORD style = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
    switch (row.type) {
    case TRAKO_BUTTON: {
        auto* button = NewControl<ZJ_UniButton>(dependent);
        // A control normally dies with its window. When Create fails there is no window to end it,
        // so it has to be freed here; the other kinds below do the same.
        if (!button->Create("", style, rect, host, row.id)) {
            delete button;
            return nullptr;
        }
        button->SetBitmaps(static_cast<int>(row.id), states[0], states[1], nullptr, 0, nullptr, nullptr, states[2],
                           source.left, source.top, source.right, source.bottom, 0);
        // The highlighted picture becomes the alternate face, the one CTrakoControlUI switches on
        // with check 2.
        button->SetAlternateBitmap(states[3], source.left, source.top, source.right, source.bottom);
        // Colours missing from the skin fall back to the system's, so a text button stays readable
        // with a sparse skin.
        if (row.flags & TRAKO_TEXT_BUTTON) {
            button->SetTextColor(skin.GetSkinColor(Key(row, ".normcolor").c_str(), GetSysColor(COLOR_BTNTEXT)));
            button->SetPressedTextColor(
                skin.GetSkinColor(Key(row, ".actcolor").c_str(), GetSysColor(COLOR_HIGHLIGHTTEXT)));
            button->m_disabledTextColor = skin.GetSkinColor(Key(row, ".discolor").c_str(), GetSysColor(COLOR_GRAYTEXT));
            button->SetFontHeight(skin.GetSkinNumber(Key(row, ".textheight").c_str(), 12));
        }
        return button;
    }
    case TRAKO_JOG:
    case TRAKO_SHUTTLE: {
        // Jog and shuttle differ in class and band picture; from here on their common base serves
        // for both.
        CShuttleControl_CButton* band;
        if (row.type == TRAKO_JOG)
            band = NewControl<CTrakoJogControl_CButton>(dependent);
        else
            band = NewControl<CTrakoShuttleControl_CButton>(dependent);
        band->SetBand(row.type == TRAKO_JOG ? kJogBandFile : kShuttleBandFile, row.type == TRAKO_JOG);
        // The frame around the band needs both an inner rectangle and a loaded picture. Without
        // either of them the band is created frameless instead of failing.
        if (!IsEmpty(inner) && states[0]) {
            CZQ_DIB frame;
            if (frame.CreateFromPackedDIB(const_cast<BITMAPINFO*>(states[0]->GetInfo()), states[0]->GetBits()))
                band->SetFrame(inner, rect, &frame);
        }
        if (!band->Create("", WS_CHILD | WS_VISIBLE, rect, host, row.id)) {
            delete band;
            return nullptr;
        }
        return band;
    }
    case TRAKO_SLIDER: {
        auto* fader = NewControl<CMyBigClickAreaThumbFader>(dependent);
        // The time display may lie over it: the slider paints around it.
        if (!fader->Create("", style | WS_CLIPSIBLINGS, rect, host, row.id)) {
            delete fader;
            return nullptr;
        }
        const RECT borders = skin.GetSkinRect(Key(row, ".borders").c_str(), RECT{0, 0, 0, 0});
        // The position runs along the band: the row's flags and a horizontal travel.
        const DWORD faderFlags = static_cast<DWORD>(row.flags) | ZJF_HORIZONTAL;
        // Skins that give borders take the setup with a border rectangle, the rest the plain
        // background; range, picture, flags and source are the same in both.
        if (!IsEmpty(borders))
            fader->SetBitmapsEx(static_cast<int>(row.id), TRAKO_SLIDER_RANGE, 0, 0, host, states[0], faderFlags,
                                source.left, source.top, source.right, source.bottom, &borders);
        else
            fader->SetBackgroundBitmap(static_cast<int>(row.id), TRAKO_SLIDER_RANGE, 0, 0, host, states[0], faderFlags,
                                       source.left, source.top, source.right, source.bottom);
        // The pressed picture does double duty: it fills the travelled part here and backs the
        // marked area further down, cut at the same source rectangle as the normal one.
        fader->SetFillBitmap(states[1], &source);
        fader->m_fillCap = 5;
        fader->m_fillMiddle = 200;
        const RECT thumb = skin.GetSkinRect(Key(row, ".thumb").c_str(), RECT{0, 0, 0, 0});
        // The thumb is cut from the highlighted picture, with one rectangle for both of its faces.
        // Without a thumb in the skin none is set.
        if (!IsEmpty(thumb))
            fader->SetThumbBitmaps(states[3], thumb, thumb);
        fader->SetAreaBackgroundBitmap(states[1], source.left, source.top, source.right, source.bottom);
        return fader;
    }
    case TRAKO_STATIC: {
        auto* label = NewControl<ZJ_Static>(dependent);
        // Once created, the label is raised to the top of its siblings, because it may overlap the
        // slider, which clips itself around it.
        if (!label->Create("", style, rect, host, row.id)) {
            delete label;
            return nullptr;
        }
        ::SetWindowPos(label->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        label->Setup(static_cast<int>(row.id), "", skin.GetSkinNumber(Key(row, ".textheight").c_str(), 12),
                     skin.GetSkinColor(Key(row, ".textcolor").c_str(), GetSysColor(COLOR_WINDOWTEXT)), 0, states[0],
                     source.left, source.top, source.right, source.bottom, host);
        return label;
    }
    default: return nullptr;
    }
}

// Returns true with no controls made when the skin has no trako_rect: such a skin simply has no
// transport panel. It returns false when one of the four pictures cannot be loaded.
bool CNewTrakoWindowBase::CreateControls()
{
    // Every control's keys come from the one skin file: it is checked once.
    const ProfileReadBatch batch;
    CTrakoSkinReader& skin = Skin();
    if (IsEmpty(skin.GetSkinRect("trako_rect", RECT{0, 0, 0, 0})))
        return true;
    PrepareControls();
    // This picture is kept in a member because PaintBackground draws from it at every repaint.
    m_background = LoadSkinFile(skin.GetSkinString("filename_standard", ""));
    const std::unique_ptr<CDIB> down = LoadSkinFile(skin.GetSkinString("filename_down", ""));
    const std::unique_ptr<CDIB> disabled = LoadSkinFile(skin.GetSkinString("filename_disabled", ""));
    const std::unique_ptr<CDIB> highlighted = LoadSkinFile(skin.GetSkinString("filename_highlighted", ""));
    if (!m_background || !down || !disabled || !highlighted) {
        // Dropping the background as well leaves PaintBackground nothing to draw, so a failed
        // panel stays blank rather than showing a picture without controls.
        m_background.reset();
        return false;
    }
    // The main frame's faces, for controls cut from its skin: normal, pressed, up and hover.
    std::unique_ptr<CDIB> frame[4];
    for (const TrakoControlRow& row : kControls) {
        const RECT rect = skin.GetSkinRect(row.name, RECT{0, 0, 0, 0});
        // A control without a rectangle is never created; GetControl then answers null for it and
        // the rest of the code passes over it.
        if (IsEmpty(rect))
            continue;
        const RECT inner = skin.GetSkinRect(Key(row, ".inner").c_str(), RECT{0, 0, 0, 0});
        // By default a control is cut from the pictures at the very place where it sits in the
        // panel; the key is needed only when its image lies elsewhere.
        const RECT source = skin.GetSkinRect(Key(row, ".dibrect").c_str(), rect);
        const CDIB* states[4] = {m_background.get(), down.get(), disabled.get(), highlighted.get()};
        if (skin.GetSkinNumber(Key(row, ".dibfrommf").c_str(), 0)) {
            static const char* const faces[4] = {"Bitmaps/MainFrameBkg.bmp", "Bitmaps/MainFrameBkgS.bmp",
                                                 "Bitmaps/MainFrameBkgU.bmp", "Bitmaps/MainFrameBkgH.bmp"};
            for (int i = 0; i < 4; ++i) {
                // Loaded when the first row asks for them and shared by later rows, so a skin that
                // never uses the main frame's faces does not pay for them.
                if (!frame[i])
                    frame[i] = LoadSkinFile(faces[i]);
                states[i] = frame[i].get();
            }
        }
        // The result is not looked at: a control that cannot be created is left out and the others
        // still appear.
        CreateControl(row, rect, inner, source, states);
    }
    m_layoutPending = 0;
    // The controls were created at their unscaled skin rectangles, so they have to be fitted to
    // the host's real size now.
    LayoutControls(nullptr);
    return true;
}

// Works out a control's place in the host. It is first scaled in both directions; then right
// alignment, left alignment and full width may each replace the horizontal edges, in that order,
// so the last one set in the skin wins. The vertical edges keep their scaled values. For a
// reference 0 to 800 wide and a host 1200 wide, a control from 100 to 140 scales to 150 to 210.
// The reference must not be empty, as its size is a divisor; LayoutControls checks that
// beforehand.
RECT CNewTrakoWindowBase::ScaleRect(const TrakoControlRow& row, const RECT& scale, const RECT& align,
                                    const RECT& reference)
{
    // Skin values are outside input: the sums are worked in doubles and
    // rounded with saturation, so a broken skin cannot overflow them.
    CTrakoSkinReader& skin = Skin();
    const RECT skinned = skin.GetSkinRect(row.name, RECT{0, 0, 0, 0});
    int offset[2] = {0, 0};
    // The two offsets are added to opposite edges alike, so they shift the control without
    // changing its size. They stay 0 when the skin has none.
    ParseSkinNumbers(skin.GetSkinString(Key(row, ".offset").c_str(), ""), offset, 2);
    const double left = double(skinned.left) + offset[0], right = double(skinned.right) + offset[0];
    const double top = double(skinned.top) + offset[1], bottom = double(skinned.bottom) + offset[1];
    const auto width = [](const RECT& r) { return double(r.right) - r.left; };
    const auto height = [](const RECT& r) { return double(r.bottom) - r.top; };
    const double sx = width(scale) / width(reference), sy = height(scale) / height(reference);
    // Maps a skin x in proportion into a rectangle: x 200 in a reference from 0 to 800 lands at
    // 100 in one from 0 to 400.
    const auto scaleInto = [&](const RECT& into, double x) {
        return Round(into.left + width(into) / width(reference) * (x - reference.left));
    };
    RECT out{Round(scale.left + sx * (left - reference.left)), Round(scale.top + sy * (top - reference.top)),
             Round(scale.left + sx * (right - reference.left)), Round(scale.top + sy * (bottom - reference.top))};
    // Below the reference width, fixed distances to the edges could push controls over one
    // another, so each rule below turns to proportional placing.
    const bool narrower = width(align) < width(reference);
    if (skin.GetSkinNumber(Key(row, ".align_right").c_str(), 0)) {
        if (narrower) {
            out.left = scaleInto(align, left);
            out.right = scaleInto(align, right);
        } else {
            // Keeps the control's width and its distance from the right edge: with a reference 800
            // wide and 1200 available, 100 to 140 becomes 500 to 540.
            out.left = Round(left + align.right - reference.right);
            out.right = Round(right + align.right - reference.right);
        }
    }
    if (skin.GetSkinNumber(Key(row, ".align_left").c_str(), 0)) {
        if (narrower) {
            out.left = scaleInto(align, left);
            out.right = scaleInto(align, right);
        } else {
            out.left = Round(align.left + (left - reference.left));
            // The right edge is counted from the left edge already rounded, so the width does not
            // vary with the rounding.
            out.right = Round(double(out.left) + (right - left));
        }
    }
    std::string full = skin.GetSkinString(Key(row, ".fullhoriz").c_str(), "");
    // In screen mode 0 the import variant takes precedence, but only if the skin gives one;
    // otherwise the general entry stays in force.
    if (GetMainScreenMode() == 0) {
        const std::string import = skin.GetSkinString(Key(row, ".fullhoriz.import").c_str(), "");
        if (!import.empty())
            full = import;
    }
    int margins[2] = {0, 0};
    // Both margins are needed; a missing or half-written entry leaves the edges as they are.
    // Margins 10 and 20 in a width of 1200 give 10 to 1180. In a width of 400 against a reference
    // of 800 they are halved, giving 5 to 390.
    if (ParseSkinNumbers(full, margins, 2) == 2) {
        const double l = margins[0], m = margins[1];
        if (narrower) {
            const double ratio = width(align) / width(reference);
            out.left = Round(align.left + ratio * l);
            out.right = Round(align.left + ratio * (reference.right - m - reference.left));
        } else {
            out.left = Round(align.left + l);
            out.right = Round(align.right - m);
        }
    }
    return out;
}

// Fits the controls to the host's present size, or a single one when only is given. Windows are
// touched just where their place or visibility differs, so calling it often does not cause
// needless repainting.
void CNewTrakoWindowBase::LayoutControls(CWnd* only)
{
    const ProfileReadBatch batch; // one check of the skin file for all the controls
    RECT scale, align;
    GetLayoutRects(&scale, &align);
    const RECT reference = ReferenceRect();
    if (reference.left == 0 && reference.top == 0 && reference.right == 0 && reference.bottom == 0)
        return;
    if (IsEmpty(reference))
        return;
    const bool extended = IsAltLayoutActive();
    CWnd* host = GetHostWnd();
    for (const TrakoControlRow& row : kControls) {
        CWnd* control = GetControl(row.id);
        if (!control || (only && only->GetSafeHwnd() != control->GetSafeHwnd()))
            continue;
        const bool visible = m_controlsVisible && !((row.flags & TRAKO_EXTENDED_ONLY) && !extended);
        // IsWindowVisible also answers FALSE while a parent is hidden. A control that should show
        // then counts as changed at each call, which costs no more than a further ShowWindow and a
        // repaint.
        const bool changed = (control->IsWindowVisible() != FALSE) != visible;
        if (changed)
            control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
        // Visibility is already settled at this point; a control whose rectangle has gone from the
        // skin merely keeps its old place.
        if (IsEmpty(Skin().GetSkinRect(row.name, RECT{0, 0, 0, 0})))
            continue;
        const RECT target = ScaleRect(row, scale, align, reference);
        RECT current;
        // The window's rectangle comes in screen coordinates and must be brought into the host's
        // before it can be compared with the target.
        control->GetWindowRect(&current);
        host->ScreenToClient(&current);
        if (!EqualRect(&current, &target)) {
            control->MoveWindow(&target);
            control->Invalidate();
        } else if (changed) {
            // A control that has just been shown or hidden in its old place is repainted too,
            // although it did not move.
            control->Invalidate();
        }
    }
}

void CNewTrakoWindowBase::PaintBackground(HDC dc)
{
    CTrakoSkinReader& skin = Skin();
    // The skin has to set trako_nobkgnd to 0 to get a background at all, since a missing key
    // counts as 1.
    if (skin.GetSkinNumber("trako_nobkgnd", 1) != 0 || !m_controlsVisible || !m_background)
        return;
    RECT target, align;
    GetLayoutRects(&target, &align);
    // Starts as the whole panel and loses the rectangle of each visible control, so the background
    // is never drawn over a control and they do not flicker.
    HRGN clip = CreateRectRgnIndirect(&target);
    for (const TrakoControlRow& row : kControls)
        if (CWnd* control = GetControl(row.id); control && control->IsWindowVisible()) {
            RECT r;
            control->GetWindowRect(&r);
            GetHostWnd()->ScreenToClient(&r);
            HRGN hole = CreateRectRgnIndirect(&r);
            CombineRgn(clip, clip, hole, RGN_DIFF);
            // CombineRgn has already worked the hole into clip, so the hole can go at once; kept,
            // it would leak one region per control and repaint.
            DeleteObject(hole);
        }
    if (!skin.GetSkinNumber("trako_transparent", 0)) {
        const RECT reference = ReferenceRect();
        SelectClipRgn(dc, clip);
        // The source's y is counted from the lower edge of the picture: with a picture 200 high
        // and a reference bottom of 60 it is 140.
        m_background->StretchDraw(dc, target.left, target.top, Width(target), Height(target), reference.left,
                                  m_background->GetHeight() - reference.bottom, Width(reference), Height(reference));
        // The clipping is lifted before the whole panel is excluded, so whatever is painted later
        // on the same device context leaves both the background and the controls' places alone.
        SelectClipRgn(dc, nullptr);
        ExcludeClipRect(dc, target.left, target.top, target.right, target.bottom);
    }
    // SelectClipRgn works with a copy of the region, so it still belongs to this method and is
    // freed on the transparent path as well.
    DeleteObject(clip);
}

// ---- updates -------------------------------------------------------------------------

bool CNewTrakoWindowBase::ButtonActionShown(int action)
{
    // Three things must hold: an action is running, it is the one asked about, and this panel is
    // one that shows the transport state. Otherwise the button stays dark.
    CTransportShuttleButtons& handler = GetShuttleButtons();
    return handler.IsActive() && handler.GetButtonAction() == action && ShowsTransportState();
}

// Gives the tip for a control and, as a side effect, puts the status part of the same text into
// the main frame's status line.
std::string CNewTrakoWindowBase::OnToolTipNeedText(UINT id)
{
    const TrakoControlRow* row = FindTrakoControlRow(id);
    UINT command = row ? row->command : 0;
    // A control without a command of its own is looked up by its id. The take button is the
    // exception: it describes the take command chosen last, which is the one a click would run.
    if (!command)
        command = id == ID_TRAKO_TAKE_BUTTON ? static_cast<UINT>(SaveSampleBase.getlasttrakoid) : id;
    const std::string text = GetCommandShortcutText(command);
    const size_t cut = text.find('\n');
    const std::string status = text.substr(0, cut);
    // The text up to the first newline is the status part and the next part is the tip: "A\nB"
    // gives status "A" and tip "B". With a single part, the status text serves as the tip as well.
    std::string tip = cut == std::string::npos ? "" : text.substr(cut + 1);
    tip = tip.substr(0, tip.find('\n'));
    if (tip.empty())
        tip = status;
    if (!tip.empty())
        GetMainFrameServices().SetStatusText(status.c_str());
    return tip;
}

bool CNewTrakoWindowBase::AnswerToolTip(NMTTDISPINFO* info)
{
    // idFrom holds a window handle only when TTF_IDISHWND is set; without the flag it is a plain
    // id and must not be used as a handle.
    if (!info || info->hdr.code != TTN_NEEDTEXT || !(info->uFlags & TTF_IDISHWND))
        return false;
    const auto control = reinterpret_cast<HWND>(info->hdr.idFrom);
    const std::string tip = OnToolTipNeedText(static_cast<UINT>(::GetDlgCtrlID(control)));
    if (tip.empty())
        return false;
    RECT at{0, 0, 0, 0};
    ::GetWindowRect(control, &at);
    // When the main frame shows the tip itself, the text is blanked so that the standard tool tip
    // does not appear beside it. The request still counts as answered.
    if (GetMainFrameServices().ShowFrameToolText(tip.c_str(), at))
        info->szText[0] = '\0';
    else
        std::snprintf(info->szText, sizeof info->szText, "%s", tip.c_str());
    return true;
}

// Empty unless a shuttle, wind or jog action is running; ShowShuttleToolTip takes an empty text as
// nothing to show.
std::string CNewTrakoWindowBase::ShuttleToolTipText()
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    if (!handler.IsActive())
        return "";
    const int action = handler.GetButtonAction();
    char text[256] = {0};
    if (action == SHUTTLE_ACTION_SHUTTLE || action == SHUTTLE_ACTION_REWIND || action == SHUTTLE_ACTION_FORWARD) {
        // The format comes from the string resources, so each translation must keep exactly one
        // conversion that fits the floating-point speed; the offset text below needs one for a
        // string.
        std::snprintf(text, sizeof text, LoadResStringDefault(IDS_SHUTTLE_SPEED, "%.2f"), handler.GetSpeed());
    } else if (action == SHUTTLE_ACTION_JOG && handler.GetProject()) {
        ProjektInfo* project = handler.GetProject();
        char offset[128] = {0};
        // Turns the offset into a position by means of the project's rate: 0.5 at 48000 gives
        // 24000. Projects without a valid rate are reckoned at 48000.
        const int32_t rate = project->pi_Periods > 0 ? project->pi_Periods : 48000;
        FormatPositionByUnit(project, Round(handler.GetOffset() * rate), offset, project->pi_TimeUnit == 6 ? 0 : 4,
                             false);
        std::snprintf(text, sizeof text, LoadResStringDefault(IDS_JOG_OFFSET, "%s"), offset);
    }
    return text;
}

// Called again and again while the mouse holds a jog or shuttle control. The tip appears once
// cursor and text are the same in two successive calls: the first call resets the counter to 0,
// the second raises it to 1 and shows the tip, and further ones only count on. A movement starts
// this afresh, while the old tip stays up until the next rest.
void CNewTrakoWindowBase::ShowShuttleToolTip(bool show)
{
    const bool buttonDown = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
    if (!show) {
        // On the same pass, controls that do not hold the mouse ask for the tip to be hidden.
        // Waiting for the button to come up keeps them from removing the tip of the control being
        // dragged.
        if (m_tipShown && !buttonDown) {
            m_toolTip->Hide();
            m_tipShown = false;
            m_tipText.clear();
            m_tipRepeats = 0;
        }
        return;
    }
    // Created at the first use. If that fails the pointer is cleared, so a later call tries again
    // and no half-made tip is used.
    if (!m_toolTip) {
        m_toolTip = std::make_unique<CZQ_ToolTip>();
        if (!m_toolTip->Create(GetHostWnd(), 0, nullptr)) {
            m_toolTip.reset();
            return;
        }
    }
    const std::string text = ShuttleToolTipText();
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    if (cursor.x != m_tipCursor.x || cursor.y != m_tipCursor.y || text != m_tipText)
        m_tipRepeats = 0;
    else if (++m_tipRepeats == 1) {
        if (m_tipShown)
            m_toolTip->Hide();
        if (!text.empty()) {
            const RECT at{cursor.x, cursor.y, cursor.x, cursor.y + 20};
            m_toolTip->ShowToolText(text.c_str(), 0, at);
        }
        m_tipShown = !text.empty();
    }
    m_tipCursor = cursor;
    m_tipText = text;
}

// Decides from the skin's hideshow number, a sum of bits, whether a control shows. 1 means while
// nothing plays, 2 while playing, 4 while bit 4 of the visible layout windows is set, 16 hides it
// in size class 1 and 32 in screen mode 0. So 33 shows it only while nothing plays and outside
// mode 0. The conditions can only take visibility away, never give it back.
void CNewTrakoWindowBase::UpdateVisibility(const TrakoControlRow& row, CWnd* control)
{
    const int hs = Skin().GetSkinNumber(Key(row, ".hideshow").c_str(), 0);
    bool v = m_controlsVisible;
    if (hs & (1 | 2 | 4 | 16 | 32)) {
        CTransportShuttleButtons& handler = GetShuttleButtons();
        const bool playing = handler.IsPlaybackRunning() || handler.IsVideoScrub();
        if ((hs & (1 | 2)) && v)
            v = (hs & 1) ? !playing : playing;
        if ((hs & 4) && v)
            v = (static_cast<uint64_t>(GetVisibleLayoutWindows()) & 4) != 0;
        if ((hs & 16) && v)
            v = GetTrakoScreenSizeClass() != 1;
        if (hs & 32)
            v = v && GetMainScreenMode() != 0;
    }
    v = v && (!(row.flags & TRAKO_EXTENDED_ONLY) || IsAltLayoutActive());
    // This runs at every idle update, so ShowWindow is called only on a real change.
    if ((control->IsWindowVisible() != FALSE) != v)
        control->ShowWindow(v ? SW_SHOW : SW_HIDE);
}

// Returns true when the panel took the message, with the target's answer in result; on false the
// caller goes on to its own handling. A control's id is exchanged for the command in its row, so
// an update for ctrl_play, 52409, asks the target about 52373.
bool CNewTrakoWindowBase::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo, int* result)
{
    const TrakoControlRow* row = FindTrakoControlRow(id);
    // extra is a CCmdUI only for update messages; for a click it is something else or null and
    // must not be cast.
    auto* ui = code == CN_UPDATE_COMMAND_UI ? static_cast<CCmdUI*>(extra) : nullptr;
    if (ui && row)
        if (CWnd* control = GetControl(id)) {
            UpdateVisibility(*row, control);
            const bool pressed = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
            ShowShuttleToolTip((row->flags & TRAKO_SHUTTLE_TIP) && pressed && ::GetCapture() == control->GetSafeHwnd());
        }
    CCmdTarget* target = GetCommandTarget();
    // Rows flagged as not routed on update are left to UpdateControl; their clicks are routed all
    // the same.
    if (row && row->command && !(ui && (row->flags & TRAKO_NOT_ROUTED_ON_UPDATE))) {
        if (ui)
            ui->m_nID = row->command;
        *result = target ? target->OnCmdMsg(row->command, code, extra, handlerInfo) : 0;
        return true;
    }
    // Choosing an item of the take menu makes it the remembered command, which the take button
    // then shows and repeats. Mere updates must not do that, or drawing the menu would change the
    // choice.
    if (id != 0 && std::find(std::begin(kTakeMenu), std::end(kTakeMenu), id) != std::end(kTakeMenu)) {
        if (!ui)
            SaveSampleBase.getlasttrakoid = static_cast<int32_t>(id);
        *result = target ? target->OnCmdMsg(id, code, extra, handlerInfo) : 0;
        // Unlike the table's commands, an item that the target did not handle is passed back to
        // the caller.
        return *result != 0;
    }
    return false;
}

// Sets a control's state for its row; m_pOther must point to the control, as some cases use it
// unchecked. Rows that are not dealt with here are settled by the command target at the end.
void CNewTrakoWindowBase::UpdateControl(const TrakoControlRow& row, CCmdUI* ui)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    switch (row.id) {
    case ID_TRAKO_ENHANCED:
    case ID_TRAKO_ENHANCED_NORMAL: {
        ui->Enable(TRUE);
        // Two buttons share one role, and the comparison shows exactly one of them:
        // ID_TRAKO_ENHANCED in the extended layout, the other in the normal one.
        const bool shown = (row.id == ID_TRAKO_ENHANCED) == IsAltLayoutActive();
        ui->m_pOther->ShowWindow(shown && m_controlsVisible ? SW_SHOW : SW_HIDE);
        return;
    }
    case ID_TRAKO_JOG:
    case ID_TRAKO_SHUTTLE:
    case ID_TRAKO_GOTO_START: ui->Enable(handler.CanShuttle()); return;
    case ID_TRAKO_JOG_STATUS:
    case ID_TRAKO_SHUTTLE_STATUS:
    case ID_TRAKO_REWIND:
    case ID_TRAKO_FORWARD: {
        const int action = row.id == ID_TRAKO_JOG_STATUS       ? SHUTTLE_ACTION_JOG
                           : row.id == ID_TRAKO_SHUTTLE_STATUS ? SHUTTLE_ACTION_SHUTTLE
                           : row.id == ID_TRAKO_REWIND         ? SHUTTLE_ACTION_REWIND
                                                               : SHUTTLE_ACTION_FORWARD;
        ui->Enable(handler.CanShuttle());
        // The light follows the action itself, so a button goes dark again as soon as another
        // action takes over.
        ui->SetCheck(ButtonActionShown(action) ? 2 : 0);
        return;
    }
    case ID_TRAKO_RECORD: ui->Enable(GetMainFrameServices().GetCurrentProject() != nullptr); return;
    case ID_TRAKO_SCROLL: {
        auto* fader = dynamic_cast<ZJ_Fader*>(ui->m_pOther);
        if (!fader || !ShowsTransportState())
            return;
        const bool can = handler.CanShuttle();
        ui->Enable(can);
        if (!can)
            return;
        const bool dragging = handler.IsActive() && handler.GetButtonAction() == SHUTTLE_ACTION_SLIDER;
        // While the user drags, the slider belongs to the mouse; setting it from the playing
        // position would pull the thumb away.
        if (!dragging) {
            const int value = SliderValueOf(handler.GetStartPosition());
            if (value != fader->GetValue())
                fader->SetValue(value);
        }
        // The preview's range is marked only if it differs from the whole file. Otherwise the area
        // is cleared, which also removes the mark of an earlier preview.
        ProjektInfo* preview = GetMonitorServices().GetMonitorProject();
        if (IsPreviewPlaying() && preview &&
            (GetPreviewInPoint(preview) != 0 || GetPreviewOutPoint(preview) != preview->pi_Size))
            fader->SetArea(SliderValueOf(GetPreviewInPoint(preview)), SliderValueOf(GetPreviewOutPoint(preview)), TRUE);
        else
            fader->SetArea(0, 0, TRUE);
        return;
    }
    case ID_TRAKO_TAKE_BUTTON: {
        // The button carries the take command chosen last, so both its text and the id reported in
        // ui change with that choice.
        const UINT command = static_cast<UINT>(SaveSampleBase.getlasttrakoid);
        ui->SetText(CommandToken(command, 2).c_str());
        ui->m_nID = command;
        ui->Enable(CanTakePreviewRange());
        return;
    }
    case ID_TRAKO_TAKE_MENU:
    case ID_TRAKO_MUTE: ui->Enable(CanTakePreviewRange()); return;
    case ID_TRAKO_TIME: {
        bool isPreview = false;
        ProjektInfo* project = handler.GetShuttleProject(&isPreview);
        // Without a project to shuttle, the current one is used. The text stays empty when there
        // is no project or shuttling is not possible.
        if (!project)
            project = GetMainFrameServices().GetCurrentProject();
        char text[128] = {0};
        if (project && handler.CanShuttle())
            FormatPositionByUnit(project, Round(handler.GetStartPosition()), text, project->pi_TimeUnit == 6 ? 0 : 4,
                                 true);
        // The text is compared first, since this runs at every idle update and setting the same
        // text again would only repaint the label.
        if (auto* label = dynamic_cast<ZJ_Static*>(ui->m_pOther); label && label->GetText() != text)
            label->SetText(text);
        return;
    }
    case ID_TRAKO_FULLSCREEN: ui->SetCheck(GetMonitorServices().IsVideoMonitorLayoutFlagSet() ? 2 : 0); return;
    case ID_TRAKO_EXPLORER:
    case ID_TRAKO_EXPLORER_ARR: {
        ui->Enable(HasActiveDocumentWindow());
        const uint32_t state = GetPreviewState();
        // In these states nothing from the explorer is being previewed as a file of its own, and
        // the _ARR button shows; in the others its counterpart takes its place.
        const bool plain = state == PREVIEW_STATE_NONE || state == PREVIEW_STATE_ARRANGER_PLAYBACK ||
                           state == PREVIEW_STATE_PREVIEW_MONITOR_RUNNING || state == PREVIEW_STATE_EXTERNAL;
        ui->m_pOther->ShowWindow((row.id == ID_TRAKO_EXPLORER_ARR) == plain && m_controlsVisible ? SW_SHOW : SW_HIDE);
        return;
    }
    default: break;
    }
    // Of the six insert-mode buttons, the one for the mode in force shows, and only in the
    // extended layout; together they look like one button with a changing face.
    if (row.command >= 34559 && row.command <= 34564) { // the insert-mode buttons
        ui->Enable(HasActiveDocumentWindow());
        const bool shown = IsAltLayoutActive() && GetInsertModeFromCommand(row.command) == GetArrangerInsertMode();
        ui->m_pOther->ShowWindow(shown && m_controlsVisible ? SW_SHOW : SW_HIDE);
        return;
    }
    int result = 0;
    // The control's own id goes in; OnCmdMsg replaces it by the command and lets the target enable
    // or check the control.
    OnCmdMsg(row.id, CN_UPDATE_COMMAND_UI, ui, nullptr, &result);
}

void CNewTrakoWindowBase::UpdateControls()
{
    const ProfileReadBatch batch; // one check of the skin file for all the controls
    for (const TrakoControlRow& row : kControls) {
        CWnd* control = GetControl(row.id);
        if (!control)
            continue;
        CTrakoControlUI ui;
        ui.m_nID = row.id;
        ui.m_pOther = control;
        // Visibility comes first because UpdateControl has the last word for controls that swap
        // places, such as the layout and explorer buttons.
        UpdateVisibility(row, control);
        if (row.flags & TRAKO_SHUTTLE_TIP)
            ShowShuttleToolTip((GetAsyncKeyState(VK_LBUTTON) & 0x8000) && ::GetCapture() == control->GetSafeHwnd());
        UpdateControl(row, &ui);
    }
}

// The short way for position changes: it updates just the flagged controls and leaves out
// visibility and tool tips, which the idle update covers.
void CNewTrakoWindowBase::RefreshPositionControls()
{
    for (const TrakoControlRow& row : kControls)
        if (row.flags & TRAKO_POSITION_DEPENDENT)
            if (CWnd* control = GetControl(row.id)) {
                CTrakoControlUI ui;
                ui.m_nID = row.id;
                ui.m_pOther = control;
                UpdateControl(row, &ui);
            }
}

// ---- commands ------------------------------------------------------------------------

void CNewTrakoWindowBase::OnControlCommand(UINT id)
{
    switch (id) {
    case ID_TRAKO_ENHANCED:
    case ID_TRAKO_ENHANCED_NORMAL: OnToggleLayout(); return;
    case ID_TRAKO_RECORD: OnRecord(); return;
    case ID_TRAKO_GOTO_START: OnGoToStart(); return;
    case ID_TRAKO_TAKE_BUTTON: OnTakeButton(); return;
    case ID_TRAKO_TAKE_MENU: OnTakeMenu(); return;
    case ID_TRAKO_FILE2ARR: OnFileToArrangementMenu(); return;
    case ID_TRAKO_FULLSCREEN: OnFullScreen(); return;
    case ID_TRAKO_SELECT_PREVIOUS: OnSelectNeighbour(true); return;
    case ID_TRAKO_SELECT_NEXT: OnSelectNeighbour(false); return;
    case ID_TRAKO_EXPLORER:
    case ID_TRAKO_EXPLORER_ARR: OnExplorerPreview(); return;
    case ID_TRAKO_REWIND:
    case ID_TRAKO_FORWARD:
    case ID_TRAKO_MUTE: return; // held buttons act on press and release; mute does nothing
    default: break;
    }
    int result = 0;
    OnCmdMsg(id, CN_COMMAND, nullptr, nullptr, &result);
}

// Only the two wind buttons act while held; their click that follows the release is ignored in
// OnControlCommand.
void CNewTrakoWindowBase::OnControlPressed(UINT id)
{
    if (id == ID_TRAKO_REWIND)
        OnRewindPressed();
    else if (id == ID_TRAKO_FORWARD)
        OnForwardPressed();
}

void CNewTrakoWindowBase::OnControlReleased(UINT id)
{
    if (id == ID_TRAKO_REWIND)
        OnRewindReleased();
    else if (id == ID_TRAKO_FORWARD)
        OnForwardReleased();
}

void CNewTrakoWindowBase::OnToggleLayout()
{
    // In screen mode 0 the normal layout counts as active, so a toggle there stores 1, which takes
    // effect once the mode changes.
    SaveSampleBase.trakoextended = IsAltLayoutActive() ? 0 : 1;
    // The host fits itself to the other layout's height first.
    PrepareControls();
    Relayout();
}

void CNewTrakoWindowBase::StartButtonShuttle(int action, double speed)
{
    GetShuttleButtons().BeginButtonAction(action, speed);
}

void CNewTrakoWindowBase::EndButtonShuttle(int action)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    // If another action has taken over while the button was held, the release must not stop it.
    if (handler.GetButtonAction() == action) {
        handler.Stop();
        handler.SetButtonAction(SHUTTLE_ACTION_NONE);
    }
}

// Held winding runs at twice normal speed; the sign gives the direction.
void CNewTrakoWindowBase::OnRewindPressed() { StartButtonShuttle(SHUTTLE_ACTION_REWIND, -2.0); }
void CNewTrakoWindowBase::OnRewindReleased() { EndButtonShuttle(SHUTTLE_ACTION_REWIND); }
void CNewTrakoWindowBase::OnForwardPressed() { StartButtonShuttle(SHUTTLE_ACTION_FORWARD, 2.0); }
void CNewTrakoWindowBase::OnForwardReleased() { EndButtonShuttle(SHUTTLE_ACTION_FORWARD); }

void CNewTrakoWindowBase::OnRecord()
{
    GetTransportServices().TransportCancel(GetMainFrameServices().GetCurrentProject());
}

void CNewTrakoWindowBase::OnGoToStart()
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    // Whatever action runs is ended first, so that the start below does not meet a handler still
    // in use.
    handler.EndCurrentAction();
    if (!handler.Start(nullptr, 0))
        return;
    const double saved = handler.GetSpeed();
    // Speed and offset are zeroed so that the locate goes to 0 without moving on from there. The
    // speed is put back before Stop, so the jump leaves it unchanged.
    handler.SetSpeed(0);
    handler.SetOffset(0);
    handler.Locate(0);
    handler.SetSpeed(saved);
    handler.Stop();
}

// Like the other two slider handlers, returns 1 when the message was for the position slider and 0
// otherwise.
int CNewTrakoWindowBase::OnScrollPressed(UINT id)
{
    auto* fader = dynamic_cast<ZJ_Fader*>(GetControl(id));
    if (id != ID_TRAKO_SCROLL || !fader)
        return 0;
    GetUsageCounterServices().CountUse("UseSliderTrako", "SESSION", 0, 1, 1);
    CTransportShuttleButtons& handler = GetShuttleButtons();
    // The action must begin before the position is read. From then on UpdateControl leaves the
    // thumb alone until the release clears the action.
    handler.BeginSliderAction();
    fader->SetValue(SliderValueOf(handler.GetStartPosition()));
    return 1;
}

int CNewTrakoWindowBase::OnScrollMoved(UINT id, int value)
{
    if (id != ID_TRAKO_SCROLL || !dynamic_cast<ZJ_Fader*>(GetControl(id)))
        return 0;
    double min = 0, max = 1;
    GetScrollRange(&min, &max);
    // 0.00003125 is 1/32000: slider value 16000 in a range from 0 to 480000 locates to 240000.
    GetShuttleButtons().Locate(min + (max - min) * 0.00003125 * value);
    return 1;
}

int CNewTrakoWindowBase::OnScrollReleased(UINT id)
{
    auto* fader = dynamic_cast<ZJ_Fader*>(GetControl(id));
    if (id != ID_TRAKO_SCROLL || !fader)
        return 0;
    CTransportShuttleButtons& handler = GetShuttleButtons();
    fader->SetValue(SliderValueOf(handler.GetStartPosition()));
    // Only a drag still in progress is wound up: the speed saved for it is restored, the handler
    // stops, and clearing the action lets the idle update move the thumb again.
    if (handler.GetButtonAction() == SHUTTLE_ACTION_SLIDER) {
        handler.SetSpeed(handler.GetSavedSpeed());
        handler.Stop();
        handler.SetButtonAction(SHUTTLE_ACTION_NONE);
    }
    return 1;
}

void CNewTrakoWindowBase::OnTakeButton()
{
    // The remembered command runs as the main frame's, whether a take menu
    // item or the insertion of the take.
    if (CCmdTarget* target = GetCommandTarget())
        target->OnCmdMsg(static_cast<UINT>(SaveSampleBase.getlasttrakoid), CN_COMMAND, nullptr, nullptr);
}

void CNewTrakoWindowBase::OnSelectNeighbour(bool backwards)
{
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    PlayListEntry* neighbour = NeighbourObject(project, backwards);
    // Without a neighbour the selection and the cursor stay as they are.
    if (!neighbour)
        return;
    DeselectObjectsInRange(project, 0, 0x7fffffff);
    neighbour->ple_Flags |= PLE_SELECTED;
    // An object in a group is never selected alone; its whole group comes along.
    if (neighbour->ple_Group)
        SelectObjectsOfGroup(project, neighbour->ple_Group);
    ViewServices& views = GetViewServices();
    views.ResetTrackObjectStates(project);
    SetCurrentObject(project, neighbour, true);
    SetPlayCursorPos(project, GetObjectStartPos(neighbour), 10, 0);
    // Redrawing comes last, when selection, current object and play cursor have all changed, so
    // the tracks are drawn once in their final state.
    views.RedrawDirtyTracks(project);
}

void CNewTrakoWindowBase::OnTakeMenu()
{
    // A preview still pending is settled first, so that the test below sees the state that
    // results.
    ResolvePendingPreview();
    CWnd* button = GetControl(ID_TRAKO_TAKE_MENU);
    if (!IsPreviewPlaying() || !GetMonitorServices().GetMonitorProject() || !button)
        return;
    DoPreviewAction(3, nullptr); // pause while the menu is open
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (UINT command : kTakeMenu)
        menu.AppendMenu(MF_STRING, command, CommandToken(command, 0).c_str());
    RECT at;
    button->GetWindowRect(&at);
    // The menu opens under the button with the host as its owner. The choice arrives there as a
    // command, and OnCmdMsg remembers it for the take button.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, at.left, at.bottom, GetHostWnd());
}

void CNewTrakoWindowBase::OnFileToArrangementMenu()
{
    CMainFrame* frame = GetMainFrame();
    CWnd* button = GetControl(ID_TRAKO_FILE2ARR);
    if (!frame || !button)
        return;
    RECT at;
    button->GetWindowRect(&at);
    frame->GetCommands().ShowPopupMenu(IDM_FILE_TO_ARRANGEMENT, at, false);
}

void CNewTrakoWindowBase::OnFullScreen()
{
    MonitorServices& monitor = GetMonitorServices();
    if (monitor.HasVideoMonitor())
        monitor.SetMonitorFullScreen(!monitor.IsVideoMonitorLayoutFlagSet());
}

void CNewTrakoWindowBase::OnExplorerPreview() { DoPreviewAction(0, nullptr); }

// ---- the panel's own window ----------------------------------------------------------

CTransportPanel::CTransportPanel(std::string skinFile, std::string section)
    : m_skinFile(std::move(skinFile)), m_section(std::move(section))
{
}

CTransportPanel::~CTransportPanel() = default;

BOOL CTransportPanel::Create(CWnd* parent, const RECT& rect, UINT id)
{
    // The class has no background brush: WM_PAINT draws the background itself, and WS_CLIPCHILDREN
    // keeps that drawing off the controls.
    const char* cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!CWnd::Create(cls, "Transport", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id))
        return FALSE;
    m_tips = std::make_unique<CZQ_DialogToolTips>();
    // Tool tips are optional; if they cannot be created, the panel works without them.
    if (!m_tips->Create(this))
        m_tips.reset();
    return CreateControls() ? TRUE : FALSE;
}

BOOL CTransportPanel::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    int result = 0;
    // The panel's own routing comes first, and its answer is final even when the target handled
    // nothing; only messages it does not take reach CWnd.
    if (CNewTrakoWindowBase::OnCmdMsg(id, code, extra, handlerInfo, &result))
        return result;
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CTransportPanel::GetSkinFileAndSection(std::string* file, std::string* section)
{
    *file = m_skinFile;
    *section = m_section;
}

LRESULT CTransportPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // Must be constructed even if nothing gets drawn, since it validates the window; without
        // it WM_PAINT would come again without end.
        CPaintDC dc(this);
        PaintBackground(dc.GetSafeHdc());
        return 0;
    }
    // Claiming the background as erased avoids a flash before WM_PAINT draws it.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Relayout(); break;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // The high word tells press and release of a held button apart from a plain click, which
        // has 0, as a menu choice does. Other codes are swallowed.
        const WORD code = HIWORD(wParam);
        if (code == ZJB_CODE_PRESS)
            OnControlPressed(id);
        else if (code == ZJB_CODE_RELEASE)
            OnControlReleased(id);
        else if (code == 0)
            OnControlCommand(id);
        return 0;
    }
    case ZJF_MSG_DRAG_START: return OnScrollPressed(static_cast<UINT>(wParam));
    case ZJF_MSG_HORIZONTAL_VALUE: return OnScrollMoved(static_cast<UINT>(wParam), static_cast<int>(lParam));
    case ZJF_MSG_DRAG_END: return OnScrollReleased(static_cast<UINT>(wParam));
    // MFC sends this when the program is idle, and it drives the whole refresh of the panel.
    case WM_IDLEUPDATECMDUI: UpdateControls(); return 0;
    case WM_NOTIFY:
        // Notifications that are not answered tool tip requests go on to the default handling.
        if (AnswerToolTip(reinterpret_cast<NMTTDISPINFO*>(lParam)))
            return 1;
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
