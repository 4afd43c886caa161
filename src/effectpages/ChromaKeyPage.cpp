/*
 * Lets the user choose how an object is mixed and stores the choice as a mode flag plus values in
 * the object's ple_EffectDefaults. The table kModes drives it: GetModeIndex turns the object's
 * flag into a row, and that row selects the radio button, the labels and the pair of values behind
 * the two sliders. Slider moves write to the object at once and redraw, while the commit follows
 * on the release of the mouse. For the colour mode, SetPicking turns on rectangle drawing, and
 * OnKeyRectangle then scans the frame under the drawn rectangle and ends the drawing.
 */
#include "effectpages/ChromaKeyPage.h"

#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "effectpages/ObjectMixMode.h"
#include "model/EffectTable.h"
#include "model/Queries.h"
#include "platform/user/Input.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"
#include "effectpages/RedrawAtCursor.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kChromaKeyLayoutFile = "CEasyFx_ChromaKeySubPage.ini";
constexpr UINT IDS_THRESHOLD = 1918, IDS_FADE_SECTION = 1917, IDS_VIDEO_THRESHOLD = 1919, IDS_VIDEO_THRESHOLD_2 = 1920,
               IDS_TRANSPARENCY = 2760;
constexpr UINT IDS_COLOUR_RANGE_HINT = 8992;
// The part of a key rectangle's border that is not scanned: the frame the
// monitor draws around it.
constexpr int SCAN_MARGIN = 5;

// One row ties a radio button to its mode flag, its slider pair and the two captions; a label id
// of 0 leaves the caption empty.
struct MixModeEntry {
    int radioId;
    uint32_t flag;
    int pairSlot; // index of the mode's pair in ple_EffectDefaults; -1 without sliders
    UINT label1, label2;
};

// The page's modes in the order of kObjectMixModes. The pairs follow the
// six key values of the colour range: blue, black, white, green, alpha, water.
constexpr MixModeEntry kModes[] = {
    {IDC_EASYFX_CHROMA_MIX, 0x4000000, -1, 0, 0},
    {IDC_EASYFX_CHROMA_STAMP, 0x400, -1, 0, 0},
    {IDC_EASYFX_CHROMA_COLOUR, 0x1000, -1, 0, 0},
    {IDC_EASYFX_CHROMA_BLACK, 0x2000, 8, IDS_THRESHOLD, IDS_FADE_SECTION},
    {IDC_EASYFX_CHROMA_BLUE, 0x800, 6, IDS_THRESHOLD, IDS_FADE_SECTION},
    {IDC_EASYFX_CHROMA_ALPHA, 0x40000000, 14, IDS_VIDEO_THRESHOLD, IDS_VIDEO_THRESHOLD_2},
    {IDC_EASYFX_CHROMA_WHITE, 0x4000, 10, IDS_THRESHOLD, IDS_FADE_SECTION},
    {IDC_EASYFX_CHROMA_GREEN, 0x20000000, 12, IDS_THRESHOLD, IDS_FADE_SECTION},
    {IDC_EASYFX_CHROMA_WATER, 0x2000000, 16, IDS_THRESHOLD, IDS_TRANSPARENCY},
};
// These are row numbers of kModes, so they must follow any reordering of the table. Every row from
// FIRST_SLIDER_MODE on needs a pairSlot, since UpdateControls shows the sliders by row number
// alone.
constexpr int MODE_COLOUR = 2, MODE_WATER = 8, FIRST_SLIDER_MODE = 3;
// A flag, the one of the second row, and not a row number like the constants above.
constexpr uint32_t MODE_STAMP = 0x400;

} // namespace

