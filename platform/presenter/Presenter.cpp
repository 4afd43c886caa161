#include "platform/presenter/Presenter.h"

#include "platform/presenter/DesktopClipboard.h"
#include "platform/presenter/ProgramWindowFocus.h"
#include "platform/user/Clipboard.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Compositor.h"
#include "platform/user/DropFiles.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/ProgramWindows.h"
#include "platform/user/WindowData.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tev::presenter {

namespace {

struct PresenterState {
    SDL_Window* window = nullptr;
    int scale = 1;
    std::function<void()> onClose;
    Uint32 wakeEvent = 0;
    bool forcePresent = true;
    HCURSOR shownCursor = nullptr;
    SDL_Cursor* sdlCursor = nullptr;
    // Files of a drop in progress (between its begin and complete events).
    bool dropping = false;
    std::vector<std::string> droppedFiles;
    // The X window and the message of the desktop's drag that names its
    // point; none when the window is not an X one.
    Display* display = nullptr;
    ::Window xWindow = 0;
    Atom dragPosition = None;
    // The point the drag named last, in screen coordinates.
    bool dragPointKnown = false;
    POINT dragPoint{};
};

PresenterState g;

UINT KeyToVk(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + static_cast<UINT>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + static_cast<UINT>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<UINT>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<UINT>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT: return VK_LSHIFT;
    case SDLK_RSHIFT: return VK_RSHIFT;
    case SDLK_LCTRL: return VK_LCONTROL;
    case SDLK_RCTRL: return VK_RCONTROL;
    case SDLK_LALT: return VK_LMENU;
    case SDLK_RALT: return VK_RMENU;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

// Keys whose Windows scan codes carry the extended bit.
bool IsExtended(SDL_Keycode key)
{
    switch (key) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE: return true;
    default: return false;
    }
}

// The set-1 scan code of the key's position, for the lParam of key messages.
UINT ScanCode(SDL_Scancode sc)
{
    static const UINT letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return letters[sc - SDL_SCANCODE_A];
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return 0x02 + static_cast<UINT>(sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return 0x3B + static_cast<UINT>(sc - SDL_SCANCODE_F1);
    switch (sc) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 0x38;
    case SDL_SCANCODE_UP: return 0x48;
    case SDL_SCANCODE_DOWN: return 0x50;
    case SDL_SCANCODE_LEFT: return 0x4B;
    case SDL_SCANCODE_RIGHT: return 0x4D;
    case SDL_SCANCODE_HOME: return 0x47;
    case SDL_SCANCODE_END: return 0x4F;
    case SDL_SCANCODE_PAGEUP: return 0x49;
    case SDL_SCANCODE_PAGEDOWN: return 0x51;
    case SDL_SCANCODE_INSERT: return 0x52;
    case SDL_SCANCODE_DELETE: return 0x53;
    default: return 0;
    }
}

// One of the program's cursor resources as a colour cursor; null for the system's shapes.
SDL_Cursor* ProgramCursor(HCURSOR cursor)
{
    CursorImage image;
    if (!GetCursorImage(cursor, &image))
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_Cursor* made = SDL_CreateColorCursor(surface, image.hotSpot.x, image.hotSpot.y);
    SDL_FreeSurface(surface);
    return made;
}

void SyncCursor()
{
    HCURSOR cursor = GetCursor();
    if (cursor == g.shownCursor)
        return;
    g.shownCursor = cursor;
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    uintptr_t v = reinterpret_cast<uintptr_t>(cursor);
    if (v == reinterpret_cast<uintptr_t>(IDC_IBEAM))
        id = SDL_SYSTEM_CURSOR_IBEAM;
    else if (v == reinterpret_cast<uintptr_t>(IDC_WAIT))
        id = SDL_SYSTEM_CURSOR_WAIT;
    else if (v == reinterpret_cast<uintptr_t>(IDC_CROSS))
        id = SDL_SYSTEM_CURSOR_CROSSHAIR;
    else if (v == reinterpret_cast<uintptr_t>(IDC_SIZENWSE))
        id = SDL_SYSTEM_CURSOR_SIZENWSE;
    else if (v == reinterpret_cast<uintptr_t>(IDC_SIZENESW))
        id = SDL_SYSTEM_CURSOR_SIZENESW;
    else if (v == reinterpret_cast<uintptr_t>(IDC_SIZEWE))
        id = SDL_SYSTEM_CURSOR_SIZEWE;
    else if (v == reinterpret_cast<uintptr_t>(IDC_SIZENS))
        id = SDL_SYSTEM_CURSOR_SIZENS;
    else if (v == reinterpret_cast<uintptr_t>(IDC_SIZEALL))
        id = SDL_SYSTEM_CURSOR_SIZEALL;
    else if (v == reinterpret_cast<uintptr_t>(IDC_NO))
        id = SDL_SYSTEM_CURSOR_NO;
    else if (v == reinterpret_cast<uintptr_t>(IDC_HAND))
        id = SDL_SYSTEM_CURSOR_HAND;
    SDL_Cursor* next = ProgramCursor(cursor);
    if (!next)
        next = SDL_CreateSystemCursor(id);
    if (!next)
        return;
    SDL_SetCursor(next);
    if (g.sdlCursor)
        SDL_FreeCursor(g.sdlCursor);
    g.sdlCursor = next;
}

void Present()
{
    RECT changed{};
    const ScreenImage& image = ComposeScreen(&changed);
    SDL_Surface* target = SDL_GetWindowSurface(g.window);
    if (!target)
        return;
    int needW = image.width * g.scale, needH = image.height * g.scale;
    int w = 0, h = 0;
    SDL_GetWindowSize(g.window, &w, &h);
    if (w != needW || h != needH) {
        SDL_SetWindowSize(g.window, needW, needH);
        g.forcePresent = true;
        target = SDL_GetWindowSurface(g.window);
        if (!target)
            return;
    }
    if (IsRectEmpty(&changed) && !g.forcePresent)
        return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width,
                                                             image.height, 32, image.width * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
    if (!source)
        return;
    if (g.scale == 1)
        SDL_BlitSurface(source, nullptr, target, nullptr);
    else
        SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(g.window);
    g.forcePresent = false;
}

// SDL's drop events carry no point: on X the drag names it in each of its
// position messages (XdndPosition, root coordinates packed as x << 16 | y).
void WatchDragPositions()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(g.window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    g.display = info.info.x11.display;
    g.xWindow = info.info.x11.window;
    g.dragPosition = XInternAtom(g.display, "XdndPosition", False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// A display that goes away (a logout, a server shut down) leaves every
// thread that talks to it with an error, and X's own answer is exit(): run
// by two threads at once, or with the window thread still painting, it tears
// down the program's objects under them. The program ends there at once.
int OnDisplayLost(Display*)
{
    constexpr char kNote[] = "the program ends: its display went away\n";
    (void)!write(STDERR_FILENO, kNote, sizeof kNote - 1);
    _exit(1);
}

void NoteDragPosition(const SDL_SysWMmsg& msg)
{
    if (msg.subsystem != SDL_SYSWM_X11 || !g.display)
        return;
    const XClientMessageEvent& message = msg.msg.x11.event.xclient;
    if (message.type != ClientMessage || message.window != g.xWindow || message.message_type != g.dragPosition ||
        message.format != 32)
        return;
    const int rootX = static_cast<int>((message.data.l[2] >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(message.data.l[2] & 0xFFFF);
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(g.display, DefaultRootWindow(g.display), g.xWindow, rootX, rootY, &x, &y, &child))
        return;
    g.dragPoint = POINT{x / g.scale, y / g.scale};
    g.dragPointKnown = true;
}

// The files land at the point the drag named, or where the pointer is when
// the desktop named none.
void DeliverDroppedFiles()
{
    POINT pt;
    if (g.dragPointKnown)
        pt = g.dragPoint;
    else
        GetCursorPos(&pt);
    InjectDroppedFiles(g.droppedFiles, pt.x, pt.y);
    g.droppedFiles.clear();
}

// The virtual screen is the presenter's window. When the window covers its
// display, the panels of the desktop (what SDL's usable bounds leave out)
// take the same share of the virtual screen, so the work area excludes them.
void SetScreenFromDisplay(int width, int height)
{
    const int display = SDL_GetWindowDisplayIndex(g.window);
    SDL_Rect bounds{}, usable{};
    RECT screen{0, 0, std::max(1, width), std::max(1, height)}, work = screen;
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(g.window, &windowW, &windowH);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 &&
        SDL_GetDisplayUsableBounds(display, &usable) == 0 && windowW >= bounds.w && windowH >= bounds.h) {
        work.left = (usable.x - bounds.x) / g.scale;
        work.top = (usable.y - bounds.y) / g.scale;
        work.right = screen.right - (bounds.x + bounds.w - usable.x - usable.w) / g.scale;
        work.bottom = screen.bottom - (bounds.y + bounds.h - usable.y - usable.h) / g.scale;
    }
    SetDisplayMonitors({DisplayMonitor{screen, work}});
}

// Centred on the first display; a window larger than the display keeps its
// top left corner (the menu, the start of the movie) on it rather than
// hanging over both edges.
SDL_Point WindowPlace(int width, int height)
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return SDL_Point{static_cast<int>(SDL_WINDOWPOS_UNDEFINED), static_cast<int>(SDL_WINDOWPOS_UNDEFINED)};
    return SDL_Point{bounds.x + std::max(0, (bounds.w - width) / 2), bounds.y + std::max(0, (bounds.h - height) / 2)};
}

void Handle(const SDL_Event& e)
{
    auto sx = [](int v) { return v / g.scale; };
    switch (e.type) {
    case SDL_DROPBEGIN: g.dropping = true; break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            g.droppedFiles.emplace_back(e.drop.file);
            SDL_free(e.drop.file);
        }
        // Without a begin event each file is a drop of its own.
        if (!g.dropping)
            DeliverDroppedFiles();
        break;
    case SDL_DROPCOMPLETE:
        g.dropping = false;
        DeliverDroppedFiles();
        g.dragPointKnown = false;
        break;
    case SDL_SYSWMEVENT:
        if (e.syswm.msg)
            NoteDragPosition(*e.syswm.msg);
        break;
    case SDL_MOUSEMOTION: InjectMouseMove(sx(e.motion.x), sx(e.motion.y)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton b;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: b = MouseButton::Left; break;
        case SDL_BUTTON_RIGHT: b = MouseButton::Right; break;
        case SDL_BUTTON_MIDDLE: b = MouseButton::Middle; break;
        case SDL_BUTTON_X1: b = MouseButton::X1; break;
        default: b = MouseButton::X2; break;
        }
        InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, sx(e.button.x), sx(e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        POINT pt;
        GetCursorPos(&pt);
        int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        if (e.wheel.y)
            InjectMouseWheel(sign * e.wheel.y * WHEEL_DELTA, false, pt.x, pt.y);
        if (e.wheel.x)
            InjectMouseWheel(sign * e.wheel.x * WHEEL_DELTA, true, pt.x, pt.y);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        UINT vk = KeyToVk(e.key.keysym.sym);
        if (vk)
            InjectKey(vk, e.type == SDL_KEYDOWN, ScanCode(e.key.keysym.scancode), IsExtended(e.key.keysym.sym));
        break;
    }
    case SDL_TEXTINPUT: {
        // Plain ASCII comes from the key messages (TranslateMessage); other
        // characters have no key of their own and come as WM_CHAR.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text);
        while (*p) {
            uint32_t cp = *p;
            int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
            cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
            ++p;
            for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p)
                cp = (cp << 6) | (*p & 0x3F);
            if (cp < 0x80)
                continue;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                InjectChar(0xD800 + (cp >> 10));
                InjectChar(0xDC00 + (cp & 0x3FF));
            } else {
                InjectChar(cp);
            }
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            SetScreenFromDisplay(sx(e.window.data1), sx(e.window.data2));
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            g.forcePresent = true;
        break;
    case SDL_QUIT:
        if (g.onClose)
            g.onClose();
        else
            PostQuitMessage(0);
        break;
    default: break;
    }
}

bool IsMouseButton(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP; }

// The events waiting, up to a mouse button's: what follows a click stays
// queued until the program has handled the click, so that keys typed right
// after it go to the window it focused, as the user meant. True when it
// stopped at a button.
bool PumpEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Handle(e);
        if (IsMouseButton(e))
            return true;
    }
    return false;
}

