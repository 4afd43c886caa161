// The animated icon of buttons and statics: a strip of equally wide frames
// of which one is shown inside the host control, advanced by a window timer
// of the host. The icon runs the animation; the host's mix-in makes the
// icon on first use, gives it its rectangle and timer, and repaints it.
#pragma once

#include "gui/core/ControlRC.h"
#include "gui/core/ControlTemplate.h"

#include <memory>

constexpr unsigned ZQICON_FLG_DRAW_TRANSPARENT = 0x1;
constexpr unsigned ZQICON_FLG_DRAW_PERPIXELALPHA = 0x2;
// The icon's timer on its host window.
constexpr UINT ZQICON_TIMER_ID = 6238;

class CZQAnimatedIconControl;

// tagsZQIconAnimation::values as named fields.
struct IconAnimation {
    unsigned first = 0, last = 0, cycles = 0, paused = 0, interval = 30;
    static IconAnimation From(const tagsZQIconAnimation& record);
};

class IZQAnimatedIcon {
public:
    virtual ~IZQAnimatedIcon() = default;
    virtual int SetDib(const CZQ_DIB* source, const RECT* part, unsigned count, unsigned flags) = 0;
    virtual CZQ_DIB* GetDib() const = 0;
    virtual unsigned GetFrameCount() const = 0;
    virtual RECT SetPlacement(const RECT& insets) = 0;
    virtual RECT GetPlacement() const = 0;
    virtual unsigned SetFrame(unsigned frame) = 0;
    virtual unsigned GetFrame() const = 0;
    virtual void SetFlags(unsigned flags) = 0;
    virtual unsigned GetFlags() const = 0;
    virtual void DrawToRC(IZQMemoryRC* rc) = 0;
    virtual void DrawToDC(CDC* dc) = 0;
    virtual UINT GetTimerId() const = 0;
    virtual int SetAnimation(const IconAnimation& record) = 0;
    virtual UINT Start() = 0;
    virtual void Stop(bool resetFrame) = 0;
    virtual void Tick() = 0;
};

class CZQAnimatedIcon : public IZQAnimatedIcon {
public:
    explicit CZQAnimatedIcon(CZQAnimatedIconControl* host) : m_host(host) {}

    int SetDib(const CZQ_DIB* source, const RECT* part, unsigned count, unsigned flags) override;
    CZQ_DIB* GetDib() const override { return m_picture.get(); }
    unsigned GetFrameCount() const override { return m_frameCount; }
    RECT SetPlacement(const RECT& insets) override;
    RECT GetPlacement() const override { return m_placement; }
    unsigned SetFrame(unsigned frame) override;
    unsigned GetFrame() const override { return m_frame; }
    void SetFlags(unsigned flags) override { m_flags = flags; }
    unsigned GetFlags() const override { return m_flags; }
    void DrawToRC(IZQMemoryRC* rc) override;
    void DrawToDC(CDC* dc) override;
    UINT GetTimerId() const override { return m_timerId; }
    int SetAnimation(const IconAnimation& record) override;
    UINT Start() override;
    void Stop(bool resetFrame) override;
    void Tick() override;

    unsigned GetCyclesDone() const { return m_cyclesDone; }

private:
    // The frame's place in the host and in the strip; false when nothing is drawn.
    bool FrameGeometry(POINT* at, RECT* source) const;

    CZQAnimatedIconControl* m_host;
    std::unique_ptr<CZQ_DIB> m_picture;
    RECT m_placement{};
    unsigned m_frameCount = 0;
    unsigned m_frame = 0;
    unsigned m_cyclesDone = 0;
    IconAnimation m_animation;
    UINT m_timerId = 0;
    unsigned m_flags = ZQICON_FLG_DRAW_TRANSPARENT;
};

// Mix-in of a control that shows an animated icon; the control must also be
// a CWnd, else the window operations do nothing.
class CZQAnimatedIconControl {
public:
    CZQAnimatedIconControl() = default;
    virtual ~CZQAnimatedIconControl() = default;
    CZQAnimatedIconControl(const CZQAnimatedIconControl&) = delete;
    CZQAnimatedIconControl& operator=(const CZQAnimatedIconControl&) = delete;

    virtual int SetIconDib(const CZQ_DIB* source, const RECT* part, unsigned count, unsigned flags);
    virtual CZQ_DIB* GetIconDib() const;
    virtual unsigned GetIconFrameCount() const;
    virtual RECT SetIconPlacement(const RECT& insets);
    virtual RECT GetIconPlacement() const;
    virtual unsigned SetIconFrame(unsigned frame);
    virtual unsigned GetIconFrame() const;
    virtual bool GetIconRect(RECT* out) const;
    virtual bool InvalidateIcon();
    virtual UINT SetIconTimer(UINT id, UINT milliseconds);
    virtual void KillIconTimer(UINT id);
    virtual int SetIconAnimation(const IconAnimation& record);
    virtual UINT StartIconAnimation();
    virtual void StopIconAnimation(bool resetFrame);
    virtual std::unique_ptr<IZQAnimatedIcon> CreateIcon();

    void DrawIconToDC(CDC* dc);
    void DrawIcon(IZQMemoryRC* rc);
    void OnIconTimer(UINT id);
    IZQAnimatedIcon* PeekIcon() const { return m_icon.get(); }

protected:
    IZQAnimatedIcon* GetIcon();
    CWnd* HostWindow() const;

private:
    std::unique_ptr<IZQAnimatedIcon> m_icon;
};
