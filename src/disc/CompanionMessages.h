// Short commands between this program and its companion programs (the
// burning program above all) that run at the same time. Each program
// listens on a Unix-domain socket of its own in the user's runtime folder
// ($XDG_RUNTIME_DIR/tev4-companions, 0700); a broadcast reaches every
// socket there. A message carries the registered message's name, its two
// numbers and, for the text commands, the whole text; it arrives as that
// registered message at the program's companion window on its UI thread,
// and the sender waits (two seconds at most, handling what is sent to it
// meanwhile) until the partner has handled it. Only programs of the same
// user are heard.
#pragma once

#include "platform/user/UserTypes.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <functional>
#include <string>

struct ProjektInfo;

// A partner is known by its process id: the "window" its messages name.
using CompanionId = int64_t;

namespace companion {
constexpr const char* kOpenMessage = "CmOpenMessage";
constexpr const char* kCloseMessage = "CmCloseMessage";
constexpr const char* kSyncMessage = "CmSyncMessage";
constexpr int kMaxPartners = 10;
// Commands (the wParam of the sync message).
constexpr WPARAM kPositionNotice = 100;
constexpr WPARAM kEditorText = 308;
constexpr WPARAM kBurnerCommandLine = 502;
constexpr WPARAM kAskReady = 503;
constexpr WPARAM kBurnerReady = 504;
constexpr WPARAM kStartUpdater = 620;
// The longest text a message may carry.
constexpr uint32_t kMaxText = 1 << 20;
} // namespace companion

// The folder of the programs' sockets ("" when the user has no runtime
// folder: the program then has no partners).
std::string CompanionFolder();

// Start-up: the listening socket, the companion window, the announcement to
// every program already running (which answer and so become partners).
// `mainWindow` gets the updater request; it may be null.
bool RegisterCompanionMessages(HWND mainWindow);
// Exit: says goodbye to every program and closes the socket.
void BroadcastCompanionClose();

// The handlers of the three messages (each answers 1).
LRESULT OnCompanionOpen(WPARAM wParam, LPARAM lParam);
LRESULT OnCompanionClose(WPARAM wParam, LPARAM lParam);
LRESULT OnCompanionCommand(WPARAM wParam, LPARAM lParam);

// Command 100: a position in milliseconds, divided by the "SyncFX" divisor;
// the first notice after a partner's command is swallowed.
void SendPositionNotice(int64_t position);
void SendViewPositionNotice(ProjektInfo* project);
// Commands 308 and 502: the text goes to every partner whole.
void SendTextToPartners(const std::string& text);
int SendCommandLineToPartners(const std::string& text);
// Command 503; a ready burner's 504 has been handled when this returns.
void AskPartnersReady();
// Any command with its argument to every partner, each handling it before
// the next is sent.
void SendCommandToPartners(WPARAM command, LPARAM argument);
// Another program of the family (the burning program) takes the commands
// this program leaves alone: command, argument, the message's text. Null
// for none.
using CompanionCommandHandler = std::function<void(WPARAM, LPARAM, const std::string&)>;
void SetCompanionCommandHandler(CompanionCommandHandler handler);

int GetPartnerCount();
// The keyboard focus to the first partner's window.
void FocusFirstPartner();
CompanionId GetPartner(int index);
// The announcement's value of a partner.
int64_t GetPartnerValue(int index);
// The text of the message being handled ("" outside a handler).
const std::string& IncomingCompanionText();

// The burner's answer to the ready question.
void SetBurnerReady(bool ready);
bool IsBurnerReady();

// The divisor of the position notices (0 is taken as 1).
void SetCompanionPositionDivisor(double divisor);
