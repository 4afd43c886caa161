// Message-only windows that hear the change messages of the media
// database's watched objects, with the database events dispatched while
// a test waits for them.
#pragma once

#include "mediadb/DBAccessMap.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace tev::test {

class MediaDbMessageWindows {
public:
    static constexpr UINT kChanged = WM_APP + 7;

    MediaDbMessageWindows()
    {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            return DefWindowProc(window, message, wParam, lParam);
        };
        windowClass.lpszClassName = "Tev.MediaDbEvents";
        RegisterClass(&windowClass);
        for (HWND& window : windows)
            window = CreateWindowEx(0, "Tev.MediaDbEvents", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~MediaDbMessageWindows()
    {
        for (HWND window : windows)
            if (window)
                DestroyWindow(window);
    }

    // The wParams of the change messages the window gets within a while;
    // lParams, when asked, go to the second list.
    static std::vector<WPARAM> Heard(HWND window, size_t expected, std::vector<LPARAM>* parameters = nullptr)
    {
        std::vector<WPARAM> heard;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Once the expected ones came, a little longer for any others.
        auto quiet = std::chrono::steady_clock::time_point::max();
        while (std::chrono::steady_clock::now() < std::min(deadline, quiet)) {
            zqdba::DispatchEvents();
            MSG message{};
            while (PeekMessage(&message, window, kChanged, kChanged, PM_REMOVE)) {
                heard.push_back(message.wParam);
                if (parameters)
                    parameters->push_back(message.lParam);
            }
            if (heard.size() >= expected && quiet == std::chrono::steady_clock::time_point::max())
                quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return heard;
    }

    HWND windows[2] = {};
};

} // namespace tev::test
