// Focusing a control of the recorder's bars: the bar layouts name some
// controls twice ("Indietro" is 6949 or 6947, "-> TV" 6958 or 6948), so a
// control stands in for its partner; the bar remembers the control the
// remote focus last reached and names a default one.
#pragma once

#include "platform/mfc/Wnd.h"

// FocusRememberedBarControl and FocusRecorderBarControl flags: 1 the
// remembered control first, 2 neither the remembered nor the default one.
constexpr int BAR_FOCUS_REMEMBERED_FIRST = 1;
constexpr int BAR_FOCUS_NO_FALLBACK = 2;

// The control or its partner (the pair's first id tried first); false when
// none exists, is shown and enabled.
bool FocusBarControl(CWnd* bar, int id);
// The bar's remembered control when it can take the focus.
bool FocusRememberedBarControl(CWnd* bar, int remembered, int flags);
// The recorder bar's candidates in turn: with BAR_FOCUS_REMEMBERED_FIRST the
// remembered control, the id (or its partner), the default control;
// otherwise the id first. The first that takes the focus ends it.
bool FocusRecorderBarControl(CWnd* bar, int id, int remembered, int defaultId, int flags);

// For a bar built on CRemoteControlSubDialog.
template <class Bar>
bool FocusRecorderBarControl(Bar& bar, int id, int flags)
{
    return FocusRecorderBarControl(&bar, id, bar.m_nLastRemoteFocusId, bar.GetDefaultRemoteFocusId(), flags);
}
