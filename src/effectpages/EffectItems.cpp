/*
 * Lets the effect pages read and write one effect of one object, whether its value is a fixed
 * number in ple_FXValues or a curve over time. SimpleFxItem goes by effect number and handles
 * both; PluginFxItem goes by a parameter GUID and keeps its values in a curve alone. Reading asks
 * HasCurve first, and a curve wins over the fixed value. SimpleFxItem's setters ask the user
 * before they replace a curve, then StoreValue writes to one of the two places. Redrawing goes
 * through RefreshObject, which callers can reach with NotifyChanged or NotifyValueChanged.
 */
#include "effectpages/EffectItems.h"

#include "core/Rounding.h"
#include "core/UiSink.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/OldDataConversion.h"
#include "model/Queries.h"
#include "projectfiles/CurveFiles.h"
#include "views/ArrangementRedraw.h"

#include <cmath>

namespace {

// The curve's own mark that the items read and write (rb_Flags bit 0).
constexpr uint32_t CURVE_ITEM_FLAG = RBF_REL_SOURCE_LENGTH;

// Marks the object for redrawing and redraws the arrangement holding it.
bool RefreshObject(PlayListEntry* object)
{
    if (!object)
        return false;
    // The mark is set even when no project is found for the object; then just the immediate redraw
    // is left out, and the answer is still true.
    object->ple_Flags |= PLE_REDRAW;
    if (ProjektInfo* project = FindVIPOfObject(object))
        RedrawArrangement(project, 0);
    return true;
}

// Adds the sizes of both limits: -100 and 100 give 200, 0 and 100 give 100.
int32_t EffectSpan(int32_t id) { return std::abs(GetEffectMinimum(id)) + std::abs(GetEffectMaximum(id)); }

// The effect value of a control position (0..range), rounded to nearest.
int32_t ValueOfControl(int32_t id, int controlPos, int range)
{
    // With limits -100 and 100, position 50 of 200 gives 200 * 50 / 200 = 50, and adding the
    // minimum makes -50. The product is formed in double so that a large span cannot overflow. A
    // range of 0 gives the minimum.
    const double quotient = range == 0 ? 0.0 : static_cast<double>(EffectSpan(id)) * controlPos / range;
    return RoundToLong(quotient, 0.5) + GetEffectMinimum(id);
}

} // namespace

void IEffectItem::SetMarkersShown(bool on)
{
    if (m_markers)
        m_markers->SetMarkersShown(on);
}

bool IEffectItem::AreMarkersShown() const { return m_markers && m_markers->AreMarkersShown(); }

// The null GUIDs stand for "no plugin": here the effect number alone picks the name and the
// markers.
SimpleFxItem::SimpleFxItem(PlayListEntry* object, int32_t effectId)
    : m_effectId(effectId), m_name(GetEffectDisplayName(effectId, &GUID_NULL, &GUID_NULL))
{
    m_object = object;
    m_markers = std::make_shared<CTimeLineKeyframesFX>(effectId, &GUID_NULL, &GUID_NULL);
}

// A null or foreign item fails the cast and counts as different. Two item objects are the same
// when they edit the same effect of the same object.
bool SimpleFxItem::IsSameItem(const IEffectItem* other) const
{
    auto* simple = dynamic_cast<const SimpleFxItem*>(other);
    return simple && simple->m_object == m_object && simple->m_effectId == m_effectId;
}

bool SimpleFxItem::HasCurve() { return Curve(false) != nullptr; }

// The fixed value and the curve have separate switches; either one being on makes the effect
// active.
bool SimpleFxItem::IsActive() { return SFXIsActive(m_object, m_effectId) || RubberIsActive(m_object, m_effectId, 0); }

bool SimpleFxItem::IsModified()
{
    // A curve counts as a change whatever its points hold, so the fixed value is not looked at.
    if (HasCurve())
        return true;
    if (!m_object)
        return false;
    // The exposure correction is part of the automatic colour: while that
    // is on, or set, the exposure alone counts as untouched.
    if (m_effectId == FX_COLOR_RED_AUTO_EXPOSURE) {
        if (SFXIsActive(m_object, FX_COLOR_GREEN_AUTO_COLOR))
            return false;
        if (m_object->ple_FXValues[FX_COLOR_GREEN_AUTO_COLOR] != GetEffectDefaultValue(FX_COLOR_GREEN_AUTO_COLOR, 0))
            return false;
    }
    // The id is checked before it indexes ple_FXValues; an id out of range counts as unmodified.
    return IsValidEffectId(m_effectId) && m_object->ple_FXValues[m_effectId] != GetEffectDefaultValue(m_effectId, 0);
}

