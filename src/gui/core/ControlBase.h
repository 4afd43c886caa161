// The control base: the mix-in of every skinned control and of the skinned
// dialog. It gives each the same observable properties, most of them kept
// in a settings record, a list of property-changed listeners, and the
// reading of legacy skin files. A derived class takes a property over by
// overriding its getter and setter.
#pragma once

#include "gui/core/LegacyIniFile.h"
#include "gui/core/ListenerAccu.h"
#include "gui/core/Property.h"
#include "gui/core/ZQGeometry.h"

using CZQIntRect = CZQRect<int>;

enum EVisibility : int32_t { ZQ_VISIBLE = 0, ZQ_HIDDEN = 1 };

// Property ids raised through NotifyPropertyChanged.
constexpr int ZQPROP_STATE = 6;
constexpr int ZQPROP_MOVED = 7;
constexpr int ZQPROP_RESIZED = 8;

struct ControlSettings {
    int32_t created = 0;
    int32_t auxValue = 1;
    uint32_t notificationId = 0xFFFFFFFF;
    CString tag;
    uint32_t flags = 0;
    uint32_t extendedFlags = 0;
    uint32_t auxFlags = 0;
    uint32_t state = 1;
    CZQPoint<int> position;
    CZQSize<int> size;
    CZQIntRect bounds;
    EVisibility visibility = ZQ_VISIBLE;
};

class CZQ_ControlBase : public CZQPropertyChangedListenerAccu, public CZQLegacyIniFileSupport {
    using Self = CZQ_ControlBase;
    using Color = RGBAColor<short>;

public:
    CZQ_ControlBase();
    ~CZQ_ControlBase() override;
    CZQ_ControlBase(const CZQ_ControlBase&) = delete;
    CZQ_ControlBase& operator=(const CZQ_ControlBase&) = delete;

    // Invalidates, erases and updates the control's window at once; 0 when
    // the object is no window.
    virtual BOOL Redraw();
    virtual void OnCreated();

    virtual unsigned int GetNotificationId() const;
    virtual void SetNotificationId(unsigned int id);
    virtual int GetAuxValue() const;
    virtual void SetAuxValue(int value);
    virtual int GetIsCreated() const;
    virtual CString GetTag() const;
    virtual void SetTag(CString tag);
    virtual unsigned int GetFlags() const;
    virtual void SetFlags(unsigned int flags);
    virtual unsigned int GetExtendedFlags() const;
    virtual void SetExtendedFlags(unsigned int flags);
    virtual unsigned int GetAuxFlags() const;
    virtual void SetAuxFlags(unsigned int flags);
    virtual unsigned int GetState() const;
    virtual void SetState(unsigned int state);
    virtual CZQPoint<int> GetPosition() const;
    virtual void SetPosition(CZQPoint<int> position);
    virtual CZQSize<int> GetSize() const;
    virtual void SetSize(CZQSize<int> size);
    virtual CZQIntRect GetBounds() const;
    virtual void SetBounds(CZQIntRect bounds);
    virtual bool GetIsValid() const { return true; }
    virtual unsigned char GetAlpha() const { return 255; }
    virtual void SetAlpha(unsigned char) {}
    virtual EVisibility GetVisibility() const;
    virtual void SetVisibility(EVisibility visibility);
    virtual Color GetPrimaryColor() const { return {255, 0, 0, 255}; }
    virtual void SetPrimaryColor(Color) {}
    virtual CString GetText() const { return {}; }
    virtual void SetText(CString) {}
    virtual Color GetSecondaryColor() const { return {0, 0, 0, 255}; }
    virtual void SetSecondaryColor(Color) {}
    virtual CZQIntRect GetExtraRect() const { return {}; }
    virtual void SetExtraRect(CZQIntRect) {}
    virtual unsigned int GetExtraValue() const { return 0; }
    virtual void SetExtraValue(unsigned int) {}

    conceptual::Property<Self, unsigned int, 3> NotificationId;
    conceptual::Property<Self, int, 1> IsCreated;
    conceptual::Property<Self, int, 3> AuxValue;
    conceptual::Property<Self, CString, 3> Tag;
    conceptual::Property<Self, unsigned int, 3> ExtendedFlags;
    conceptual::Property<Self, unsigned int, 3> Flags;
    conceptual::Property<Self, unsigned int, 3> AuxFlags;
    conceptual::Property<Self, unsigned int, 3> State;
    conceptual::Property<Self, CZQPoint<int>, 3> Position;
    conceptual::Property<Self, CZQIntRect, 3> Bounds;
    conceptual::Property<Self, CZQSize<int>, 3> Size;
    conceptual::Property<Self, bool, 1> IsValid;
    conceptual::Property<Self, EVisibility, 3> Visibility;
    conceptual::Property<Self, unsigned char, 3> Alpha;
    conceptual::Property<Self, Color, 3> PrimaryColor;
    conceptual::Property<Self, CString, 3> Text;
    conceptual::Property<Self, Color, 3> SecondaryColor;
    conceptual::Property<Self, CZQIntRect, 3> ExtraRect;
    conceptual::Property<Self, unsigned int, 3> ExtraValue;

protected:
    // Raises a property change with this control base as the sender.
    void RaisePropertyChanged(int propertyId);

private:
    Self* m_owner = nullptr;
    SmartPointer<ControlSettings> m_settings;
};
