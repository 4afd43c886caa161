/*
 * Runs a page of four picture corrections, each shown as a number from 0 to 100 and stored as an
 * effect value from -32768 to 32767. GetOptimizeRowValue and SetOptimizeRowValue convert between
 * the two for the faders, the edits, the reset, the automatic correction and the copy to other
 * objects. The handlers write quietly and then call CommitChange once, so that one action makes
 * one undo step; UpdateControls then rebuilds the display from the object. During a fader drag
 * m_dragging carries the pending commit from OnFaderMoved to the mouse release in
 * PreTranslateMessage. The toggles at the end need no page and work on the arrangement's current
 * object.
 */
#include "effectpages/OptimizePage.h"

#include "core/ResourceString.h"
#include "core/Rounding.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "editing/EffectFileLoading.h"
#include "effectpages/DecorationCatalogue.h"
#include "effectpages/VideoFramePtr.h"
#include "gui/controls/Fader.h"
#include "listeners/PictureServices.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"
#include "pictures/ColorCorrection.h"
#include "pictures/DIB.h"
#include "platform/dshow/MediaTypes.h"
#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/VideoEffects.h"
#include "shell/CommandStateRules.h"
#include "video/ObjectCachedFrames.h"
#include "video/ReaderFrames.h"
#include "video/SingleObjectFrames.h"
#include "video/SourceFrames.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"
#include "views/DrawingDriver.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"
#include "effectpages/RedrawAtCursor.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// A row's position here is also its index in m_faders and m_edits. The sharpness row names
// RFX_SHARPEN but stands for RFX_BLUR as well, which the code handles wherever it tests for
// RFX_SHARPEN.
const std::array<OptimizeRow, 4> kOptimizeRows = {{
    {FX_BRIGHT_GAMMA, IDC_EASYFXOPT_GAMMA_COMBO, IDC_EASYFXOPT_GAMMA_SLIDER, IDC_EASYFXOPT_GAMMA_EDIT,
     "IDC_EASYFXOPT_GAMMA_COMBO", "IDC_EASYFXOPT_GAMMA_SLIDER", "IDC_EASYFXOPT_GAMMA_EDIT"},
    {RFX_CONTRAST, IDC_EASYFXOPT_CONTRAST_COMBO, IDC_EASYFXOPT_CONTRAST_SLIDER, IDC_EASYFXOPT_CONTRAST_EDIT,
     "IDC_EASYFXOPT_CONTRAST_COMBO", "IDC_EASYFXOPT_CONTRAST_SLIDER", "IDC_EASYFXOPT_CONTRAST_EDIT"},
    {RFX_SHARPEN, IDC_EASYFXOPT_SHARPNESS_COMBO, IDC_EASYFXOPT_SHARPNESS_SLIDER, IDC_EASYFXOPT_SHARPNESS_EDIT,
     "IDC_EASYFXOPT_SHARPNESS_COMBO", "IDC_EASYFXOPT_SHARPNESS_SLIDER", "IDC_EASYFXOPT_SHARPNESS_EDIT"},
    {RFX_SATURATION, IDC_EASYFXOPT_SATURATION_COMBO, IDC_EASYFXOPT_SATURATION_SLIDER, IDC_EASYFXOPT_SATURATION_EDIT,
     "IDC_EASYFXOPT_SATURATION_COMBO", "IDC_EASYFXOPT_SATURATION_SLIDER", "IDC_EASYFXOPT_SATURATION_EDIT"},
}};

