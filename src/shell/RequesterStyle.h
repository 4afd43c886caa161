// The requester's style and result words and its text slots.
#pragma once

#include "platform/win32/Types.h"

// Style: which parts the box shows and how it may close.
namespace ReqStyle {
constexpr DWORD Icon = 0x2;     // the icon, drawn into the background at its placeholder
constexpr DWORD Message = 0x4;  // the message text (slot 0)
constexpr DWORD Check = 0x8;    // the check box (slot 1)
constexpr DWORD Checked = 0x10; // the check box starts ticked
constexpr DWORD Button1 = 0x20; // show button 1..4 (slots 2..5)
constexpr DWORD Button2 = 0x80;
constexpr DWORD Button3 = 0x200;
constexpr DWORD Button4 = 0x800;
constexpr DWORD Default1 = 0x40; // button 1..4 is the default (takes the focus)
constexpr DWORD Default2 = 0x100;
constexpr DWORD Default3 = 0x400;
constexpr DWORD Default4 = 0x1000;
constexpr DWORD AnyDefault = Default1 | Default2 | Default3 | Default4;
// Only the numbered buttons close the box: OK, Escape and the window's
// close command are ignored and the close button is disabled.
constexpr DWORD ButtonsOnly = 0x2000;
constexpr DWORD OwnTitle = 0x4000; // the title is slot 7, else the program's title
constexpr DWORD Help = 0x8000;

// The show and default bits of button n (1..4).
constexpr DWORD ShowButton(int n) { return Button1 << (2 * (n - 1)); }
constexpr DWORD DefaultButton(int n) { return Default1 << (2 * (n - 1)); }
} // namespace ReqStyle

// Result: how the box ended.
namespace ReqResult {
constexpr DWORD SkinLoaded = 0x1;
constexpr DWORD Ticked = 0x2; // the check box was ticked when the box closed
constexpr DWORD Button1 = 0x4;
constexpr DWORD Button2 = 0x8;
constexpr DWORD Button3 = 0x10;
constexpr DWORD Button4 = 0x20;
constexpr DWORD CloseButton = 0x40;    // the "x"
constexpr DWORD OkCommand = 0x80;      // IDOK
constexpr DWORD CancelCommand = 0x100; // IDCANCEL, Escape
constexpr DWORD CloseCommand = 0x200;  // the window's close command
constexpr DWORD HowEnded = 0x3FC;

constexpr DWORD Button(int n) { return Button1 << (n - 1); }
} // namespace ReqResult

// The requester's eight texts.
namespace ReqSlot {
constexpr int Message = 0;
constexpr int Check = 1;
constexpr int Button1 = 2; // buttons 1..4 are slots 2..5
constexpr int Unused = 6;
constexpr int Title = 7;
constexpr int Count = 8;
} // namespace ReqSlot

// The system icons a requester shows (the platform's IDI_ ids).
namespace ReqIcon {
constexpr UINT Hand = 32513;
constexpr UINT Question = 32514;
constexpr UINT Exclamation = 32515;
constexpr UINT Asterisk = 32516;
} // namespace ReqIcon
