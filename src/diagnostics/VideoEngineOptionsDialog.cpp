/*
 * Shows the video engine's flag word as check boxes and radio buttons and turns clicks on them
 * back into a new word. The word itself stays behind GetVideoEngineFlags and SetVideoEngineFlags;
 * the dialog reads it afresh each time and keeps no copy. ShowFlags carries the word to the
 * controls and OnFlagClicked carries the controls to the word, and both end in UpdateEnabling,
 * which greys what the current flags make pointless. When the window is destroyed the word is
 * written to the program ini.
 */
#include "diagnostics/VideoEngineOptionsDialog.h"

#include "core/SpecialFolders.h"
#include "diagnostics/PerformanceDialog.h"
#include "video/VideoEngineFlags.h"
#include "ResourceIds.h"

#include <string>

namespace {

struct FlagBox {
    int id;
    uint32_t bit;
};
constexpr FlagBox kFlagBoxes[] = {{IDC_VE_SUPERSAMPLE, VIDENG_FLAG_SUPERSAMPLE},
                                  {IDC_VE_HQ_SUBPIXEL_DYN_SIZE_POS, VIDENG_FLAG_HQ_SUBPIXEL_DYN_SIZE_POS},
                                  {IDC_VE_HQ_SUBPIXEL_MOVE, VIDENG_FLAG_HQ_SUBPIXEL_MOVE},
                                  {IDC_VE_SUBPIXEL_DYN_SIZE_POS, VIDENG_FLAG_SUBPIXEL_DYN_SIZE_POS}};
constexpr int kRadios[] = {IDC_VE_CPP, IDC_VE_SSE2, IDC_VE_DP4_V1, IDC_VE_DP4_V2, IDC_VE_DP4_V3};

// Counts in steps of the C++ value: the first button gives one step, the one after it two. This
// needs consecutive control ids in the order of the implementations, as does VideoEngineRadioFor,
// which does the reverse.
int RadioValue(int id) { return int(VIDENG_DYN_SIZE_POS_CPP) * (1 + (id - IDC_VE_CPP)); }

} // namespace

uint32_t BuildVideoEngineFlags(bool supersample, bool subpixel, bool hqDynSizePos, bool hqMove, int radioValue)
{
    // A radio value of 0 or less becomes the C++ value, so the implementation part of the word is
    // not left empty.
    return (supersample ? VIDENG_FLAG_SUPERSAMPLE : 0) | (subpixel ? VIDENG_FLAG_SUBPIXEL_DYN_SIZE_POS : 0) |
           (hqDynSizePos ? VIDENG_FLAG_HQ_SUBPIXEL_DYN_SIZE_POS : 0) | (hqMove ? VIDENG_FLAG_HQ_SUBPIXEL_MOVE : 0) |
           uint32_t(radioValue > 0 ? radioValue : int(VIDENG_DYN_SIZE_POS_CPP));
}

int VideoEngineRadioFor(uint32_t flags)
{
    const uint32_t value = flags & VIDENG_DYN_SIZE_POS_MASK;
    // A field of three C++ steps gives IDC_VE_CPP + 2. An empty field lies below the range and
    // falls back to the C++ button.
    return value >= VIDENG_DYN_SIZE_POS_CPP && value <= VIDENG_DYN_SIZE_POS_DP4_V3
               ? IDC_VE_CPP + int(value / VIDENG_DYN_SIZE_POS_CPP) - 1
               : IDC_VE_CPP;
}

BEGIN_MESSAGE_MAP(CVideoEngineOptionsDialog, CZQ_DebugDialog)
    // "Default" lies inside the range of the check boxes: its entry comes first.
    ON_BN_CLICKED(IDC_VE_DEFAULT, OnDefault)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_VE_SUPERSAMPLE, IDC_VE_SUBPIXEL_DYN_SIZE_POS, OnFlagClicked)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_VE_CPP, IDC_VE_DP4_V3, OnFlagClicked)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CVideoEngineOptionsDialog::CVideoEngineOptionsDialog(CPerformanceDialog* monitor)
    : CZQ_DebugDialog(IDD_VIDEO_ENGINE_OPTIONS, monitor, 0, "CVideoEngineOptionsDialog.ini"), m_monitor(monitor)
{
}