namespace {

constexpr const char* kOptimizeLayoutFile = "CEasyFx_OptSubPage.ini";
constexpr const char* kAutoColorPreset = "Default/Talewright/autofarbe.ifx";
constexpr const char* kAutoExposurePreset = "Default/Talewright/autobelichtung.ifx";
constexpr UINT IDS_APPLY_TO_OTHERS = 4492;
constexpr UINT IDS_YES = 1638;
constexpr UINT IDS_NO = 1940;
// The frame request of the automatic correction's fallback render.
constexpr uint32_t AUTO_RENDER_REQUEST = 41;
// The top bit of the second flag word survives the render without effects.
constexpr uint32_t FLAGS2_KEPT_BIT = 0x80000000u;
// Cached frames dropped after a change of the display flags.
constexpr int FRAME_CACHE_DISPLAY_CHANGED = 2;
constexpr uint32_t MIX_DEINTERLACE = 0x10;

constexpr uint32_t USABLE_KINDS = MF_VIDEO | MF_PICTURE;
constexpr uint32_t APPLY_KINDS = MF_VIDEO | MF_PICTURE | MF_TITLE;

// Maps -32768 to 0 and 32767 to span; a value of 0 with span 100 gives 50.0008, rounded to 50. The
// sum is made in double, so it cannot overflow.
int32_t ToRowScale(int32_t value, double span) { return RoundToLong((value + 32768.0) * span / 65535.0, 0.5); }

// Switches the effect on or off; true when its state changed.
bool SetEffectState(PlayListEntry* object, int32_t id, bool on)
{
    // Nothing is called when the state is already right, and the false result lets SetRowValue
    // skip a needless commit.
    if (SFXIsActive(object, id) == on)
        return false;
    if (on)
        SFXSetActive(object, id);
    else
        SFXSetPassive(object, id);
    return true;
}

bool WriteEffectValue(PlayListEntry* object, int32_t id, int32_t value)
{
    // The old value is compared before the write, since afterwards the difference could no longer
    // be seen.
    const bool changed = object->ple_FXValues[id] != value;
    SFXSetValue(object, id, value, false);
    return changed;
}

bool IsPreset(const std::string& path)
{
    return !path.empty() && (path == AutoColorPresetPath() || path == AutoExposurePresetPath());
}

// The object's effect switches cleared for a render of its bare picture and
// put back on every path.
class BareEffectsScope {
public:
    // The object must outlive the scope, because the destructor writes the four saved members back
    // through the pointer.
    explicit BareEffectsScope(PlayListEntry* object)
        : m_object(object), m_flags(object->ple_FXFlags), m_flags2(object->ple_FXFlags2),
          m_active(object->ple_FXActive), m_suppressed(object->ple_FXSuppressed)
    {
        // Cropping is read before the flags are cleared, because it is the one active effect that
        // is switched on again for the bare render.
        const bool crop = m_active.IsSet(FX_CROP);
        object->ple_FXFlags = 0;
        object->ple_FXFlags2 &= FLAGS2_KEPT_BIT;
        object->ple_FXActive = CEffFlags{};
        object->ple_FXSuppressed = CEffFlags{};
        if (crop)
            object->ple_FXActive.Set(FX_CROP);
        // Frames cached with the effects on would otherwise serve the bare render; the destructor
        // drops the cache again so that no bare frame stays behind.
        GetPictureServices().InvalidateObjectFrameCache(object, FRAME_CACHE_DISPLAY_CHANGED);
    }
    ~BareEffectsScope()
    {
        m_object->ple_FXFlags = m_flags;
        m_object->ple_FXFlags2 = m_flags2;
        m_object->ple_FXActive = m_active;
        m_object->ple_FXSuppressed = m_suppressed;
        GetPictureServices().InvalidateObjectFrameCache(m_object, FRAME_CACHE_DISPLAY_CHANGED);
    }
    BareEffectsScope(const BareEffectsScope&) = delete;
    BareEffectsScope& operator=(const BareEffectsScope&) = delete;

private:
    PlayListEntry* m_object;
    uint32_t m_flags, m_flags2;
    CEffFlags m_active, m_suppressed;
};

std::unique_ptr<CDIB> DibOfFrame(IZQVideoFrame* frame)
{
    BITMAPINFOHEADER* header = frame ? frame->GetFormat() : nullptr;
    // A missing frame and any depth other than 24 bits both give null, which sends
    // TakeObjectPicture on to its fallback render.
    if (!header || header->biBitCount != 24)
        return nullptr;
    auto dib = std::make_unique<CDIB>();
    if (!dib->CreateFromPackedDib(header, frame->GetBits()))
        return nullptr;
    return dib;
}

} // namespace

