/*
 * Passes drop-down events on to registered listeners and holds the process-wide animation switch.
 * The dispatchers share one busy mask in which each event has its own bit, and the opener's two
 * Notify methods both go through DispatchOpenerEvent, differing only in the event value.
 */
#include "gui/controls/DropDownContainer.h"

#include <atomic>

void CZQ_DropDownContainerListenerAccu::DispatchOpenerEvent(const CZQ_Sender& sender, int value)
{
    Dispatch<CZQ_DropDownContainerListener>(m_busy, EVENT_OPENER, EVENT_OPENER, EListenerRule::None,
                                            [&](CZQ_DropDownContainerListener* l) {
                                                l->OnOpenerEvent(sender, value);
                                                return false;
                                            });
}

bool CZQ_DropDownContainerListenerAccu::DispatchQuery(const CZQ_Sender& sender, int value)
{
    // Starting from true makes an empty listener list count as consent.
    bool all = true;
    Dispatch<CZQ_DropDownContainerListener>(m_busy, EVENT_QUERY, EVENT_QUERY, EListenerRule::None,
                                            [&](CZQ_DropDownContainerListener* l) {
                                                // The listener stands left of && so that it is asked
                                                // even after another one answered false; with the
                                                // operands swapped, the first false would silence
                                                // the rest. The answers true, false, true give
                                                // false.
                                                all = l->OnQueryContainer(sender, value) && all;
                                                return false;
                                            });
    return all;
}

void CZQ_DropDownContainerListenerAccu::DispatchDialog(const CZQ_Sender& sender, CWnd* dialog)
{
    Dispatch<CZQ_DropDownContainerListener>(m_busy, EVENT_DIALOG, EVENT_DIALOG, EListenerRule::None,
                                            [&](CZQ_DropDownContainerListener* l) {
                                                l->OnContainerDialog(sender, dialog);
                                                return false;
                                            });
}

void CZQ_DropDownContainerListenerAccu::DispatchDialogValue(const CZQ_Sender& sender, CWnd* dialog, int value)
{
    Dispatch<CZQ_DropDownContainerListener>(m_busy, EVENT_DIALOG_VALUE, EVENT_DIALOG_VALUE, EListenerRule::None,
                                            [&](CZQ_DropDownContainerListener* l) {
                                                l->OnContainerDialogValue(sender, dialog, value);
                                                return false;
                                            });
}

void CZQ_DropDownContainerOpener::NotifyPressed(int controlId)
{
    // The control id travels inside the sender, so one listener can serve several openers.
    DispatchOpenerEvent(CZQ_Sender(this, static_cast<DWORD>(controlId)), OPENER_PRESSED);
}

void CZQ_DropDownContainerOpener::NotifyMouseMove(int controlId)
{
    DispatchOpenerEvent(CZQ_Sender(this, static_cast<DWORD>(controlId)), OPENER_MOUSE_MOVE);
}

namespace {
// Atomic, and switched with exchange, so that no other thread's setting can slip in between
// reading the old value and writing the new one.
std::atomic<bool> g_guiAnimations{false};
}

bool EnableGuiAnimations(bool on) { return g_guiAnimations.exchange(on); }
bool AreGuiAnimationsEnabled() { return g_guiAnimations.load(); }
