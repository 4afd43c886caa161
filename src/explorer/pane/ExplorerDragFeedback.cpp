#include "explorer/pane/ExplorerDragFeedback.h"

#include "views/DragMouseHandlers.h"

#include "core/MainFrameServices.h"
#include "model/Queries.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

namespace {

ProjektInfo* MovieWithView(HWND* view)
{
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    *view = project && project->pi_View ? static_cast<CWnd*>(project->pi_View)->GetSafeHwnd() : nullptr;
    return *view ? project : nullptr;
}

} // namespace

bool ExplorerDragFeedback::Move(const std::string& path, POINT screen)
{
    HWND view = nullptr;
    ProjektInfo* project = MovieWithView(&view);
    if (!project)
        return false;
    // Points of the desktop: each handler takes them into the view's
    // coordinates, a draw-mode window that takes the moves gets them as they are.
    HWND desktop = ::GetDesktopWindow();
    if (!m_handler) {
        m_handler = CreateMouseHandlerForDrop(path.c_str());
        if (!m_handler)
            return false;
        m_handler->OnButtonDown(project, nullptr, desktop, MK_LBUTTON, screen.x, screen.y);
    }
    m_handler->OnMouseMove(project, nullptr, desktop, MK_LBUTTON, screen.x, screen.y, true);
    return true;
}

void ExplorerDragFeedback::End(POINT* dropAt)
{
    if (!m_handler)
        return;
    HWND view = nullptr;
    ProjektInfo* project = MovieWithView(&view);
    // The files land where the big cursor showed them: from its left edge on its track.
    auto* bigCursor = dynamic_cast<CBigCursorMouseHandler*>(m_handler);
    SampleInfo* target = bigCursor && project ? GetProjektTrackAt(project, bigCursor->TargetTrack()) : nullptr;
    if (dropAt && target && target->si_BigCursorRect.left >= 0) {
        const RECT& shown = target->si_BigCursorRect;
        POINT at{shown.left, (shown.top + shown.bottom) / 2};
        ::ClientToScreen(view, &at);
        *dropAt = at;
    }
    if (project && m_handler->IsDragActive()) {
        const POINT last = m_handler->LastPoint();
        m_handler->OnButtonUp(project, nullptr, nullptr, 0, last.x, last.y);
    }
    m_handler->Release();
    m_handler = nullptr;
}