int32_t GetOptimizeRowValue(const PlayListEntry* object, int32_t effectId)
{
    if (!object)
        return OPTIMIZE_NEUTRAL;
    if (effectId != RFX_SHARPEN)
        return ToRowScale(object->ple_FXValues[effectId], 100);
    // Two effects share this row and the larger value wins. Sharpen 0 with blur -32768 gives
    // OPTIMIZE_NEUTRAL + 25, the reverse gives OPTIMIZE_NEUTRAL - 25, and equal values give
    // neutral.
    const int32_t sharpen = object->ple_FXValues[RFX_SHARPEN], blur = object->ple_FXValues[RFX_BLUR];
    const int32_t a = sharpen > blur ? ToRowScale(sharpen, 50) : 0;
    const int32_t c = sharpen < blur ? ToRowScale(blur, 50) : 0;
    return a + OPTIMIZE_NEUTRAL - c;
}

bool SetOptimizeRowValue(PlayListEntry* object, int32_t effectId, int32_t value)
{
    if (!object)
        return false;
    const int32_t v = std::clamp(value, 0, 100);
    bool changed = false;
    if (effectId != RFX_SHARPEN) {
        // The inverse of ToRowScale: 75 is stored as 16383 and reads back as 75. One step is about
        // 655 stored units, so rounding does not shift a value on its way through the object.
        changed |= WriteEffectValue(object, effectId, RoundToLong(v * 655.35 - 32768, 0.5));
        // The neutral position switches the effect off and any other switches it on, whatever its
        // state was before.
        changed |= SetEffectState(object, effectId, v != OPTIMIZE_NEUTRAL);
        return changed;
    }
    // Each half of the row drives one effect and puts the other at its minimum. 60 stores sharpen
    // -19661 and blur -32768 and reads back as OPTIMIZE_NEUTRAL + 10; 40 stores the reverse; 50
    // leaves both at -32768.
    const int32_t sharpen = v < 51 ? -32768 : RoundToLong((v - 50) * 1310.7 - 32768, 0.5);
    const int32_t blur = v <= 49 ? RoundToLong((50 - v) * 1310.7 - 32768, 0.5) : -32768;
    changed |= WriteEffectValue(object, RFX_SHARPEN, sharpen);
    changed |= WriteEffectValue(object, RFX_BLUR, blur);
    // At most one of the two effects is on after this, and at 50 neither is.
    changed |= SetEffectState(object, RFX_SHARPEN, v >= 51);
    changed |= SetEffectState(object, RFX_BLUR, v <= 49);
    return changed;
}

std::vector<PlayListEntry*> OptimizeApplyTargets(ProjektInfo* project, PlayListEntry* object)
{
    std::vector<PlayListEntry*> targets;
    if (!project || !object)
        return targets;
    // The object itself is never a target. Titles are accepted here, although IsUsable refuses
    // them as the page's own object.
    auto candidate = [object](PlayListEntry* o) { return o != object && (ObjectMediaFlags(o) & APPLY_KINDS); };
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (candidate(o) && (o->ple_Flags & PLE_SELECTED))
                targets.push_back(o);
    // Other selected objects that all belong to one group do not count as a choice of targets.
    // Groups 7, 7 and 7 lead to the object's whole track, while 7, 7 and 0 keep the selection; a
    // single grouped object also leads to the track.
    const int32_t group = targets.empty() ? 0 : targets.front()->ple_ObjectGroupId;
    const bool oneGroup = group != 0 && std::all_of(targets.begin(), targets.end(), [group](PlayListEntry* o) {
                              return o->ple_ObjectGroupId == group;
                          });
    if (!targets.empty() && !oneGroup)
        return targets;
    targets.clear();
    // Reached with no usable selection; if the object is on no track of this project, the list
    // stays empty.
    if (SampleInfo* own = FindTrackOfObjectInProjekt(project, object))
        for (PlayListEntry* o : ObjectsOf(own))
            if (candidate(o))
                targets.push_back(o);
    return targets;
}

std::string AutoColorPresetPath() { return ResolveContentPath(kAutoColorPreset); }
std::string AutoExposurePresetPath() { return ResolveContentPath(kAutoExposurePreset); }

CEasyFx_OptimizeSubPage::CEasyFx_OptimizeSubPage() : CEasyFx_Base_VideoFx(IDD_EASYFX_OPTIMIZE) {}

