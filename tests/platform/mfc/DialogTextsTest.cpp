// Every dialog the program ships, created from its template on the offscreen
// display: no text is a placeholder for a string the table lacks, and every
// label shows whole in its control at the font the dialog gives it.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Compositor.h"
#include "platform/user/ResourceData.h"
#include "platform/user/Controls.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>
#include <string>
#include <strings.h>

namespace {

constexpr int kCheckBoxRoom = 13 + 4;  // the box and the gap before its label
constexpr int kGroupLabelRoom = 8 + 4; // the group box's frame before and after its label
constexpr int kPushEdgeRoom = 2 * 2;   // the raised edge on both sides of a push button's face
constexpr int kDefaultFrameRoom = 2;   // the default button's frame around that edge

// The width and height the text takes in the window's font: one line, or
// broken at spaces into `width`.
SIZE TextExtent(HWND window, const std::string& text, int width, bool wrapped)
{
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(window, WM_GETFONT, 0, 0)));
    RECT room{0, 0, wrapped ? width : 0, 0};
    ::DrawText(dc, text.c_str(), -1, &room, DT_CALCRECT | (wrapped ? DT_WORDBREAK : DT_SINGLELINE));
    // A word longer than the line is not broken: it is cut at the edge.
    if (wrapped) {
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            RECT one{};
            ::DrawText(dc, word.c_str(), -1, &one, DT_CALCRECT | DT_SINGLELINE);
            room.right = std::max(room.right, one.right);
        }
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return {room.right - room.left, room.bottom - room.top};
}

// Why the control's label does not show whole; empty when it does.
std::string LabelCut(HWND control)
{
    char className[32] = {};
    ::GetClassName(control, className, sizeof className);
    char buffer[512] = {};
    ::GetWindowText(control, buffer, sizeof buffer);
    const std::string text = buffer;
    const DWORD style = DWORD(::GetWindowLongPtr(control, GWL_STYLE));
    if (text.empty() || !(style & WS_VISIBLE))
        return {};
    RECT client{};
    ::GetClientRect(control, &client);
    int width = client.right, height = client.bottom;
    bool wrapped = false;
    if (strcasecmp(className, "Static") == 0) {
        const DWORD type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
            return {};
        if (style & (SS_ENDELLIPSIS | SS_PATHELLIPSIS))
            return {};
        wrapped = type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP && !(style & SS_CENTERIMAGE);
    } else if (strcasecmp(className, "Button") == 0) {
        const DWORD type = style & BS_TYPEMASK;
        if (type == BS_OWNERDRAW || (style & (BS_BITMAP | BS_ICON)))
            return {};
        if (type == BS_GROUPBOX) {
            width -= kGroupLabelRoom;
            height = 1 << 16;
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) {
            // A push-like check box has no box: its label sits on a button face.
            const int frame = kPushEdgeRoom + (type == BS_DEFPUSHBUTTON ? kDefaultFrameRoom : 0);
            width -= frame;
            height -= frame;
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                   type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE) {
            width -= kCheckBoxRoom;
        }
        wrapped = (style & BS_MULTILINE) != 0;
    } else {
        return {};
    }
    // A label of alternatives ("<key text><key text>...") is the format its
    // page fills in: each alternative must fit, not the list.
    std::vector<std::string> shown;
    if (text.front() == '<' && text.back() == '>') {
        for (size_t open = 0; open != std::string::npos && open + 2 < text.size(); open = text.find('<', open + 1))
            shown.push_back(text.substr(open + 2, text.find('>', open) - open - 2));
    } else {
        shown.push_back(text);
    }
    SIZE needed{};
    for (const std::string& one : shown) {
        const SIZE extent = TextExtent(control, one, width, wrapped);
        needed = {std::max(needed.cx, extent.cx), std::max(needed.cy, extent.cy)};
    }
    if (needed.cx <= width && needed.cy <= height)
        return {};
    std::ostringstream why;
    why << className << " " << ::GetDlgCtrlID(control) << " \"" << text << "\" needs " << needed.cx << " x "
        << needed.cy << ", has " << width << " x " << height;
    return why.str();
}

bool IsPlaceholder(const std::string& text) { return text.find("RC String") != std::string::npos; }

} // namespace

TEST(DialogTexts, EveryDialogShowsItsLabelsWholeAndNoMissingString)
{
    SetVirtualScreenSize(1920, 1200);
    ASSERT_GT(g_ResourceDialogCount, 0u);
    for (size_t i = 0; i < g_ResourceDialogCount; ++i) {
        const ResourceDialog& resource = g_ResourceDialogs[i];
        const std::string name = resource.name ? resource.name : std::to_string(resource.id);
        EXPECT_FALSE(resource.caption && IsPlaceholder(resource.caption)) << name;
        // Child templates (pages) are laid into a parent: a popup of their own here.
        const DialogTemplate* found = FindDialogTemplate(resource.id);
        ASSERT_NE(found, nullptr) << name;
        DialogTemplate plain = *found;
        plain.style = (plain.style & ~DWORD(WS_CHILD)) | WS_POPUP;
        CDialog dialog;
        if (!dialog.CreateIndirect(plain)) {
            ADD_FAILURE() << name << " was not created";
            continue;
        }
        for (HWND control = ::GetWindow(dialog.m_hWnd, GW_CHILD); control;
             control = ::GetWindow(control, GW_HWNDNEXT)) {
            char text[512] = {};
            ::GetWindowText(control, text, sizeof text);
            EXPECT_FALSE(IsPlaceholder(text)) << name << ": " << text;
            const std::string cut = LabelCut(control);
            EXPECT_TRUE(cut.empty()) << name << ": " << cut;
        }
        dialog.DestroyWindow();
    }
}
