/*
 * Gives the control tests a parent window, banded pictures, simulated input, clock steps and a
 * view of the composed screen. Input and clock helpers pump the message queue after each change,
 * and the sampling helpers pump before they compose, so a test sees the painted result of what it
 * just did. WriteScreenPng composes anew and passes the image to WriteImagePng, which neither
 * pumps nor composes and so also serves for a screen kept from earlier.
 */
#include "ControlFixture.h"

#include "platform/user/Compositor.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <algorithm>

namespace tev::test {

namespace {
const char* PlainClass()
{
    // The static's initializer runs once, so the class is registered a single time however many
    // parents the tests create.
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "ControlTestParent";
        RegisterClass(&wc);
        return "ControlTestParent";
    }();
    return name;
}
} // namespace

RecordingParent::RecordingParent(int x, int y, int width, int height, DWORD extraStyle)
{
    CreateEx(0, PlainClass(), "parent", WS_POPUP | WS_VISIBLE | extraStyle, x, y, width, height, nullptr, nullptr);
}

RecordingParent::~RecordingParent()
{
    // Destroyed here and not left to the base destructor, where WindowProc would no longer resolve
    // to this class's override.
    if (GetSafeHwnd())
        DestroyWindow();
}

LRESULT RecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the range check below, so a private message can be both logged and answered.
    if (std::find(logged.begin(), logged.end(), message) != logged.end())
        messages.push_back({message, wParam, lParam});
    if (message >= 0x9000 && message < 0xA000)
        return answer;
    return CWnd::WindowProc(message, wParam, lParam);
}

std::unique_ptr<CZQ_DIB> MakeStrip(int width, int height, const std::vector<COLORREF>& colours)
{
    auto dib = std::make_unique<CZQ_DIB>();
    const int count = static_cast<int>(colours.size());
    if (!dib->Create(width * count, height, 24, 0))
        return nullptr;
    for (int row = 0; row < height; ++row) {
        BYTE* p = dib->GetRowAddress(row);
        for (int x = 0; x < width * count; ++x, p += 3) {
            // Integer division picks the slice: with width 16, x 15 gives colour 0 and x 16 gives
            // colour 1. The bytes then go in as blue, green, red, the order of a 24-bit DIB.
            COLORREF c = colours[static_cast<size_t>(x / width)];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return dib;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void LeftMouse(int x, int y, int button)
{
    if (button == 0)
        InjectMouseMove(x, y);
    else
        InjectMouseButton(MouseButton::Left, button > 0, x, y);
    PumpMessages();
}

void AdvanceClock(unsigned ms, unsigned step)
{
    // The last step is cut to what is left: 12 ms in steps of 5 advance by 5, 5 and 2. The step
    // must be above zero for the loop to end.
    for (unsigned done = 0; done < ms; done += step) {
        AdvanceUserClock(std::min(step, ms - done));
        PumpMessages();
    }
}

COLORREF PixelAt(int x, int y)
{
    PumpMessages();
    return ComposeScreen().ColorAt(x, y);
}

int CountColor(RECT area, COLORREF colour)
{
    PumpMessages();
    const ScreenImage& screen = ComposeScreen();
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += screen.ColorAt(x, y) == colour;
    return count;
}

} // namespace tev::test

#include <png.h>

#include <cstdio>

namespace tev::test {

bool WriteScreenPng(const char* path, RECT area)
{
    PumpMessages();
    return WriteImagePng(path, ComposeScreen(), area);
}

bool WriteImagePng(const char* path, const ScreenImage& screen, RECT area)
{
    // Clips to the screen first; a rectangle with nothing left returns false before a file is
    // created.
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, screen.width);
    area.bottom = std::min<LONG>(area.bottom, screen.height);
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(w) * 3);
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                COLORREF c = screen.ColorAt(x, y);
                // The row buffer starts at the area's left edge, and PNG wants red first, the
                // reverse of MakeStrip.
                png_byte* p = &row[static_cast<size_t>(x - area.left) * 3];
                p[0] = GetRValue(c);
                p[1] = GetGValue(c);
                p[2] = GetBValue(c);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    std::fclose(file);
    return ok;
}

} // namespace tev::test