CEasyFx_OptimizeSubPage::~CEasyFx_OptimizeSubPage() = default;

bool CEasyFx_OptimizeSubPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    // The controls are made and registered under their names and ids before LoadPageLayout runs,
    // and its result is the method's answer.
    for (size_t i = 0; i < kOptimizeRows.size(); ++i) {
        m_faders[i] = std::make_shared<CZQ_Fader>();
        RegisterControlName(kOptimizeRows[i].faderName, kOptimizeRows[i].faderId, m_faders[i].get(), nullptr);
        m_edits[i] = std::make_shared<CEasyFxEditIntValue>();
        RegisterControlName(kOptimizeRows[i].editName, kOptimizeRows[i].editId, m_edits[i].get(), nullptr);
    }
    return LoadPageLayout(kOptimizeLayoutFile);
}

BOOL CEasyFx_OptimizeSubPage::OnInitDialog()
{
    CEasyFx_Base_VideoFx::OnInitDialog();
    for (size_t i = 0; i < kOptimizeRows.size(); ++i)
        if (CZQ_Fader* fader = GetFader(i)) {
            fader->SetRange(0, 100, OPTIMIZE_NEUTRAL);
            fader->SetPos(OPTIMIZE_NEUTRAL, FALSE, FALSE);
        }
    UpdateControls();
    return TRUE;
}

CZQ_Fader* CEasyFx_OptimizeSubPage::GetFader(size_t row) const
{
    // A control without a window counts as missing, so callers need to test just the pointer
    // before they use it.
    return row < m_faders.size() && m_faders[row] && m_faders[row]->m_hWnd ? m_faders[row].get() : nullptr;
}

CEasyFxEditIntValue* CEasyFx_OptimizeSubPage::GetEdit(size_t row) const
{
    return row < m_edits.size() && m_edits[row] && m_edits[row]->m_hWnd ? m_edits[row].get() : nullptr;
}

void CEasyFx_OptimizeSubPage::GetToolTipText(CString& text, int controlId)
{
    ControlToolTip(text, controlId, IDC_EASYFXOPT_RESET);
}

bool CEasyFx_OptimizeSubPage::IsUsable() const
{
    // An object that carries the title kind is refused even if it is a video or picture too.
    const uint32_t kinds = ObjectMediaFlags(m_object);
    return m_project && m_object && (kinds & USABLE_KINDS) && !(kinds & MF_TITLE);
}

int32_t CEasyFx_OptimizeSubPage::GetRowValue(int32_t effectId, PlayListEntry* object) const
{
    // Without an explicit object the row is read from the page's own.
    return GetOptimizeRowValue(object ? object : m_object, effectId);
}

void CEasyFx_OptimizeSubPage::SetRowValue(int32_t effectId, int32_t value, bool quiet, PlayListEntry* object)
{
    // A commit follows only a real change. Callers that write several rows pass quiet and commit
    // once themselves.
    if (SetOptimizeRowValue(object ? object : m_object, effectId, value) && !quiet)
        CommitChange(true);
}

void CEasyFx_OptimizeSubPage::SetObject(ProjektInfo* project, PlayListEntry* object, int flag)
{
    CEasyFx_Base_VideoFx::SetObject(project, object, flag);
    // This also refreshes an active page whose window is not visible, and it greys out the
    // controls when the object has gone.
    if (m_active && m_hWnd)
        UpdateControls();
}