BOOL CVideoEngineOptionsDialog::OnInitDialog()
{
    CZQ_DebugDialog::OnInitDialog();
    ShowFlags();
    return TRUE;
}

void CVideoEngineOptionsDialog::ShowFlags()
{
    const uint32_t flags = GetVideoEngineFlags();
    // Raised around all the checks, so that a half-updated set of controls cannot be read back
    // into the word.
    m_showing = true;
    for (const FlagBox& box : kFlagBoxes)
        CheckDlgButton(box.id, (flags & box.bit) ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(IDC_VE_CPP, IDC_VE_DP4_V3, VideoEngineRadioFor(flags));
    m_showing = false;
    UpdateEnabling();
}

void CVideoEngineOptionsDialog::UpdateEnabling()
{
    uint32_t flags = GetVideoEngineFlags();
    const bool subpixel = (flags & VIDENG_FLAG_SUBPIXEL_DYN_SIZE_POS) != 0;
    // The implementation buttons need both flags. Clearing the subpixel box only greys the boxes
    // below it; their checks remain, and OnFlagClicked still reads them.
    const bool cpp = subpixel && (flags & VIDENG_FLAG_HQ_SUBPIXEL_DYN_SIZE_POS);
    const auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(IDC_VE_HQ_SUBPIXEL_DYN_SIZE_POS, subpixel);
    enable(IDC_VE_HQ_SUBPIXEL_MOVE, subpixel);
    enable(IDC_VE_CPP, cpp);
    const bool sse2 = ProcessorHasSse2();
    // A word that asks for another implementation on a processor without SSE2 is changed here,
    // even when the dialog is merely being shown. Word and button change together, because the
    // next click rebuilds the word from the buttons.
    if (!sse2 && (flags & VIDENG_DYN_SIZE_POS_MASK) != VIDENG_DYN_SIZE_POS_CPP) {
        flags = (flags & ~VIDENG_DYN_SIZE_POS_MASK) | VIDENG_DYN_SIZE_POS_CPP;
        SetVideoEngineFlags(flags);
        CheckRadioButton(IDC_VE_CPP, IDC_VE_DP4_V3, IDC_VE_CPP);
    }
    for (int id : kRadios)
        if (id != IDC_VE_CPP)
            enable(id, sse2 && cpp);
}

void CVideoEngineOptionsDialog::OnFlagClicked(UINT)
{
    // Showing the word checks the controls; only the user's clicks rebuild it.
    if (m_showing)
        return;
    const auto checked = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
    int radio = 0;
    for (int id : kRadios)
        if (checked(id))
            radio = RadioValue(id);
    SetVideoEngineFlags(BuildVideoEngineFlags(checked(IDC_VE_SUPERSAMPLE), checked(IDC_VE_SUBPIXEL_DYN_SIZE_POS),
                                              checked(IDC_VE_HQ_SUBPIXEL_DYN_SIZE_POS),
                                              checked(IDC_VE_HQ_SUBPIXEL_MOVE), radio));
    UpdateEnabling();
}

void CVideoEngineOptionsDialog::OnDefault()
{
    SetVideoEngineFlags(VIDENG_DEFAULT_FLAGS);
    ShowFlags();
}

void CVideoEngineOptionsDialog::OnDestroy()
{
    // The monitor is told while this object still exists; PostNcDestroy deletes it once the window
    // is gone.
    if (m_monitor)
        m_monitor->ForgetOptionsDialog();
    // The word is stored as decimal text: 0x11 is written as "17".
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->WriteIniText("Video Settings", "VEFlags", std::to_string(GetVideoEngineFlags()).c_str());
    CZQ_DebugDialog::OnDestroy();
}

// The dialog owns itself, so it has to be created with new, and no pointer to it may be used after
// its window is destroyed.
void CVideoEngineOptionsDialog::PostNcDestroy() { delete this; }
