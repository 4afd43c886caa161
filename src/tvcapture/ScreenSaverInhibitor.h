// Keeps the desktop's screen saver (and its power saving) off while a
// capture or an export runs, through the desktop's ScreenSaver service on
// the session bus. Without a session bus nothing happens.
#pragma once

#include <cstdint>
#include <mutex>

struct DBusConnection;

class CScreenSaverInhibitor {
public:
    CScreenSaverInhibitor() = default;
    ~CScreenSaverInhibitor();
    CScreenSaverInhibitor(const CScreenSaverInhibitor&) = delete;
    CScreenSaverInhibitor& operator=(const CScreenSaverInhibitor&) = delete;

    // True when the service took the request (or already holds ours).
    bool Inhibit(const char* reason);
    // Hands the request back; nothing when none is held.
    void UnInhibit();
    bool IsInhibited() const;

private:
    void Disconnect();

    mutable std::mutex m_lock;
    DBusConnection* m_connection = nullptr;
    uint32_t m_cookie = 0;
    bool m_inhibited = false;
};

// The program's one inhibitor.
CScreenSaverInhibitor& GetScreenSaverInhibitor();