void CEasyFx_OptimizeSubPage::UpdateControls()
{
    if (m_hWnd) {
        const bool usable = IsUsable();
        bool changed = false;
        for (size_t i = 0; i < kOptimizeRows.size(); ++i) {
            const OptimizeRow& row = kOptimizeRows[i];
            // The sharpness button shows as pressed if either of its two effects is on.
            const bool on = SFXIsActive(m_object, row.effectId) ||
                            (row.effectId == RFX_SHARPEN && SFXIsActive(m_object, RFX_BLUR));
            const int32_t value = usable ? GetRowValue(row.effectId) : OPTIMIZE_NEUTRAL;
            // Reset depends on the values and not on the switches: an effect that is off but has a
            // value away from neutral can still be reset.
            changed |= value != OPTIMIZE_NEUTRAL;
            for (int32_t id : {row.buttonId, row.faderId, row.editId})
                if (CWnd* control = GetDlgItem(id))
                    control->EnableWindow(usable);
            CheckDlgButton(row.buttonId, on ? BST_CHECKED : BST_UNCHECKED);
            // On an unusable object the edit gets its no-value mark while the fader rests at
            // neutral.
            if (CEasyFxEditIntValue* edit = GetEdit(i))
                edit->SetValue(usable ? value : CEasyFxEditIntValue::kNoValue, false);
            if (CZQ_Fader* fader = GetFader(i))
                fader->SetPos(value, FALSE, FALSE);
        }
        if (CWnd* apply = GetDlgItem(IDC_EASYFXOPT_APPLYFORALL))
            apply->EnableWindow(usable && !OptimizeApplyTargets(m_project, m_object).empty());
        if (CWnd* autoButton = GetDlgItem(IDC_EASYFXOPT_AUTO))
            autoButton->EnableWindow(usable);
        const bool hasObject = m_project && m_object;
        const std::string applied = hasObject ? GetAppliedImageEffectFile(m_object).fileName : std::string();
        // One file name is compared with both presets, so at most one of the two boxes is checked.
        const bool autoColor = !applied.empty() && applied == AutoColorPresetPath();
        const bool autoExposure = !autoColor && !applied.empty() && applied == AutoExposurePresetPath();
        for (auto [id, checked] :
             {std::pair{IDC_EASYFXOPT_AUTOCOLOR, autoColor}, std::pair{IDC_EASYFXOPT_AUTOEXPOSURE, autoExposure}}) {
            // These boxes need just an object, so they stay enabled for titles, where the rows are
            // disabled.
            if (CWnd* box = GetDlgItem(id))
                box->EnableWindow(hasObject);
            CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
        }
        if (CWnd* reset = GetDlgItem(IDC_EASYFXOPT_RESET))
            reset->EnableWindow(usable && (changed || autoColor || autoExposure));
    }
    CEasyFx_Base_VideoFx::UpdateControls();
}

void CEasyFx_OptimizeSubPage::OnRowButton(const OptimizeRow& row)
{
    if (!m_object || !m_project)
        return;
    if (row.effectId == RFX_SHARPEN) {
        if (SFXIsActive(m_object, RFX_SHARPEN) || SFXIsActive(m_object, RFX_BLUR)) {
            // The button changes the switches and leaves the values, so a later press brings back
            // the same correction.
            SFXSetPassive(m_object, RFX_SHARPEN);
            SFXSetPassive(m_object, RFX_BLUR);
        } else {
            int32_t* values = m_object->ple_FXValues;
            // Two zeros tie, which the row would read as neutral; the defaults are stored first so
            // that the comparison below has something to decide on.
            if (values[RFX_SHARPEN] == 0 && values[RFX_BLUR] == 0)
                for (int32_t id : {RFX_SHARPEN, RFX_BLUR})
                    values[id] = GetEffectDefaultValue(id, 0);
            // The larger value decides which effect comes on, and a tie goes to sharpen. This
            // matches the way GetOptimizeRowValue reads the pair.
            SFXSetActive(m_object, values[RFX_BLUR] > values[RFX_SHARPEN] ? RFX_BLUR : RFX_SHARPEN);
        }
    } else {
        SetEffectState(m_object, row.effectId, !SFXIsActive(m_object, row.effectId));
    }
    CommitChange(true);
}

