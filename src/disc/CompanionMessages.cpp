/*
 * Lets running programs of the same user exchange messages over Unix sockets, one per process,
 * named by its process id in a shared folder. A sender connects, writes one message and waits for
 * the answer while still handling messages sent to its own thread. On the receiving side a
 * listener thread accepts, a short-lived thread per connection reads the message, and a hidden
 * window passes it to the handlers on the UI thread. The state they share has no lock apart from
 * two atomics, so the partner table and the texts belong to the UI thread.
 * RegisterCompanionMessages opens all this and BroadcastCompanionClose takes it down.
 */
#include "disc/CompanionMessages.h"

#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/ProgramWindows.h"
#include "platform/user/Window.h"
#include "platform/win32/ProgramThread.h"
#include "shell/SaveSampleBase.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One message on the socket: this header, the name, the text; the answer is
// the handler's result as a signed 64-bit number.
struct CompanionWireHeader {
    uint32_t magic;
    // The name and the text follow without terminators, so the two lengths alone tell where each
    // ends.
    uint32_t nameLength;
    int64_t wParam;
    int64_t lParam;
    uint32_t textLength;
    uint32_t reserved;
};
// The struct goes over the socket as raw bytes. Its fields add up to 4 + 4 + 8 + 8 + 4 + 4 = 32,
// so there is no padding; changing the layout would break the exchange with programs that use the
// old one.
static_assert(sizeof(CompanionWireHeader) == 32);
constexpr uint32_t kCompanionWireMagic = 0x4E504D43; // "CMPN"
constexpr uint32_t kMaxCompanionName = 64;
// Used three times: for the sender's wait for an answer, for each read of a connection, and for
// the delivery to the UI thread.
constexpr int kCompanionWaitMs = 2000;
constexpr int kMaxCompanionConnections = 2 * companion::kMaxPartners;
// The main frame's own message that starts the program's updater.
constexpr UINT kMainFrameStartUpdater = 0x8CF;
// Set by each command from a partner and used up by the next SendPositionNotice, so a position
// change that follows a partner's command is not sent back to the partners.
constexpr uint16_t kSkipNextPositionNotice = 0x1;
constexpr const char* kCompanionWindowClass = "Tev4CompanionWindow";

// A received message on its way from the listener to the UI thread.
struct CompanionDelivery {
    // The number registered in this process, looked up from the name that came over the socket.
    UINT number;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;
};
constexpr UINT kDeliverCompanionMessage = WM_USER + 1;

struct CompanionPartner {
    CompanionId id;
    // The wParam of the partner's open message; the open messages sent from here carry 0.
    int64_t value;
};

struct CompanionState {
    UINT openNumber = 0, closeNumber = 0, syncNumber = 0;
    uint16_t commandNumber = 0;
    uint16_t flags = 0;
    std::vector<CompanionPartner> partners;
    HWND mainWindow = nullptr;
    // The hidden window that receives the deliveries; mainWindow is only posted the request to
    // start the updater.
    HWND window = nullptr;
    CompanionId own = 0;
    std::string socketPath;
    int listenFd = -1;
    // A byte written to the second end wakes the listener from its endless poll and ends it.
    int stopPipe[2] = {-1, -1};
    std::thread listener;
    // Set as the listener's last act, so that closing can keep handling messages until then
    // instead of blocking in join.
    std::atomic<bool> listenerDone{false};
    std::atomic<int> serving{0}; // connections being handled
    uint16_t heldText = 0;       // the number of the last text sent, 0 none
    std::string incoming;        // the text of the message being handled
    bool burnerReady = false;
    double divisor = 1.0;
    CompanionCommandHandler otherCommands;
};