void ScanColourRange(IZQVideoFrame* frame, RECT rect, bool reset, int32_t range[6])
{
    // An empty range is minimum 255 and maximum 0, so the first pixel sets both ends: a red of 120
    // gives 120 and 120. This runs before the frame is checked, so a missing frame, or one below
    // 24 bits per pixel, leaves the range empty after a reset and unchanged without one.
    if (reset)
        for (int channel = 0; channel < 3; ++channel) {
            range[2 * channel] = 255;
            range[2 * channel + 1] = 0;
        }
    const BITMAPINFOHEADER* format = frame ? frame->GetFormat() : nullptr;
    const BYTE* bits = frame ? frame->GetBits() : nullptr;
    if (!format || !bits || format->biBitCount < 24)
        return;
    const int width = format->biWidth, height = std::abs(format->biHeight);
    const int bytesPerPixel = format->biBitCount / 8;
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15 bytes and
    // occupy 16.
    const int stride = (width * bytesPerPixel + 3) & ~3;
    // Clamping to the frame keeps the reads inside its pixels. A rectangle of 10 pixels or less in
    // one direction has nothing left after the margins, and the loops do not run.
    const int left = std::max<int>(rect.left + SCAN_MARGIN, 0), right = std::min<int>(rect.right - SCAN_MARGIN, width);
    const int top = std::max<int>(rect.top + SCAN_MARGIN, 0), bottom = std::min<int>(rect.bottom - SCAN_MARGIN, height);
    for (int y = top; y < bottom; ++y) {
        // A positive biHeight means the rows are stored bottom-up, so in a frame 100 high the top
        // line y = 0 is stored row 99.
        const int row = format->biHeight > 0 ? height - 1 - y : y;
        for (int x = left; x < right; ++x) {
            const BYTE* pixel = bits + size_t(stride) * row + size_t(bytesPerPixel) * x;
            // Pixels are stored as blue, green, red, while the range is ordered red, green, blue.
            const int rgb[3] = {pixel[2], pixel[1], pixel[0]};
            for (int channel = 0; channel < 3; ++channel) {
                range[2 * channel] = std::min(range[2 * channel], rgb[channel]);
                range[2 * channel + 1] = std::max(range[2 * channel + 1], rgb[channel]);
            }
        }
    }
}

CEasyFxChromakeyPage::CEasyFxChromakeyPage() : CEasyFx_Base_VideoFx(IDD_EASYFX_CHROMAKEY) {}

CEasyFxChromakeyPage::~CEasyFxChromakeyPage() = default;

void CEasyFxChromakeyPage::CreateSliderRows()
{
    AddSliderRow(RFX_VIDEO_LEVEL, IDC_EASYFX_CHROMAKEY_VIDEOLEVELLABEL, IDC_EASYFX_CHROMAKEY_VIDEOLEVELFADER,
                 IDC_EASYFX_CHROMAKEY_VIDEOLEVELEDIT, IDC_EASYFX_CHROMAKEY_VIDEOLEVELFRAME,
                 "IDC_EASYFX_CHROMAKEY_VIDEOLEVELEDIT", "IDC_EASYFX_CHROMAKEY_VIDEOLEVELFADER");
}

bool CEasyFxChromakeyPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    RegisterControlName("IDC_EASYFX_CHROMA_SLIDER1", IDC_EASYFX_CHROMA_SLIDER1, &m_slider1, nullptr);
    RegisterControlName("IDC_EASYFX_CHROMA_SLIDER2", IDC_EASYFX_CHROMA_SLIDER2, &m_slider2, nullptr);
    return LoadPageLayout(kChromaKeyLayoutFile);
}

void CEasyFxChromakeyPage::GetToolTipText(CString& text, int controlId)
{
    ControlIdToolTip(text, controlId == IDC_EASYFX_CHROMA_RESET ? int(IDS_RESET_TIP) : controlId);
}

// The rows are tested in table order, so if several mode bits were set the earlier row would win.
// With no bit set the result is row 0, which makes the index usable in kModes without a check.
int CEasyFxChromakeyPage::GetModeIndex() const
{
    const uint32_t mode = GetObjectMixMode(m_object);
    for (int index = 0; index < static_cast<int>(std::size(kModes)); ++index)
        if (mode & kModes[index].flag)
            return index;
    return 0;
}

void CEasyFxChromakeyPage::UpdateSliderLabels()
{
    const MixModeEntry& mode = kModes[GetModeIndex()];
    SetDlgItemText(IDC_EASYFX_CHROMA_LABEL1, mode.label1 ? LoadStringChecked(mode.label1).c_str() : "");
    SetDlgItemText(IDC_EASYFX_CHROMA_LABEL2, mode.label2 ? LoadStringChecked(mode.label2).c_str() : "");
}

void CEasyFxChromakeyPage::UpdateSliderValues()
{
    const int index = GetModeIndex();
    long first = 0, second = 0;
    if (m_object && kModes[index].pairSlot >= 0) {
        first = m_object->ple_EffectDefaults[kModes[index].pairSlot];
        second = m_object->ple_EffectDefaults[kModes[index].pairSlot + 1];
        // The water pair is shown on another scale, the inverse of the one in OnSliderMoved:
        // stored 250 and 25 both appear as 100. The way back is not exact, as 251 also shows as
        // 100 and would return as 250.
        if (index == MODE_WATER) {
            first = static_cast<long>(first * 0.4);
            second = second * 4;
        }
    }
    // Without notification: a scroll report would store the shown (scaled,
    // truncated) values back and wear the water pair down.
    if (m_slider1.m_hWnd)
        m_slider1.SetPosInternal(first, FALSE, FALSE);
    if (m_slider2.m_hWnd)
        m_slider2.SetPosInternal(second, FALSE, FALSE);
}