void CEasyFx_OptimizeSubPage::OnApplyToAll()
{
    if (!m_object || !m_project)
        return;
    std::array<int32_t, 4> values{};
    for (size_t i = 0; i < kOptimizeRows.size(); ++i)
        values[i] = GetRowValue(kOptimizeRows[i].effectId);
    // The targets are worked out anew at the click, because the selection may differ from the one
    // UpdateControls saw when it enabled the button.
    const std::vector<PlayListEntry*> targets = OptimizeApplyTargets(m_project, m_object);
    if (targets.empty())
        return;
    char text[512];
    std::snprintf(text, sizeof text, LoadStringChecked(IDS_APPLY_TO_OTHERS).c_str(), static_cast<long>(targets.size()));
    // Any answer but 1 ends here, before a target has been touched.
    if (AskTwoButtons(text, IDS_YES, IDS_NO, MB_ICONEXCLAMATION) != 1)
        return;
    for (PlayListEntry* target : targets) {
        if (!FindVIPOfObject(target))
            continue;
        // Whether an effect is on in the target follows from the copied value, not from the switch
        // of the page's object.
        for (size_t i = 0; i < kOptimizeRows.size(); ++i)
            SetRowValue(kOptimizeRows[i].effectId, values[i], true, target);
        // CommitChange marks the page's own object alone, so each target needs its redraw flag
        // here.
        target->ple_Flags |= PLE_REDRAW;
    }
    // The copy is kept like every other change: marked, with its own undo step.
    CommitChange(true);
}

void CEasyFx_OptimizeSubPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    // Writing neutral also switches the row's effects off, including the blur half of the
    // sharpness row.
    for (const OptimizeRow& row : kOptimizeRows)
        SetRowValue(row.effectId, OPTIMIZE_NEUTRAL, true);
    // An applied effect file that is not one of the two presets stays in place.
    if (IsPreset(GetAppliedImageEffectFile(m_object).fileName))
        RemoveAppliedImageEffectFile(m_object);
    CommitChange(true);
}

std::unique_ptr<CDIB> CEasyFx_OptimizeSubPage::TakeObjectPicture()
{
    std::unique_ptr<CDIB> picture;
    ProjektInfo* source = m_object->ple_PI;
    const uint32_t kinds = ObjectMediaFlags(m_object);
    if ((kinds & MF_VIDEO) && source && source->pi_VideoReader) {
        // The cursor is brought into the object before its position is converted, so that the
        // local position falls within the object.
        KeepCursorInObject();
        const int32_t local = CalcLocalPosition(m_object, GetPlayCursorPos(m_project), LOCAL_HONOUR_LOOPING);
        LONGLONG time = static_cast<LONGLONG>(ProjektSamplesToMilliseconds(source, local));
        IZQVideoFrame* raw = nullptr;
        // On success VideoFramePtr releases the frame once the picture has been made; on failure a
        // frame that was still handed out is released by hand.
        if (SUCCEEDED(ProjektReader_GetFrameRGB24(source, &time, &raw, 0, __FILE__, __LINE__)))
            picture = DibOfFrame(VideoFramePtr(raw).get());
        else if (raw)
            raw->Release();
    } else if (kinds & MF_PICTURE) {
        picture = DibOfFrame(VideoFramePtr(GetObjectCachedFrame(m_object)).get());
    }
    // A source that gives no frame, or one that DibOfFrame refuses, leads on to rendering the
    // object.
    if (picture)
        return picture;
    VideoFrameInfo request;
    request.SetForProject(m_project);
    // DibOfFrame accepts nothing but 24 bits, so the render has to be asked for in that format.
    request.ForceRGB24();
    // The picture must be measured without the effects already set, or a second click would
    // correct the first correction. The scope ends after the returned picture has been made.
    const BareEffectsScope bare(m_object);
    return DibOfFrame(VideoFramePtr(GetVideoFrameForObjectWithAllocator(m_object, GetObjectStartPos(m_object), request,
                                                                        AUTO_RENDER_REQUEST, nullptr))
                          .get());
}

void CEasyFx_OptimizeSubPage::OnAuto()
{
    if (!m_object || !m_project)
        return;
    const std::unique_ptr<CDIB> picture = TakeObjectPicture();
    if (!picture)
        return;
    CColorCorrection& tables = GetColorCorrection();
    tables.Reset();
    const BITMAPINFOHEADER* header = picture->GetHeader();
    int32_t first = 0, second = 0;
    // The height of a bitmap stored top row first is negative, so its absolute value is passed.
    if (!tables.ComputeAutoBrightnessContrast(first, second, PackedDibPixels(header), header->biWidth,
                                              std::abs(header->biHeight)))
        return;
    // The results are in the stored effect range, while SetRowValue expects 0 to 100. A result of
    // 0 becomes 50.
    SetRowValue(FX_BRIGHT_GAMMA, ToRowScale(first, 100), true);
    SetRowValue(RFX_CONTRAST, ToRowScale(second, 100), true);
    // Brightness has no row on this page; it is set to neutral so that it does not add to the
    // computed correction.
    SetRowValue(RFX_BRIGHTNESS, OPTIMIZE_NEUTRAL, true);
    CommitChange(true);
}

