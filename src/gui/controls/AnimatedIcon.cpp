#include "gui/controls/AnimatedIcon.h"

#include "platform/mfc/Wnd.h"

IconAnimation IconAnimation::From(const tagsZQIconAnimation& record)
{
    // The template reader keeps first, last, cycles, paused, interval.
    const auto* v = record.values;
    return {static_cast<unsigned>(v[0]), static_cast<unsigned>(v[1]), static_cast<unsigned>(v[2]),
            static_cast<unsigned>(v[3]), static_cast<unsigned>(v[4])};
}

int CZQAnimatedIcon::SetDib(const CZQ_DIB* source, const RECT* part, unsigned count, unsigned flags)
{
    if (!source || !part || count == 0)
        return 0;
    if (m_picture)
        m_picture->Free();
    else
        m_picture = std::make_unique<CZQ_DIB>();
    if (!m_picture->CopyFrom(*source, part) || m_picture->IsEmpty()) {
        m_picture.reset();
        return 0;
    }
    m_frameCount = count;
    m_flags = flags;
    return 1;
}

RECT CZQAnimatedIcon::SetPlacement(const RECT& insets)
{
    RECT previous = m_placement;
    m_placement = insets;
    return previous;
}

unsigned CZQAnimatedIcon::SetFrame(unsigned frame)
{
    unsigned previous = m_frame;
    m_frame = frame;
    return previous;
}

int CZQAnimatedIcon::SetAnimation(const IconAnimation& record)
{
    if (record.last < record.first || record.first >= m_frameCount || record.last >= m_frameCount)
        return 0;
    m_animation = record;
    return 1;
}

UINT CZQAnimatedIcon::Start()
{
    if (!m_host)
        return 0;
    if (m_timerId)
        return m_timerId;
    m_cyclesDone = 0;
    SetFrame(m_animation.first);
    m_timerId = m_host->SetIconTimer(ZQICON_TIMER_ID, m_animation.interval);
    return m_timerId;
}

void CZQAnimatedIcon::Stop(bool resetFrame)
{
    if (!m_host)
        return;
    if (m_timerId) {
        m_host->KillIconTimer(m_timerId);
        m_timerId = 0;
    }
    if (resetFrame) {
        SetFrame(m_animation.first);
        m_host->InvalidateIcon();
    }
}

void CZQAnimatedIcon::Tick()
{
    unsigned next = m_frame;
    if (m_animation.paused == 0) {
        next = m_frame + 1;
        if (next > m_animation.last) {
            ++m_cyclesDone;
            if (m_animation.cycles != 0 && m_cyclesDone == m_animation.cycles) {
                Stop(false);
                return;
            }
            next = m_animation.first;
        }
    }
    SetFrame(next);
    if (m_host)
        m_host->InvalidateIcon();
}

bool CZQAnimatedIcon::FrameGeometry(POINT* at, RECT* source) const
{
    if (!m_host || !m_picture || m_frameCount == 0 || m_frame >= m_frameCount)
        return false;
    int frameWidth = m_picture->GetWidth() / static_cast<int>(m_frameCount);
    RECT icon{};
    if (!m_host->GetIconRect(&icon))
        icon = {};
    *at = {icon.left, icon.top};
    int x = frameWidth * static_cast<int>(m_frame);
    *source = {x, 0, x + frameWidth, m_picture->GetHeight()};
    return true;
}

void CZQAnimatedIcon::DrawToRC(IZQMemoryRC* rc)
{
    POINT at;
    RECT src;
    if (!rc || !FrameGeometry(&at, &src))
        return;
    DrawToTarget(*m_picture, rc, at.x, at.y, src.right - src.left, src.bottom - src.top, src.left, src.top);
}

void CZQAnimatedIcon::DrawToDC(CDC* dc)
{
    POINT at;
    RECT src;
    if (!dc || !FrameGeometry(&at, &src))
        return;
    m_picture->DrawTransparent(dc->GetSafeHdc(), at.x, at.y, src.left, src.top, src.right - src.left,
                               src.bottom - src.top, RGB(255, 0, 255));
}

// ---- the host's mix-in ----