void CEasyFxChromakeyPage::UpdateControls()
{
    if (m_hWnd) {
        // Without a project, or with an object that has no video, picture or title flag, the mode
        // controls are hidden and the sliders go with them, because `sliders` then stays false.
        const bool enabled = m_project && (ObjectMediaFlags(m_object) & MF_VIDEO_PICTURE_TITLE_MASK);
        if (CWnd* reset = GetDlgItem(IDC_EASYFX_CHROMA_RESET))
            reset->EnableWindow(enabled);
        for (const MixModeEntry& mode : kModes)
            ShowControls({mode.radioId}, enabled);
        ShowControls({IDC_EASYFX_CHROMA_LABEL1, IDC_EASYFX_CHROMA_LABEL2, IDC_EASYFX_CHROMA_MODELABEL,
                      IDC_EASYFX_CHROMA_COLOURSLABEL, IDC_EASYFX_CHROMA_HINTAREA},
                     enabled);
        bool sliders = false;
        if (enabled) {
            const int index = GetModeIndex();
            for (int each = 0; each < static_cast<int>(std::size(kModes)); ++each)
                CheckDlgButton(kModes[each].radioId, each == index ? BST_CHECKED : BST_UNCHECKED);
            UpdateSliderLabels();
            UpdateSliderValues();
            sliders = index >= FIRST_SLIDER_MODE;
            // The captions were just shown with the rest of the group; modes without a slider pair
            // hide them again here, so this has to come after the group call.
            ShowControls({IDC_EASYFX_CHROMA_LABEL1, IDC_EASYFX_CHROMA_LABEL2}, sliders);
            if (sliders)
                RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        }
        ShowControls({IDC_EASYFX_CHROMA_SLIDER1, IDC_EASYFX_CHROMA_SLIDER2}, sliders);
    }
    CEasyFx_Base_VideoFx::UpdateControls();
}

// The mode is read from the page's own object and written to the target. An object without any
// mode bit passes on the flag of row 0. The slider pairs and the colour range are not copied here.
void CEasyFxChromakeyPage::OnCopiedToObject(PlayListEntry* target)
{
    SetObjectMixMode(target, kModes[GetModeIndex()].flag);
}

void CEasyFxChromakeyPage::RedrawFrame()
{
    if (m_project)
        RedrawVideoAtCursor(m_project);
}

// Both values are stored whichever slider moved, and modes without a pair store nothing. No commit
// happens here, so a drag does not produce one for each step; PreTranslateMessage commits when the
// button is released.
void CEasyFxChromakeyPage::OnSliderMoved()
{
    const int index = GetModeIndex();
    if (m_object && kModes[index].pairSlot >= 0) {
        long first = m_slider1.GetPos(), second = m_slider2.GetPos();
        if (index == MODE_WATER) {
            first = static_cast<long>(first * 2.5);
            second = static_cast<long>(second * 0.25);
        }
        m_object->ple_EffectDefaults[kModes[index].pairSlot] = static_cast<int32_t>(first);
        m_object->ple_EffectDefaults[kModes[index].pairSlot + 1] = static_cast<int32_t>(second);
        m_object->ple_Flags |= PLE_REDRAW;
    }
}

bool CEasyFxChromakeyPage::AskColourRangeHint()
{
    return ConfirmMonitorToolHint(LoadStringOrEmpty(IDS_COLOUR_RANGE_HINT) + "\n", "MixModeTransparent");
}

void CEasyFxChromakeyPage::SetPicking(bool on)
{
    m_picking = on;
    m_monitor.SetRectangles(on);
}

// Picking ends whenever the page is shown or hidden, so the user has to start it again after a
// change of page. The monitor reports rectangles to this page only between Attach and Detach.
void CEasyFxChromakeyPage::SetActive(bool active)
{
    CEasyFx_Base_VideoFx::SetActive(active);
    m_picking = false;
    if (active)
        m_monitor.Attach(this);
    else
        m_monitor.Detach();
}

void CEasyFxChromakeyPage::OnMixModeClicked()
{
    if (!m_object || !m_project)
        return;
    for (const MixModeEntry& mode : kModes)
        if (IsDlgButtonChecked(mode.radioId) == BST_CHECKED)
            SetObjectMixMode(m_object, mode.flag);
    // The hint is asked only in the colour mode, because && stops at the first false operand. Any
    // other mode, or a declined hint, turns picking off, but the mode set above stays.
    SetPicking(IsDlgButtonChecked(kModes[MODE_COLOUR].radioId) == BST_CHECKED && AskColourRangeHint());
    CommitChange(true);
}