bool CEasyFx_OptimizeSubPage::ApplyPresetFile(const std::string& path)
{
    if (!m_object)
        return false;
    // A preset applied earlier is taken off first, so that changing from one to the other does not
    // pile them up.
    if (IsPreset(GetAppliedImageEffectFile(m_object).fileName))
        RemoveAppliedImageEffectFile(m_object);
    // Taken after the earlier preset has been removed, so the state put back below does not
    // contain it.
    CVideoEffects before;
    before.ReadFromPLE(m_object, 0);
    // A file that does not open is reported by the loader; then nothing is
    // recorded as applied and the object stays as it was.
    if (!LoadEffectFileLockedEx(m_object, path.c_str(), true, true, false)) {
        before.SetPLEVideoEffects(m_object, false);
        return false;
    }
    // The loader writes straight into the object. Its result is read out here and the previous
    // state restored, so that the file's effects can be recorded by themselves and then added on
    // top.
    CVideoEffects fromFile;
    fromFile.ReadFromPLE(m_object, 0);
    before.SetPLEVideoEffects(m_object, false);
    const size_t length = path.size();
    // The length test keeps the pointer to the last four characters inside the string. The
    // extension is compared without regard to case, and other files are applied without being
    // recorded.
    if (length >= 4 && strcasecmp(path.c_str() + length - 4, ".IFX") == 0)
        (void)SetAppliedEffectFile(m_object, fromFile, path.c_str(), APPLIED_IMAGE_EFFECT);
    fromFile.AddToPLEVideoEffects(m_object);
    RedrawDirtyTracks(m_project);
    return true;
}

void CEasyFx_OptimizeSubPage::OnAutoPreset(bool colour)
{
    if (!m_object || !m_project)
        return;
    // The check marks follow the recorded file and not the click, so after a failed load
    // UpdateControls sets the boxes back.
    if (ApplyPresetFile(colour ? AutoColorPresetPath() : AutoExposurePresetPath()))
        CommitChange(true);
    else
        UpdateControls();
}

void CEasyFx_OptimizeSubPage::OnFaderMoved(HWND fader, long position)
{
    const int id = ::GetDlgCtrlID(fader);
    for (const OptimizeRow& row : kOptimizeRows) {
        if (row.faderId != id)
            continue;
        const auto value = static_cast<int32_t>(std::clamp<long>(position, 0, 100));
        // A move that gives the same whole number, after clamping, neither writes nor renders.
        if (value == GetRowValue(row.effectId))
            return;
        // The drag writes quietly and shows the frame; the release commits.
        if (SetOptimizeRowValue(m_object, row.effectId, value)) {
            // Set only when the object really changed, so that releasing an unmoved fader makes no
            // undo step.
            m_dragging = true;
            m_object->ple_Flags |= PLE_REDRAW;
            RedrawVideoAtCursor(m_project);
        }
        // The loop runs by reference, so the distance from the table's start is the row index: the
        // third row gives 2.
        if (CZQ_Fader* control = GetFader(static_cast<size_t>(&row - kOptimizeRows.data())))
            control->SetPos(value, FALSE, FALSE);
        return;
    }
}

void CEasyFx_OptimizeSubPage::OnValueTyped(HWND edit, LPARAM value)
{
    for (size_t i = 0; i < kOptimizeRows.size(); ++i) {
        CEasyFxEditIntValue* control = GetEdit(i);
        if (!control || control->m_hWnd != edit)
            continue;
        // An entry of 250 becomes 100 and is written back to the edit below, so the display agrees
        // with the stored value.
        const auto typed = static_cast<int32_t>(std::clamp<LPARAM>(value, 0, 100));
        if (typed != GetRowValue(kOptimizeRows[i].effectId))
            SetRowValue(kOptimizeRows[i].effectId, typed, false);
        control->SetValue(typed, false);
        return;
    }
}

