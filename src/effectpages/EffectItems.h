// Effect items: the handle through which a page's control works on one
// effect of one object: its static value (ple_FXValues), its key-frame
// curve of the same id, its on/off state and the key-frame row the page's
// marker strip shows. Pages keep one item per control and point them all at
// the newly selected object with SetObject. An item never owns its object.
#pragma once

#include "effectpages/RefCountPtr.h"
#include "effectpages/TimeLineKeyframesFX.h"
#include "model/Curves.h"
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
    // The item's curve as an envelope-curve file, and back: 0 / false
    // without a curve, an object or a path.
    virtual int SaveCurve(const char* path) = 0;
    virtual bool LoadCurve(const char* path, bool stretchFlag) = 0;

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
    int SaveCurve(const char* path) override;
    bool LoadCurve(const char* path, bool stretchFlag) override;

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
    // The plug-in and parameter the model resolves the effect id by; none
    // for a built-in effect.
    virtual const GUID* ClassId() const { return nullptr; }
    virtual const GUID* ParameterId() const { return nullptr; }
    RubberCurve* Curve(bool create)
    {
        return GetRubberCurveFor(m_object, m_effectId, ClassId(), ParameterId(), create);
    }

    int32_t m_effectId;
    std::string m_name;
};

// The item of one parameter of a video plug-in effect: its effect number is
// the one registered for the parameter (-1 for none). Only its key-frame
// curve is reachable; the plug-in keeps the parameter's own state.
class PluginFxItem : public SimpleFxItem {
public:
    PluginFxItem(PlayListEntry* object, const GUID& classId, const GUID& parameterId);

    // The same object and parameter, whatever class it was built with.
    bool IsSameItem(const IEffectItem* other) const override;
    bool IsActive() override;
    bool IsModified() override;
    int GetRowFlag() override;
    void SetActive(bool on) override;
    void Reset() override;
    // The curve's value at the position as the parameter's real value; 0
    // without curve.
    double GetValue(int32_t position) override;
    // A real parameter value stored as a key frame (with a curve or
    // forceCurve); nothing otherwise.
    bool SetValue(int32_t position, const double* value, bool forceCurve) override;
    bool SetScaledValue(int32_t, int, int, bool) override { return false; }
    void CopyFromObject(PlayListEntry*) override {}

    const GUID& GetClassId() const { return m_classId; }
    const GUID& GetParameterId() const { return m_parameterId; }

protected:
    const GUID* ClassId() const override { return &m_classId; }
    const GUID* ParameterId() const override { return &m_parameterId; }

private:
    GUID m_classId{};
    GUID m_parameterId{};
};

// The question an existing animation raises before a static edit: true
// when the user lets it go (the curve is then deleted and switched off).
bool ConfirmReplacingAnimation(PlayListEntry* object, int32_t effectId);

// String ids of that question.
constexpr UINT IDS_ANIMATION_PRESENT = 9243;
constexpr UINT IDS_DELETE_ANIMATION = 9244;
constexpr UINT IDS_KEEP_ANIMATION = 9245;