void Wait(DWORD timeoutMs)
{
    if (!g.window)
        return;
    if (PumpEvents())
        return;
    Present();
    SyncCursor();
    SDL_Event e;
    int timeout = timeoutMs == 0xFFFFFFFFu ? -1 : static_cast<int>(std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
    if (timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout)) {
        Handle(e);
        if (IsMouseButton(e))
            return;
    }
    (void)PumpEvents();
}

} // namespace

bool StartPresenter(const PresenterOptions& options)
{
    if (g.window)
        return true;
    // The composed screen is copied to the window as it is: the system's own
    // window buffer does that without a graphics library to load and set up
    // (a fifth of the start-up). The environment may still ask otherwise.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return false;
    g.scale = std::max(1, options.scale);
    g.onClose = options.onClose;
    SDL_Rect display{};
    if (options.fitDisplay && SDL_GetDisplayBounds(0, &display) == 0 && display.w >= g.scale && display.h >= g.scale)
        SetVirtualScreenSize(display.w / g.scale, display.h / g.scale);
    SIZE size = GetVirtualScreenSize();
    const SDL_Point at = WindowPlace(size.cx * g.scale, size.cy * g.scale);
    g.window = SDL_CreateWindow(options.title.c_str(), at.x, at.y, size.cx * g.scale, size.cy * g.scale,
                                SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!g.window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SetScreenFromDisplay(size.cx, size.cy);
    WatchDragPositions();
    if (g.display)
        XSetIOErrorHandler(OnDisplayLost);
    g.wakeEvent = SDL_RegisterEvents(1);
    g.forcePresent = true;
    Uint32 wake = g.wakeEvent;
    MessageWaitHook hook;
    hook.wait = Wait;
    hook.wake = [wake] {
        SDL_Event e{};
        e.type = wake;
        SDL_PushEvent(&e);
    };
    SetThreadMessageWaitHook(hook);
    SetClipboardTextBridge({[](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
                            [](std::string* text) {
                                if (!SDL_HasClipboardText())
                                    return false;
                                char* shared = SDL_GetClipboardText();
                                *text = shared ? shared : "";
                                SDL_free(shared);
                                return !text->empty();
                            }});
    if (g.display && StartDesktopClipboard(g.xWindow)) {
        SetClipboardFilesBridge({OfferDesktopFiles, ReadDesktopFiles});
        SetDesktopDragStarter(StartDesktopDrag);
    }
    if (Display* display = g.display)
        SetProgramWindowFocuser([display](int64_t processId) { return FocusX11WindowOfProcess(display, processId); });
    Present();
    return true;
}

void StopPresenter()
{
    if (!g.window)
        return;
    SetThreadMessageWaitHook(MessageWaitHook{});
    SetClipboardTextBridge({});
    SetClipboardFilesBridge({});
    SetDesktopDragStarter(nullptr);
    SetProgramWindowFocuser(nullptr);
    StopDesktopClipboard();
    if (g.sdlCursor)
        SDL_FreeCursor(g.sdlCursor);
    SDL_DestroyWindow(g.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g = PresenterState{};
}

bool IsPresenterRunning() { return g.window != nullptr; }

void PresentNow()
{
    if (!g.window)
        return;
    (void)PumpEvents();
    Present();
    SyncCursor();
}

bool ReadPresentedPixels(std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (!g.window)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(g.window);
    if (!surface)
        return false;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy)
        return false;
    width = copy->w;
    height = copy->h;
    pixels.resize(size_t(width) * height);
    SDL_LockSurface(copy);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + size_t(y) * width, static_cast<const BYTE*>(copy->pixels) + y * copy->pitch,
                    size_t(width) * 4);
    SDL_UnlockSurface(copy);
    SDL_FreeSurface(copy);
    return true;
}

} // namespace tev::presenter