int SimpleFxItem::GetRowFlag()
{
    // Zeroed first; an effect the table does not know answers 0.
    EffectParameter row{};
    return GetEffectParameter(m_effectId, &row) ? row.curveCapable : 0;
}

// Keeps the three colour bytes and clears the top one, as COLORREF requires: 0xFF102030 becomes
// 0x102030.
COLORREF SimpleFxItem::GetCurveColor() { return GetEffectCurveColour(m_effectId, ClassId(), ParameterId()) & 0xFFFFFF; }

void SimpleFxItem::SetActive(bool on)
{
    // Works the switch of whichever store holds the value now and leaves the other alone.
    if (HasCurve()) {
        if (on)
            RubberSetActive(m_object, m_effectId);
        else
            RubberSetPassive(m_object, m_effectId);
    } else if (on) {
        SFXSetActive(m_object, m_effectId);
    } else {
        SFXSetPassive(m_object, m_effectId);
    }
}

bool SimpleFxItem::NotifyValueChanged(int32_t) { return RefreshObject(m_object); }

bool SimpleFxItem::NotifyChanged(bool) { return RefreshObject(m_object); }

void SimpleFxItem::SetCurveColor(COLORREF color)
{
    SetEffectCurveColour(m_effectId, color, ClassId(), ParameterId());
    RefreshObject(m_object);
}

// Clears both stores, since one switch left on would keep IsActive true. It does not ask for a
// redraw.
void SimpleFxItem::Reset()
{
    RubberDeleteCurve(m_object, m_effectId);
    RubberSetPassive(m_object, m_effectId);
    SFXSetValue(m_object, m_effectId, GetEffectDefaultValue(m_effectId, 0), false);
    SFXSetPassive(m_object, m_effectId);
}

bool SimpleFxItem::RemoveCurve()
{
    if (!HasCurve())
        return false;
    // The effect goes on with the fixed value once the curve is gone. Unlike Reset, this keeps
    // that value as it was.
    SFXSetActive(m_object, m_effectId);
    RubberDeleteCurve(m_object, m_effectId);
    return true;
}

uint32_t SimpleFxItem::GetObjectKinds() { return GetEffectMediaMask(m_effectId, ClassId(), ParameterId()); }

void SimpleFxItem::SetCurveFlag(bool on)
{
    if (on) {
        if (RubberCurve* curve = Curve(true))
            curve->rb_Flags |= CURVE_ITEM_FLAG;
    } else if (RubberCurve* curve = Curve(false)) {
        curve->rb_Flags &= ~CURVE_ITEM_FLAG;
    }
}

bool SimpleFxItem::GetCurveFlag()
{
    RubberCurve* curve = Curve(false);
    return curve && (curve->rb_Flags & CURVE_ITEM_FLAG);
}

int SimpleFxItem::SaveCurve(const char* path)
{
    const RubberCurve* curve = Curve(false);
    return curve && path && SaveCurveFile(curve, path) ? 1 : 0;
}

bool SimpleFxItem::LoadCurve(const char* path, bool stretchFlag)
{
    // The tests run from left to right, so the file is read only with an object and a path at
    // hand. On failure the curve's mark is not touched.
    if (!m_object || !path || !LoadCurveFile(m_object, path, stretchFlag, m_effectId))
        return false;
    // The loaded curve is fitted to the object already; the mark is the item's own.
    if (RubberCurve* curve = Curve(false))
        curve->rb_Flags &= ~CURVE_ITEM_FLAG;
    return true;
}

// The position matters only for a curve; a fixed value is the same over the whole object.
double SimpleFxItem::GetValue(int32_t position)
{
    if (HasCurve())
        return GetObjectCurveValueAt(m_object, position, m_effectId);
    return SFXGetValue(m_object, m_effectId);
}