CWnd* CZQAnimatedIconControl::HostWindow() const
{
    auto* window = dynamic_cast<CWnd*>(const_cast<CZQAnimatedIconControl*>(this));
    return window && window->GetSafeHwnd() ? window : nullptr;
}

std::unique_ptr<IZQAnimatedIcon> CZQAnimatedIconControl::CreateIcon()
{
    return std::make_unique<CZQAnimatedIcon>(this);
}

IZQAnimatedIcon* CZQAnimatedIconControl::GetIcon()
{
    if (!m_icon)
        m_icon = CreateIcon();
    return m_icon.get();
}

int CZQAnimatedIconControl::SetIconDib(const CZQ_DIB* source, const RECT* part, unsigned count, unsigned flags)
{
    IZQAnimatedIcon* icon = GetIcon();
    return icon ? icon->SetDib(source, part, count, flags) : 0;
}

CZQ_DIB* CZQAnimatedIconControl::GetIconDib() const
{
    return const_cast<CZQAnimatedIconControl*>(this)->GetIcon() ? m_icon->GetDib() : nullptr;
}

unsigned CZQAnimatedIconControl::GetIconFrameCount() const { return m_icon ? m_icon->GetFrameCount() : 0; }

RECT CZQAnimatedIconControl::SetIconPlacement(const RECT& insets)
{
    IZQAnimatedIcon* icon = GetIcon();
    return icon ? icon->SetPlacement(insets) : RECT{};
}

RECT CZQAnimatedIconControl::GetIconPlacement() const { return m_icon ? m_icon->GetPlacement() : RECT{}; }

unsigned CZQAnimatedIconControl::SetIconFrame(unsigned frame)
{
    IZQAnimatedIcon* icon = GetIcon();
    return icon ? icon->SetFrame(frame) : 0;
}

unsigned CZQAnimatedIconControl::GetIconFrame() const { return m_icon ? m_icon->GetFrame() : 0; }

bool CZQAnimatedIconControl::GetIconRect(RECT* out) const
{
    CWnd* window = HostWindow();
    if (!out || !window || !m_icon)
        return false;
    RECT client;
    window->GetClientRect(&client);
    RECT insets = m_icon->GetPlacement();
    *out = {client.left + insets.left, client.top + insets.top, client.right - insets.right,
            client.bottom - insets.bottom};
    return true;
}

bool CZQAnimatedIconControl::InvalidateIcon()
{
    CWnd* window = HostWindow();
    if (!window)
        return false;
    RECT r{};
    GetIconRect(&r);
    window->InvalidateRect(&r, FALSE);
    return true;
}

UINT CZQAnimatedIconControl::SetIconTimer(UINT id, UINT milliseconds)
{
    CWnd* window = HostWindow();
    return window ? static_cast<UINT>(window->SetTimer(id, milliseconds)) : 0;
}

void CZQAnimatedIconControl::KillIconTimer(UINT id)
{
    if (CWnd* window = HostWindow())
        window->KillTimer(id);
}

int CZQAnimatedIconControl::SetIconAnimation(const IconAnimation& record)
{
    IZQAnimatedIcon* icon = GetIcon();
    return icon ? icon->SetAnimation(record) : 0;
}

UINT CZQAnimatedIconControl::StartIconAnimation()
{
    IZQAnimatedIcon* icon = GetIcon();
    return icon ? icon->Start() : 0;
}

void CZQAnimatedIconControl::StopIconAnimation(bool resetFrame)
{
    if (IZQAnimatedIcon* icon = GetIcon())
        icon->Stop(resetFrame);
}

void CZQAnimatedIconControl::DrawIconToDC(CDC* dc)
{
    if (m_icon)
        m_icon->DrawToDC(dc);
}

void CZQAnimatedIconControl::DrawIcon(IZQMemoryRC* rc)
{
    if (!m_icon || !rc)
        return;
    if (m_icon->GetFlags() & ZQICON_FLG_DRAW_PERPIXELALPHA)
        m_icon->DrawToRC(rc);
    else
        m_icon->DrawToDC(rc->GetDC());
}

void CZQAnimatedIconControl::OnIconTimer(UINT id)
{
    if (m_icon && id == m_icon->GetTimerId() && id != 0)
        m_icon->Tick();
}
