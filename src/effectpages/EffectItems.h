// Effect items: the handle through which a page's control works on one
// effect of one object: its static value (ple_FXValues), its key-frame
// curve of the same id, its on/off state and the key-frame row the page's
// marker strip shows. Pages keep one item per control and point them all at
// the newly selected object with SetObject. An item never owns its object.
#pragma once

#include "effectpages/RefCountPtr.h"
#include "effectpages/TimeLineKeyframesFX.h"
#include "platform/win32/Types.h"

#include <string>

class IEffectItem {
public:
    virtual ~IEffectItem() = default;

    virtual bool IsSameItem(const IEffectItem* other) const = 0;
    virtual bool HasCurve() = 0;
    virtual bool IsActive() = 0;
    // The object differs from an untouched one in this effect.
    virtual bool IsModified() = 0;
    virtual int GetRowFlag() = 0;
    virtual COLORREF GetCurveColor() = 0;
    virtual std::string GetName() = 0;
    virtual void SetActive(bool on) = 0;
    virtual bool NotifyValueChanged(int32_t value) = 0;
    virtual bool NotifyChanged(bool thisEffectOnly) = 0;
    virtual void SetCurveColor(COLORREF color) = 0;
    virtual void Reset() = 0;
    virtual bool RemoveCurve() = 0;
    virtual uint32_t GetObjectKinds() = 0;
    virtual void SetCurveFlag(bool on) = 0;
    virtual bool GetCurveFlag() = 0;

    // The item's key-frame row, shared with the strip that shows it.
    CRefCountPtr<CTimeLineKeyframesFX> GetSharedObject() const { return m_markers; }
    void SetMarkersShown(bool on);
    bool AreMarkersShown() const;
    virtual void SetObject(PlayListEntry* object) { m_object = object; }
    PlayListEntry* GetObject() const { return m_object; }

protected:
    CRefCountPtr<CTimeLineKeyframesFX> m_markers;
    PlayListEntry* m_object = nullptr;
};

// The item of a built-in effect id (0..118).
class SimpleFxItem : public IEffectItem {
public:
    SimpleFxItem(PlayListEntry* object, int32_t effectId);

    bool IsSameItem(const IEffectItem* other) const override;
    bool HasCurve() override;
    bool IsActive() override;
    bool IsModified() override;
    int GetRowFlag() override;
    COLORREF GetCurveColor() override;
    std::string GetName() override { return m_name; }
    void SetActive(bool on) override;
    bool NotifyValueChanged(int32_t value) override;
    bool NotifyChanged(bool thisEffectOnly) override;
    void SetCurveColor(COLORREF color) override;
    void Reset() override;
    bool RemoveCurve() override;
    uint32_t GetObjectKinds() override;
    void SetCurveFlag(bool on) override;
    bool GetCurveFlag() override;

    // The curve's value at the position, else the static value.
    virtual double GetValue(int32_t position);
    // The value on a control range 0..range centred on the effect's 0.
    virtual double GetScaledValue(int32_t position, int range);
    // Stores the value of a control position: as a static value, or with
    // forceCurve as a key frame at the position. An existing animation is
    // replaced only when the user agrees. True when something was stored.
    virtual bool SetScaledValue(int32_t position, int controlPos, int range, bool forceCurve);
    virtual bool SetValue(int32_t position, const double* value, bool forceCurve);
    virtual double GetScaledDefault(int range);
    virtual void CopyFromObject(PlayListEntry* source);

    int32_t GetEffectId() const { return m_effectId; }

protected:
    // Both value setters once the value is known.
    bool StoreValue(int32_t position, int32_t value, bool forceCurve);

    int32_t m_effectId;
    std::string m_name;
};

// The question an existing animation raises before a static edit: true
// when the user lets it go (the curve is then deleted and switched off).
bool ConfirmReplacingAnimation(PlayListEntry* object, int32_t effectId);

// String ids of that question.
constexpr UINT IDS_ANIMATION_PRESENT = 9243;
constexpr UINT IDS_DELETE_ANIMATION = 9244;
constexpr UINT IDS_KEEP_ANIMATION = 9245;