// One state per process, built at the first call.
CompanionState& Companions()
{
    static CompanionState state;
    return state;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a partner that has gone
// away into a false result; without it the process would get SIGPIPE. A size of 0 succeeds without
// a call, as with an empty text.
bool WriteAllTo(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Succeeds only with the full size. A partner that closes early gives 0 and a receive timeout
// gives -1; both end in false.
bool ReadAllFrom(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

sockaddr_un CompanionAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one character less than the field holds; the zeroed struct supplies the
    // terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

std::string CompanionSocketPath(CompanionId id) { return CompanionFolder() + "/" + std::to_string(id); }

// Lets the UI thread handle what other threads send it (the listener's
// deliveries) while it waits for a partner.
void HandleSentMessages()
{
    MSG msg;
    // PeekMessage runs the handlers of messages sent from other threads as a side effect, while
    // PM_NOREMOVE leaves posted messages in the queue.
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// Sends one message and waits for the partner's handling; false when the
// partner cannot be reached or does not answer in time.
bool SendCompanionMessage(CompanionId to, const char* name, WPARAM wParam, LPARAM lParam, const std::string& text)
{
    const std::string path = CompanionSocketPath(to);
    const sockaddr_un address = CompanionAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const CompanionWireHeader header{
            kCompanionWireMagic,          static_cast<uint32_t>(std::strlen(name)), static_cast<int64_t>(wParam),
            static_cast<int64_t>(lParam), static_cast<uint32_t>(text.size()),       0};
        if (WriteAllTo(fd, &header, sizeof header) && WriteAllTo(fd, name, header.nameLength) &&
            WriteAllTo(fd, text.data(), text.size())) {
            // Starts once the message is written, so it limits only the wait for the answer.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCompanionWaitMs);
            pollfd ready{fd, POLLIN, 0};
            while (std::chrono::steady_clock::now() < deadline) {
                // Waits in slices of 10 ms with message handling between them. If two programs
                // send to each other at once, each must handle the other's message while it waits;
                // otherwise both would run into the timeout.
                HandleSentMessages();
                if (::poll(&ready, 1, 10) > 0) {
                    int64_t result = 0;
                    // Only the arrival of the answer counts; its value is dropped. A partner that
                    // closes without answering also ends the poll, and the read then fails.
                    answered = ReadAllFrom(fd, &result, sizeof result);
                    break;
                }
            }
        }
    }
    ::close(fd);
    return answered;
}

// Every program's socket in the folder but the own one.
std::vector<CompanionId> ListeningCompanions()
{
    std::vector<CompanionId> found;
    std::error_code error;
    const std::string folder = CompanionFolder();
    if (folder.empty())
        return found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long long id = std::strtoll(name.c_str(), &end, 10);
        // The whole file name must be a positive decimal number: "123" passes, "123.old" does not
        // because end stops at the dot. The socket of a program that has ended may still be
        // listed; sending to it fails at connect.
        if (end && *end == 0 && id > 0 && id != Companions().own && entry.is_socket(error))
            found.push_back(id);
    }
    return found;
}

// Asks the kernel who is at the other end, so the answer does not rest on anything the partner
// sends.
bool IsSameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Names travel over the socket and each program turns them into its own registered numbers. An
// unknown name gives 0, on which the connection is dropped.
UINT RegisteredNumberOf(const std::string& name)
{
    const CompanionState& s = Companions();
    if (name == companion::kOpenMessage)
        return s.openNumber;
    if (name == companion::kCloseMessage)
        return s.closeNumber;
    if (name == companion::kSyncMessage)
        return s.syncNumber;
    return 0;
}

// Reads one message of a connection and hands it to the UI thread.
void ServeCompanionConnection(int fd)
{
    // Limits each read to 2 seconds, so a partner that connects and stays silent does not hold the
    // thread for good.
    timeval timeout{kCompanionWaitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    CompanionWireHeader header{};
    // The user is checked before anything is read, and both lengths before memory is set aside for
    // them.
    if (!IsSameUser(fd) || !ReadAllFrom(fd, &header, sizeof header) || header.magic != kCompanionWireMagic ||
        header.nameLength > kMaxCompanionName || header.textLength > companion::kMaxText)
        return;
    std::string name(header.nameLength, '\0'), text(header.textLength, '\0');
    if (!ReadAllFrom(fd, name.data(), name.size()) || !ReadAllFrom(fd, text.data(), text.size()))
        return;
    CompanionDelivery delivery{RegisteredNumberOf(name), static_cast<WPARAM>(header.wParam),
                               static_cast<LPARAM>(header.lParam), std::move(text)};
    // Closing without an answer makes the sender's SendCompanionMessage return false.
    if (!delivery.number)
        return;
    // Starts at 0, which is the answer the partner gets when the UI thread sets no result in time.
    DWORD_PTR result = 0;
    SendMessageTimeout(Companions().window, kDeliverCompanionMessage, 0, reinterpret_cast<LPARAM>(&delivery),
                       SMTO_NORMAL, kCompanionWaitMs, &result);
    const int64_t answer = static_cast<int64_t>(result);
    WriteAllTo(fd, &answer, sizeof answer);
}

void ListenForCompanions(int listenFd, int stopFd)
{
    pollfd watched[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    // Waits without a timeout. The stop byte is not read, as its mere presence ends the loop; a
    // failing poll ends it too.
    while (::poll(watched, 2, -1) >= 0 && !(watched[1].revents & POLLIN)) {
        if (!(watched[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Each connection on its own thread: a handler that answers a partner
        // waits for it, and the partner may send again meanwhile.
        std::atomic<int>& serving = Companions().serving;
        // Only this thread raises the count, so it cannot pass the limit between the test and the
        // increment. A partner that is turned away sees its connection closed without an answer.
        if (serving >= kMaxCompanionConnections) {
            ::close(fd);
            continue;
        }
        // Counted before the thread starts: otherwise CloseListeningSocket could see 0 while a
        // connection is still about to be served.
        ++serving;
        StartProgramThread([fd, &serving] {
            ServeCompanionConnection(fd);
            ::close(fd);
            // Comes last, because CloseListeningSocket takes a count of 0 to mean that no
            // connection still needs the window.
            --serving;
        }).detach();
    }
}

LRESULT CALLBACK CompanionWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CompanionState& s = Companions();
    if (msg == kDeliverCompanionMessage) {
        // The text belongs to this message, also while a handler that sends
        // and waits lets a later message through.
        const auto* delivery = reinterpret_cast<const CompanionDelivery*>(lParam);
        std::string outer = std::exchange(s.incoming, delivery->text);
        // Calls itself with the registered number, so a delivered message takes the same branches
        // below as one sent to the window directly.
        const LRESULT result = CompanionWindowProc(hwnd, delivery->number, delivery->wParam, delivery->lParam);
        s.incoming = std::move(outer);
        return result;
    }
    // The numbers are 0 until they are registered, so message 0 must not match them.
    if (msg != 0 && msg == s.openNumber)
        return OnCompanionOpen(wParam, lParam);
    if (msg != 0 && msg == s.closeNumber)
        return OnCompanionClose(wParam, lParam);
    if (msg != 0 && msg == s.syncNumber)
        return OnCompanionCommand(wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND CreateCompanionWindow()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = &CompanionWindowProc;
    wc.lpszClassName = kCompanionWindowClass;
    // The result is ignored: after closing and registering again the class already exists, and
    // CreateWindowEx can still use it.
    RegisterClass(&wc);
    return CreateWindowEx(0, kCompanionWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

bool OpenListeningSocket(CompanionState& s)
{
    const std::string folder = CompanionFolder();
    if (folder.empty())
        return false;
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // A folder another user made (or opened up) is not ours to listen in.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    ::chmod(folder.c_str(), 0700);
    // The file is removed first because bind fails on an existing path, such as one left by an
    // ended process that had the same id.
    s.socketPath = CompanionSocketPath(s.own);
    ::unlink(s.socketPath.c_str());
    const sockaddr_un address = CompanionAddress(s.socketPath);
    s.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s.listenFd < 0 || ::bind(s.listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.listenFd, companion::kMaxPartners) != 0 || ::pipe2(s.stopPipe, O_CLOEXEC) != 0) {
        // Resets listenFd to -1 on failure, which CloseListeningSocket and BroadcastCompanionClose
        // read as not listening.
        if (s.listenFd >= 0)
            ::close(s.listenFd);
        s.listenFd = -1;
        return false;
    }
    s.listenerDone = false;
    // The descriptors are passed by value, so the listener does not read fields that the UI thread
    // later resets.
    s.listener = StartProgramThread([&s, fd = s.listenFd, stop = s.stopPipe[0]] {
        ListenForCompanions(fd, stop);
        s.listenerDone = true;
    });
    return true;
}

void CloseListeningSocket(CompanionState& s)
{
    if (s.listenFd < 0)
        return;
    const char stop = 1;
    (void)!::write(s.stopPipe[1], &stop, 1);
    // The listener may be delivering a message to this thread: let it through.
    while (!s.listenerDone || s.serving > 0) {
        HandleSentMessages();
        std::this_thread::yield();
    }
    // The descriptors are closed only after the join, since the listener polls them until it ends.
    s.listener.join();
    ::close(s.listenFd);
    ::close(s.stopPipe[0]);
    ::close(s.stopPipe[1]);
    s.listenFd = -1;
    s.stopPipe[0] = s.stopPipe[1] = -1;
    ::unlink(s.socketPath.c_str());
}

// A partner that does not answer does not stop the others but costs its full wait: three silent
// ones hold the caller for about 6 seconds.
void SendToEveryPartner(WPARAM command, LPARAM argument, const std::string& text)
{
    CompanionState& s = Companions();
    // A handler may change the table while a send waits: send to a copy.
    const std::vector<CompanionPartner> partners = s.partners;
    for (const CompanionPartner& partner : partners)
        if (partner.id)
            SendCompanionMessage(partner.id, companion::kSyncMessage, command, argument, text);
}

void SendTextCommand(WPARAM command, const std::string& text)
{
    CompanionState& s = Companions();
    // A text over the limit is not sent and leaves 0, meaning that no text is held.
    s.heldText = 0;
    if (text.size() > companion::kMaxText)
        return;
    // Numbers of the held texts, as the atoms they stand in for.
    static uint16_t next = 0;
    // Keeps the numbers within 0xC000 to 0xFFFF: the first is 0xC001, and after 0xFFFF comes
    // 0xC000. So a number is never 0, the value for none. It is assigned even when there is no
    // partner to send to.
    s.heldText = static_cast<uint16_t>(0xC000 | (++next & 0x3FFF));
    if (!s.partners.empty())
        SendToEveryPartner(command, s.heldText, text);
}

} // namespace

// Empty when the session has no runtime folder; callers take that to mean that no companions can
// be reached.
std::string CompanionFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    return std::string(runtime) + "/tev4-companions";
}

bool RegisterCompanionMessages(HWND mainWindow)
{
    CompanionState& s = Companions();
    s.openNumber = RegisterWindowMessage(companion::kOpenMessage);
    s.closeNumber = RegisterWindowMessage(companion::kCloseMessage);
    s.syncNumber = RegisterWindowMessage(companion::kSyncMessage);
    SetCompanionPositionDivisor(SaveSampleBase.SyncFX);
    s.mainWindow = mainWindow;
    // Must be set before the socket opens, as the socket's name is built from it and
    // ListeningCompanions uses it to leave this program out.
    s.own = ::getpid();
    s.partners.clear();
    s.flags = 0;
    if (!s.window)
        s.window = CreateCompanionWindow();
    if (!s.window || !OpenListeningSocket(s))
        return false;
    // Announced only once the own socket listens, because partners reply by sending an open
    // message of their own to it.
    for (CompanionId id : ListeningCompanions())
        SendCompanionMessage(id, companion::kOpenMessage, 0, static_cast<LPARAM>(s.own), {});
    s.commandNumber = static_cast<uint16_t>(s.syncNumber & 0xFFFF);
    return true;
}

void BroadcastCompanionClose()
{
    CompanionState& s = Companions();
    if (s.listenFd < 0)
        return;
    // Goes by the sockets in the folder, not by the partner table, so programs that never got into
    // the table are told too.
    for (CompanionId id : ListeningCompanions())
        SendCompanionMessage(id, companion::kCloseMessage, 0, static_cast<LPARAM>(s.own), {});
    CloseListeningSocket(s);
    // Destroyed only after the socket is closed, since connection threads deliver to this window
    // until then.
    if (s.window)
        DestroyWindow(s.window);
    s.window = nullptr;
    s.partners.clear();
}

LRESULT OnCompanionOpen(WPARAM wParam, LPARAM lParam)
{
    CompanionState& s = Companions();
    const CompanionId id = static_cast<CompanionId>(lParam);
    // A program does not become its own partner; an id of 0 is ignored.
    if (id == 0 || id == s.own)
        return 1;
    for (const CompanionPartner& partner : s.partners)
        if (partner.id == id)
            return 1;
    // The table is full: an eleventh program is not heard.
    if (static_cast<int>(s.partners.size()) >= companion::kMaxPartners)
        return 1;
    // Entered before the reply goes out, because the reply can bring back another open message
    // while it waits. When A opens to B, B adds A and replies, A adds B and replies in turn, and B
    // then finds A in its table and stops. Without the entry the two would go on answering each
    // other.
    s.partners.push_back({id, static_cast<int64_t>(wParam)});
    s.commandNumber = static_cast<uint16_t>(s.syncNumber & 0xFFFF);
    SendCompanionMessage(id, companion::kOpenMessage, 0, static_cast<LPARAM>(s.own), {});
    return 1;
}

LRESULT OnCompanionClose(WPARAM, LPARAM lParam)
{
    std::vector<CompanionPartner>& partners = Companions().partners;
    for (auto p = partners.begin(); p != partners.end(); ++p)
        if (p->id == static_cast<CompanionId>(lParam)) {
            // Erasing invalidates the iterator, so the loop must end here. OnCompanionOpen keeps
            // ids unique, so there is no second entry to find.
            partners.erase(p);
            break;
        }
    return 1;
}

LRESULT OnCompanionCommand(WPARAM wParam, LPARAM lParam)
{
    CompanionState& s = Companions();
    // Set for each command, whatever it is, before any handler runs, so a position notice sent
    // from within the handler is already held back.
    s.flags |= kSkipNextPositionNotice;
    // The restart program's hand-over (613 to 619) runs on the channel the
    // program opened to its child alone, which tells it is ready as it
    // starts: a partner's 616 here takes no part in it.
    if (wParam == companion::kBurnerReady)
        s.burnerReady = true;
    else if (wParam == companion::kStartUpdater && s.mainWindow)
        PostMessage(s.mainWindow, kMainFrameStartUpdater, 0, 0);
    else if (s.otherCommands)
        s.otherCommands(wParam, lParam, s.incoming);
    return 1;
}

void SendPositionNotice(int64_t position)
{
    CompanionState& s = Companions();
    // Divides and cuts toward zero: with a divisor of 1000, position 2500 goes out as 2 and -1500
    // as -1.
    const int64_t value = s.divisor != 0.0 ? static_cast<int64_t>(std::trunc(position / s.divisor)) : position;
    if (!(s.flags & kSkipNextPositionNotice) && !s.partners.empty())
        SendToEveryPartner(companion::kPositionNotice, static_cast<LPARAM>(value), {});
    // Cleared whether or not anything was sent, so a partner's command holds back one notice at
    // most.
    s.flags &= static_cast<uint16_t>(~kSkipNextPositionNotice);
}

void SendViewPositionNotice(ProjektInfo* project)
{
    // Reports the left edge of the project's range in milliseconds, before the divisor is applied.
    if (project)
        SendPositionNotice(static_cast<int64_t>(ProjektSamplesToMilliseconds(project, project->RangeInfo.ri_Left)));
}

void SendTextToPartners(const std::string& text) { SendTextCommand(companion::kEditorText, text); }

int SendCommandLineToPartners(const std::string& text)
{
    SendTextCommand(companion::kBurnerCommandLine, text);
    // The number of partners in the table, not of those that answered.
    return GetPartnerCount();
}

void FocusFirstPartner()
{
    const CompanionState& s = Companions();
    if (!s.partners.empty())
        FocusProgramWindow(s.partners.front().id);
}

void AskPartnersReady() { SendToEveryPartner(companion::kAskReady, 0, {}); }

void SendCommandToPartners(WPARAM command, LPARAM argument) { SendToEveryPartner(command, argument, {}); }

void SetCompanionCommandHandler(CompanionCommandHandler handler) { Companions().otherCommands = std::move(handler); }

int GetPartnerCount() { return static_cast<int>(Companions().partners.size()); }

// A bad index throws std::out_of_range; a negative one does too, since the cast makes it huge.
CompanionId GetPartner(int index) { return Companions().partners.at(static_cast<size_t>(index)).id; }

int64_t GetPartnerValue(int index) { return Companions().partners.at(static_cast<size_t>(index)).value; }

// Refers to the live text, which is swapped when the message has been handled. A handler that
// needs it longer must copy it.
const std::string& IncomingCompanionText() { return Companions().incoming; }

// A partner's message can only set the flag, so clearing it is left to callers of this function.
void SetBurnerReady(bool ready) { Companions().burnerReady = ready; }

bool IsBurnerReady() { return Companions().burnerReady; }

// Zero becomes 1.0, so positions then go out undivided and SendPositionNotice does not divide by
// zero.
void SetCompanionPositionDivisor(double divisor) { Companions().divisor = divisor == 0.0 ? 1.0 : divisor; }