double SimpleFxItem::GetScaledValue(int32_t position, int range)
{
    const int32_t span = EffectSpan(m_effectId);
    if (span == 0)
        return range * 0.5;
    const auto value = static_cast<int32_t>(GetValue(position));
    // The value 0 sits in the middle of the control. With limits -100 and 100 and a range of 200,
    // -50 gives -50 + 100 = 50, the position from which ValueOfControl makes -50 again. A span of
    // 0 was answered above with the middle, as it cannot be divided by.
    return static_cast<double>(value) * range / span + range * 0.5;
}

double SimpleFxItem::GetScaledDefault(int range)
{
    if (range == 0)
        return 0;
    // Shifts the default by 32768 and divides by the size of one control step, cut to a whole
    // number: for a range of 100 the step is 655, so a default of 0 lands at about 50.
    return (GetEffectDefaultValue(m_effectId, 0) + 32768) / (65535 / range);
}

// Only the answer 1 deletes the curve and switches it off. Any other answer changes nothing, and
// the callers then store nothing.
bool ConfirmReplacingAnimation(PlayListEntry* object, int32_t effectId)
{
    if (AskTwoButtonsId(IDS_ANIMATION_PRESENT, IDS_DELETE_ANIMATION, IDS_KEEP_ANIMATION) != 1)
        return false;
    RubberDeleteCurve(object, effectId);
    RubberSetPassive(object, effectId);
    return true;
}

// Writes the fixed value, or with forceCurve a curve point at the position. The callers have
// checked the object and settled what happens to an existing curve. With a default of 0, storing
// 20 switches the fixed value on and storing 0 switches it off; the number is written either way.
bool SimpleFxItem::StoreValue(int32_t position, int32_t value, bool forceCurve)
{
    if (!forceCurve) {
        // The neutral value means "off", never an active default.
        if (value == GetEffectDefaultValue(m_effectId, 0))
            SFXSetPassive(m_object, m_effectId);
        else if (!SFXIsActive(m_object, m_effectId))
            SFXSetActive(m_object, m_effectId);
        SFXSetValue(m_object, m_effectId, value, false);
        return true;
    }
    // The fixed value goes back to its default and off before the point is set, so that it does
    // not act beside the curve.
    if (SFXIsActive(m_object, m_effectId)) {
        SFXSetValue(m_object, m_effectId, GetEffectDefaultValue(m_effectId, 0), false);
        SFXSetPassive(m_object, m_effectId);
    }
    if (!RubberSetPointValue(m_object, m_effectId, position, value))
        return false;
    // The redraw is needed only while the keyframe markers are visible, as they show the new
    // point.
    return AreMarkersShown() ? RefreshObject(m_object) : true;
}

bool SimpleFxItem::SetScaledValue(int32_t position, int controlPos, int range, bool forceCurve)
{
    // A redraw that moves a control while a value is stored must not store
    // again, nor ask twice.
    static bool running = false;
    // The flag is static, so it holds for calls on other items too, such as a control of another
    // effect moved by the same redraw.
    if (running || !m_object)
        return false;
    running = true;
    bool stored = false;
    // Agreeing deletes the whole curve before the value is stored, with forceCurve as well.
    // Declining stores nothing and answers false.
    if (!HasCurve() || ConfirmReplacingAnimation(m_object, m_effectId))
        stored = StoreValue(position, ValueOfControl(m_effectId, controlPos, range), forceCurve);
    running = false;
    return stored;
}

bool SimpleFxItem::SetValue(int32_t position, const double* value, bool forceCurve)
{
    static bool running = false;
    if (running || !m_object || !value)
        return false;
    running = true;
    bool stored = false;
    // The cast cuts the fraction towards zero, so 12.9 is stored as 12, whereas SetScaledValue
    // rounds to nearest.
    if (!HasCurve() || ConfirmReplacingAnimation(m_object, m_effectId))
        stored = StoreValue(position, static_cast<int32_t>(*value), forceCurve);
    running = false;
    return stored;
}