void CEasyFxChromakeyPage::OnPickKeyColour()
{
    // The mode is not checked here; OnKeyRectangle scans only while the colour radio button is
    // checked.
    if (AskColourRangeHint())
        SetPicking(true);
}

void CEasyFxChromakeyPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    ResetSliderRows();
    // The reset goes to the stamp mode, not to row 0, which GetModeIndex reports for an object
    // with no mode.
    SetObjectMixMode(m_object, MODE_STAMP);
    CommitChange(true);
}

VideoFramePtr CEasyFxChromakeyPage::GetPreviewFrame(IZQVideoAllocator* allocator)
{
    // The device serves only to find the output format and is released before the frame is
    // rendered.
    VideoOutputDevice* device = CreateVideoOutputDevicePtr(m_project);
    const VideoFrameInfo request = OutputFrameInfo(m_project, device);
    ReleaseVideoOutputDevice(device);
    return VideoFramePtr(GetArrangementVideoFrame(m_project, GetPlayCursorPos(m_project), &request, 0, allocator));
}

void CEasyFxChromakeyPage::OnKeyRectangle(RECT bounds)
{
    if (!m_object || !m_project)
        return;
    // A missing rectangle or another mode skips the scan, yet picking still ends and the change is
    // committed below.
    if (bounds.right != -1 && IsDlgButtonChecked(kModes[MODE_COLOUR].radioId) == BST_CHECKED) {
        // The frame is fitted to the device's rectangle so that the drawn bounds, in client
        // coordinates, address the matching pixels. The device must live until FitVideo has read
        // its rectangle, and is released whether or not a frame came back.
        VideoOutputDevice* device = CreateVideoOutputDevicePtr(m_project);
        if (device) {
            // The allocator's one reference is this page's, released here
            // once; the frames hold their own.
            const std::unique_ptr<IZQVideoAllocator, ComRelease> allocator(GetDefaultVideoAllocator());
            const VideoFramePtr frame = GetPreviewFrame(allocator.get());
            const VideoFramePtr fitted(frame ? FitVideo(device->rect, frame.get(), true, allocator.get()) : nullptr);
            ReleaseVideoOutputDevice(device);
            if (fitted) {
                // Ctrl held widens the range already stored.
                const bool reset = (GetKeyState(VK_CONTROL) & 0x8000) == 0;
                // The scan fills the first six slots of ple_EffectDefaults; the slider pairs start
                // at slot 6 and stay untouched.
                ScanColourRange(fitted.get(), bounds, reset, m_object->ple_EffectDefaults);
                m_object->ple_Flags |= PLE_REDRAW;
            }
        }
        RedrawFrame();
    }
    SetPicking(false);
    CommitChange(true);
}

BOOL CEasyFxChromakeyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        if (id == IDC_EASYFX_CHROMA_RESET) {
            OnReset();
            return TRUE;
        }
        if (id == IDC_EASYFX_CHROMA_PICK) {
            OnPickKeyColour();
            return TRUE;
        }
        for (const MixModeEntry& mode : kModes)
            if (static_cast<int>(id) == mode.radioId) {
                OnMixModeClicked();
                return TRUE;
            }
    }
    return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
}

LRESULT CEasyFxChromakeyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a scroll message from a control, lParam is its window handle. The test for null matters
    // also because a slider not yet created has a null handle, which would otherwise match. The
    // faders of the slider rows go on to the base class.
    if (message == WM_HSCROLL && lParam) {
        const HWND bar = reinterpret_cast<HWND>(lParam);
        if (bar == m_slider1.m_hWnd || bar == m_slider2.m_hWnd) {
            OnSliderMoved();
            RedrawFrame();
            return 0;
        }
    }
    return CEasyFx_Base_VideoFx::WindowProc(message, wParam, lParam);
}

BOOL CEasyFxChromakeyPage::PreTranslateMessage(MSG* msg)
{
    // The release of slider 1 or 2 commits the drag, like the rows' faders.
    if (msg->message == WM_LBUTTONUP && (msg->hwnd == m_slider1.m_hWnd || msg->hwnd == m_slider2.m_hWnd) && m_object &&
        m_project)
        CommitChange(true);
    // The message is passed on after the commit, so the slider still receives the release that
    // ends its drag.
    return CEasyFx_Base_VideoFx::PreTranslateMessage(msg);
}