BOOL CEasyFx_OptimizeSubPage::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_LBUTTONUP && m_dragging)
        for (size_t i = 0; i < kOptimizeRows.size(); ++i)
            if (CZQ_Fader* fader = GetFader(i); fader && fader->m_hWnd == msg->hwnd) {
                // However many moves a drag had, it ends in one commit and one undo step. The
                // message still goes on to the base class, so the fader receives its release.
                m_dragging = false;
                CommitChange(true);
                break;
            }
    return CEasyFx_Base_VideoFx::PreTranslateMessage(msg);
}

LRESULT CEasyFx_OptimizeSubPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam is zero when the message comes from a window's own scroll bar; that case goes to the
    // base class.
    if (message == WM_HSCROLL && lParam) {
        if (m_project && m_object)
            if (auto* fader = dynamic_cast<CZQ_Fader*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
                OnFaderMoved(fader->m_hWnd, fader->GetPos());
        return 0;
    }
    if (message == WM_EASYFX_EDIT_VALUE) {
        // The message counts as handled even without an object, and the typed value is then
        // dropped.
        if (m_project && m_object)
            OnValueTyped(reinterpret_cast<HWND>(wParam), lParam);
        return 1;
    }
    return CEasyFx_Base_VideoFx::WindowProc(message, wParam, lParam);
}

BOOL CEasyFx_OptimizeSubPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    const auto id = static_cast<int32_t>(LOWORD(wParam));
    for (const OptimizeRow& row : kOptimizeRows) {
        if (id == row.faderId)
            return TRUE; // the faders report through WM_HSCROLL
        // Other notifications of the row buttons fall through to the base class.
        if (id == row.buttonId && code == BN_CLICKED) {
            OnRowButton(row);
            return TRUE;
        }
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_EASYFXOPT_APPLYFORALL: OnApplyToAll(); return TRUE;
        case IDC_EASYFXOPT_RESET: OnReset(); return TRUE;
        case IDC_EASYFXOPT_AUTO: OnAuto(); return TRUE;
        case IDC_EASYFXOPT_AUTOCOLOR: OnAutoPreset(true); return TRUE;
        case IDC_EASYFXOPT_AUTOEXPOSURE: OnAutoPreset(false); return TRUE;
        default: break;
        }
    }
    return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
}

namespace {

void ToggleObjectEffect(PlayListEntry* object, int32_t id) { SetEffectState(object, id, !SFXIsActive(object, id)); }

// The quick switches end alike: the object redrawn, the change kept with an
// undo step, the frame at the play cursor shown again.
template <class Toggle>
void QuickPictureSwitch(ProjektInfo* project, Toggle toggle)
{
    PlayListEntry* object = project ? GetCurrentOrFirstObject(project) : nullptr;
    if (!object)
        return;
    // The switch is made before the project is marked and the undo step taken, the same order as
    // in CommitChange.
    toggle(object);
    object->ple_Flags |= PLE_REDRAW;
    MarkProjektChanged(project, __FILE__, __LINE__);
    CreateUndoProjekt(project);
    RedrawDirtyTracks(project);
    (void)DrawVideoAtPlayCursor(project);
}

} // namespace

void ToggleInterlaceInterpolation(ProjektInfo* project)
{
    QuickPictureSwitch(project, [](PlayListEntry* object) {
        GetPictureServices().InvalidateObjectFrameCache(object, FRAME_CACHE_DISPLAY_CHANGED);
        // This switch is a bit of ple_FXFlags and not an effect with an id like the two below. The
        // exclusive or flips that bit alone, so a second call restores the first state.
        object->ple_FXFlags ^= MIX_DEINTERLACE;
    });
}

void ToggleAntiFlickerFilter(ProjektInfo* project)
{
    QuickPictureSwitch(project, [](PlayListEntry* object) { ToggleObjectEffect(object, FX_ANTIFLIMMER); });
}

void ToggleCropEdgeStabilisation(ProjektInfo* project)
{
    QuickPictureSwitch(project, [](PlayListEntry* object) { ToggleObjectEffect(object, RFX_ANTI_CROPPING); });
}
