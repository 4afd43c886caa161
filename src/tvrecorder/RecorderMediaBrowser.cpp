/*
 * Runs the explorer of the recorder's media pages: it creates the browser through a registered
 * maker, opens a location in it and keeps the title and the back and forward buttons in step. One
 * browser object serves the video, photo and music pages until it is closed. The current location
 * outlives it in m_browseLocation, so the next opening continues there. Disk folders are also
 * written to the setting of the page last opened.
 */
#include "tvrecorder/RecorderMediaBrowser.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderExplorerShow.h"
#include "tvrecorder/VCRControlsContainer.h"

#include "shell/SaveSampleBase.h"

#include <cstdio>

#include <utility>

namespace {

RecorderMediaBrowserMaker& Maker()
{
    // Built on first use, so a maker can be registered even while other static objects are still
    // being initialised.
    static RecorderMediaBrowserMaker maker;
    return maker;
}

} // namespace

void SetRecorderMediaBrowserMaker(RecorderMediaBrowserMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<IRecorderMediaBrowser> MakeRecorderMediaBrowser(CRecorder* recorder)
{
    return Maker() ? Maker()(recorder) : nullptr;
}

bool CRecorder::OpenMediaBrowser(UINT mode)
{
    if (mode != ID_RECORDER_BROWSE_VIDEO && mode != ID_RECORDER_BROWSE_PHOTO && mode != ID_RECORDER_BROWSE_MUSIC)
        return false;
    m_browseMode = mode;
    // An existing browser is reused when the page changes. If creation fails the pointer is
    // cleared, so the other methods see no browser and the next call tries again.
    if (!m_mediaBrowser) {
        m_mediaBrowser = MakeRecorderMediaBrowser(this);
        if (!m_mediaBrowser || !m_mediaBrowser->Create(this)) {
            m_mediaBrowser.reset();
            return false;
        }
    }
    if (m_browseLocation.empty())
        m_browseLocation = "db::";
    m_mediaBrowser->SetKeyNavigation(mode != ID_RECORDER_BROWSE_MUSIC);
    m_mediaBrowser->OpenLocation(m_browseLocation);
    // The location is read back because the title and the next opening go by where the browser
    // says it is, not by what was requested.
    m_browseLocation = m_mediaBrowser->GetCurrentLocation();
    SetExplorerTitle(m_browseLocation);
    if (mode == ID_RECORDER_BROWSE_MUSIC)
        m_mediaBrowser->SetupDetailColumns();
    return true;
}

void CRecorder::KeepPageFolder()
{
    if (!m_mediaBrowser)
        return;
    m_browseLocation = m_mediaBrowser->GetCurrentLocation();
    // A folder of the disk is kept for the page as the place to start next time.
    const std::string& location = m_browseLocation;
    // "fs::/video/a" becomes "/video/a". A database location keeps its "db::" and so fails the
    // test for a leading slash, leaving the page's setting unchanged.
    const std::string folder = location.rfind("fs::", 0) == 0 ? location.substr(4) : location;
    if (!folder.empty() && folder[0] == '/')
        std::snprintf(MediaPageFolder(m_browseMode, true), MAX_PATH, "%s", folder.c_str());
}

void CRecorder::CloseMediaBrowser()
{
    if (!m_mediaBrowser)
        return;
    // Must come before the reset, since the location is asked of the browser itself.
    KeepPageFolder();
    m_mediaBrowser.reset();
}

void CRecorder::BrowseUp()
{
    if (m_mediaBrowser && !m_mediaBrowser->IsAtTopDatabaseView())
        m_mediaBrowser->GoUpOneLevel();
}

void CRecorder::OpenPageFolder()
{
    if (!m_mediaBrowser || !m_pControlsContainer)
        return;
    const UINT page = m_pControlsContainer->CurrentPage();
    // The range test relies on the video, photo and music ids being consecutive in that order.
    if (page < ID_RECORDER_BROWSE_VIDEO || page > ID_RECORDER_BROWSE_MUSIC)
        return;
    const std::string folder = MediaPageFolder(page, false);
    if (folder.empty())
        return;
    // The configured folder also replaces the page's last one, so both settings agree from here
    // on.
    std::snprintf(MediaPageFolder(page, true), MAX_PATH, "%s", folder.c_str());
    m_mediaBrowser->OpenLocation(folder);
    m_browseLocation = m_mediaBrowser->GetCurrentLocation();
    SetExplorerTitle(m_browseLocation);
    UpdateRemoteSubDialogs();
}

// Drops the four-character prefix and turns the line breaks between levels into arrows:
// "db::Music\nAlbums" is shown as ">> Music >> Albums", and "fs::/video" as "/video". The title is
// set even without a browser; the buttons need one to ask.
void CRecorder::SetExplorerTitle(const std::string& location)
{
    std::string text = location;
    const bool database = text.rfind("db::", 0) == 0;
    if (database || text.rfind("fs::", 0) == 0)
        text.erase(0, 4);
    std::string joined;
    for (const char c : text) {
        if (c == '\n')
            joined += " >> ";
        else
            joined += c;
    }
    if (database)
        joined = ">> " + joined;
    ::SetDlgItemText(m_hWnd, int(ID_RECORDER_BROWSE_TITLE), joined.c_str());
    if (!m_mediaBrowser)
        return;
    if (HWND back = ::GetDlgItem(m_hWnd, int(ID_RECORDER_BROWSE_BACK)))
        ::EnableWindow(back, m_mediaBrowser->CanGoBack());
    if (HWND forward = ::GetDlgItem(m_hWnd, int(ID_RECORDER_BROWSE_FORWARD)))
        ::EnableWindow(forward, m_mediaBrowser->CanGoForward());
}