void SimpleFxItem::CopyFromObject(PlayListEntry* source)
{
    // The id check also covers the direct read of the source's ple_FXValues below.
    if (!source || !m_object || !IsValidEffectId(m_effectId))
        return;
    if (RubberCurve* curve = GetRubberCurve(source, m_effectId, false)) {
        ReplaceRubberCurve(&m_object->ple_RubberList, &m_object->ple_RubberCount, curve);
        if (RubberIsActive(source, m_effectId, 0))
            RubberSetActive(m_object, m_effectId);
        else
            RubberSetPassive(m_object, m_effectId);
    }
    // The fixed value and its switch are taken over even when the source has a curve, because both
    // are kept side by side.
    SFXSetValue(m_object, m_effectId, source->ple_FXValues[m_effectId], false);
    if (SFXIsActive(source, m_effectId))
        SFXSetActive(m_object, m_effectId);
    else
        SFXSetPassive(m_object, m_effectId);
}

PluginFxItem::PluginFxItem(PlayListEntry* object, const GUID& classId, const GUID& parameterId)
    : SimpleFxItem(object, FX_GENERAL_VFX_PLUGIN_EFFECT), m_parameterId(parameterId)
{
    // The class the item was built with is not kept: the parameter alone
    // names the effect number, and the model resolves it without a class.
    (void)classId;
    // The base class was built with a general number and null GUIDs. The real number has to be
    // known before the markers and the name are made again from it.
    m_effectId = GetPluginEffectNumber(parameterId);
    m_markers = std::make_shared<CTimeLineKeyframesFX>(m_effectId, &m_classId, &m_parameterId);
    m_name = GetEffectDisplayName(m_effectId, &m_classId, &m_parameterId);
}

// The effect number is left out because it follows from the parameter GUID.
bool PluginFxItem::IsSameItem(const IEffectItem* other) const
{
    auto* plugin = dynamic_cast<const PluginFxItem*>(other);
    return plugin && plugin->m_object == m_object && IsEqualGUID(plugin->m_classId, m_classId) &&
           IsEqualGUID(plugin->m_parameterId, m_parameterId);
}

// Without a curve there is no switch to ask, and the item counts as active.
bool PluginFxItem::IsActive()
{
    return !HasCurve() || RubberIsActive(m_object, m_effectId, 0, ClassId(), ParameterId());
}

bool PluginFxItem::IsModified() { return m_object && HasCurve(); }

int PluginFxItem::GetRowFlag() { return IsEffectCurveCapable(m_effectId, ClassId(), ParameterId()) ? 1 : 0; }

void PluginFxItem::SetActive(bool on)
{
    // Only a curve can be switched here; without one the call does nothing.
    if (!HasCurve())
        return;
    if (on)
        RubberSetActive(m_object, m_effectId, ClassId(), ParameterId());
    else
        RubberSetPassive(m_object, m_effectId, ClassId(), ParameterId());
}

void PluginFxItem::Reset()
{
    RubberDeleteCurve(m_object, m_effectId);
    RubberSetPassive(m_object, m_effectId, ClassId(), ParameterId());
}

double PluginFxItem::GetValue(int32_t position)
{
    if (!HasCurve())
        return 0.0;
    // The curve holds the model's numbers, which are turned into display units here; SetValue
    // converts the other way.
    return EffectValueToDisplay(m_effectId,
                                GetObjectCurveValueAt(m_object, position, m_effectId, ClassId(), ParameterId()),
                                ClassId(), ParameterId());
}

// Without a curve a value can be stored only with forceCurve, as there is no fixed value to write
// to. An existing curve gets the point without a question, unlike in SimpleFxItem.
bool PluginFxItem::SetValue(int32_t position, const double* value, bool forceCurve)
{
    if (!m_object || !value || (!HasCurve() && !forceCurve))
        return false;
    // A fixed value still active under this number is reset and switched off first, so that the
    // curve alone decides.
    if (SFXIsActive(m_object, m_effectId)) {
        SFXSetValue(m_object, m_effectId, GetEffectDefaultValue(m_effectId, 0, ClassId(), ParameterId()), false);
        SFXSetPassive(m_object, m_effectId);
    }
    const int32_t stored = EffectDisplayToValue(m_effectId, *value, ClassId(), ParameterId());
    if (!RubberSetPointValue(m_object, m_effectId, position, stored, ClassId(), ParameterId()))
        return false;
    return AreMarkersShown() ? RefreshObject(m_object) : true;
}
