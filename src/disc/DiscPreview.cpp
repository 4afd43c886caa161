/*
 * Serves the disc-maker module's callbacks for a movie: single frames rendered and copied into the
 * module's bitmap, a played range, and chapter markers read and changed by number. Preview state
 * lives in one static record; its active pointer tells whether a session is open, and start, stop
 * and the player's events meet there. Opening a session keeps the movie's start and end markers,
 * playing moves them to the previewed range, and closing puts them back. Played positions arrive
 * through a listener and become chapter notices, which need an active session with a notice
 * function.
 */
#include "disc/DiscPreview.h"

#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMakerVideoModeOwner.h"
#include "disc/DiscMovies.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "listeners/DiscServices.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ListenerInterfaces.h"
#include "listeners/ProgramNotify.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "video/VideoEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kPreviewPlayMode = 8;
constexpr uint32_t kShowFrameFlags = 16;

struct PreviewSession {
    RECT rect{};
    void* dc = nullptr;
    PreviewNoticeFn notice = nullptr;
    void* user = nullptr;
    int32_t start = 0, end = 0;
    // -1 in both means that nothing is kept. Opening fills them just in that state, so a second
    // start before a close does not take the previewed range for the user's own markers.
    int32_t savedStart = -1, savedEnd = -1;
    ProjektInfo* movie = nullptr; // the movie the session plays
};

struct PreviewState {
    PreviewSession session;
    PreviewSession* active = nullptr;
    int playStepMode = 0;
    // The preview's window and video output: one at most, made on the
    // first preview, gone when the edit tab hides.
    std::unique_ptr<CDiscMakerVideoModeOwner> owner;
    int32_t lastPlayed = -1; // the position of the buffer played before
};

PreviewState& Preview()
{
    static PreviewState state;
    return state;
}

int32_t RoundUpToFour(int32_t value) { return (value + 3) & ~3; }

// Rows of a 24-bit bitmap are padded to 4 bytes: 5 pixels take 15 bytes and a stride of 16.
int32_t DibStride(int32_t width) { return (width * 3 + 3) & ~3; }

// The row of a 24-bit bitmap counted from the top.
uint8_t* DibRow(uint8_t* bits, int32_t width, int32_t height, int32_t y)
{
    // A negative height marks a top-down bitmap, a positive one has its bottom row first: with
    // height 4 row 0 lies at index 3, with height -4 at index 0.
    const int32_t rows = height < 0 ? -height : height;
    return bits + static_cast<size_t>(height < 0 ? y : rows - 1 - y) * static_cast<size_t>(DibStride(width));
}

// Copies a rectangle of the frame into the module's bitmap: the target is
// held to the bitmap's own width and height.
void CopyFrameRect(IZQVideoFrame* frame, const RECT& source, const TDibHeader& header, uint8_t* bits,
                   const RECT& target)
{
    const BITMAPINFOHEADER* format = frame->GetFormat();
    BYTE* from = frame->GetBits();
    const int32_t rows = header.height < 0 ? -header.height : header.height;
    const int32_t frameWidth = frame->GetBufferWidth() ? frame->GetBufferWidth() : format->biWidth;
    for (int32_t y = 0; y < target.bottom - target.top; ++y) {
        const int32_t ty = target.top + y, sy = source.top + y;
        if (ty < 0 || ty >= rows || sy < 0 || sy >= std::abs(format->biHeight))
            continue;
        const int32_t left = std::max<int32_t>(target.left, 0);
        const int32_t right = std::min<int32_t>(target.right, header.width);
        if (right <= left)
            continue;
        // Pixels cut off at the target's left are skipped in the source too: a target starting at
        // -2 reads from source.left + 2, so the picture does not shift.
        const int32_t sx = source.left + (left - target.left);
        const int32_t count = std::min<int32_t>(right - left, frameWidth - sx);
        if (count <= 0)
            continue;
        std::memcpy(DibRow(bits, header.width, header.height, ty) + left * 3,
                    DibRow(from, frameWidth, format->biHeight, sy) + sx * 3, static_cast<size_t>(count) * 3);
    }
}

// Fits one axis of a rendered frame to its target without scaling: a smaller frame is centred in
// the target, a larger one loses its borders. A frame of 100 in a target 0..120 lands at 10..110;
// a frame of 104 in a target of 100 is read from 2 to 102.
void CentreAxis(int32_t frameSize, int32_t targetSize, LONG& sourceLow, LONG& sourceHigh, LONG& targetLow,
                LONG& targetHigh)
{
    sourceLow = 0;
    sourceHigh = frameSize;
    if (frameSize < targetSize) {
        targetLow += (targetSize - frameSize) / 2;
        targetHigh = targetLow + frameSize;
    } else if (frameSize > targetSize) {
        sourceLow = (frameSize - targetSize) / 2;
        sourceHigh = sourceLow + targetSize;
    }
}

int ShowFrame(ProjektInfo* movie, TShowFrameRequest* request)
{
    // Written as not greater than 0, the ratio test also turns away a NaN before it is used as a
    // divisor.
    if (!request || !movie || !(movie->pi_AspectRatio > 0.0) || !request->header || !request->bits ||
        request->header->bitCount != 24)
        return 1;
    RECT target{request->target.left, request->target.top, request->target.right, request->target.bottom};
    const int32_t width = target.right - target.left, height = target.bottom - target.top;
    if (width < 2 || height < 2)
        return 1;
    if (target.top < 0) {
        target.top = 0;
        target.bottom = height;
    }
    if (target.left < 0) {
        target.left = 0;
        target.right = width;
    }
    const double aspect = movie->pi_AspectRatio;
    int32_t w = 0, h = 0;
    // A box wider than the movie takes its height and derives the width, else the other way round.
    // A 320 x 200 box at 4:3 gives h 200 and w 266, rounded up to 268; CentreAxis then moves the
    // target's sides to 26 and 294 if it began at 0.
    if (static_cast<double>(width) / height > aspect) {
        h = RoundUpToFour(height);
        w = RoundUpToFour(static_cast<int32_t>(h * aspect));
    } else {
        w = RoundUpToFour(width);
        h = RoundUpToFour(static_cast<int32_t>(w / aspect));
    }
    VideoFrameInfo info;
    info.Set(MEDIASUBTYPE_RGB24, SIZE{w, h}, aspect, 0);
    // From here on the frame has to be released on each way out, and not before the copy, since
    // the bits read belong to it.
    IZQVideoFrame* frame = GetArrangementVideoFrame(movie, DiscTimeToPosition(request->time, movie), &info,
                                                    kShowFrameFlags, nullptr);
    if (!frame)
        return 1;
    if (!frame->GetBits() || !frame->GetFormat()) {
        frame->Release();
        return 1;
    }
    RECT source{};
    CentreAxis(h, height, source.top, source.bottom, target.top, target.bottom);
    CentreAxis(w, width, source.left, source.right, target.left, target.right);
    CopyFrameRect(frame, source, *request->header, request->bits, target);
    frame->Release();
    return 0;
}

bool OpenPreviewSession(PreviewSession& session, const TPreviewRequest* request, ProjektInfo* movie)
{
    if (!request)
        return false;
    // The window behind the module's device context becomes the preview's parent; without a
    // context no window is made or shown here.
    if (HWND monitor = request->dc ? WindowFromDC(static_cast<HDC>(request->dc)) : nullptr) {
        const RECT rect{request->target.left, request->target.top, request->target.right, request->target.bottom};
        CreateDiscMakerPreviewWindow(monitor, &rect, movie);
    }
    session.rect = {request->target.left, request->target.top, request->target.right, request->target.bottom};
    session.dc = request->dc;
    session.notice = request->notice;
    session.user = request->user;
    session.start = movie ? DiscTimeToPosition(request->start, movie) : 0;
    session.end = movie ? DiscTimeToPosition(request->end, movie) : 0;
    session.movie = movie;
    if (movie && session.savedStart == -1 && session.savedEnd == -1) {
        session.savedStart = GetStartMarkerPosition(movie);
        session.savedEnd = GetEndMarkerPosition(movie);
    }
    return true;
}

void ClosePreviewSession(PreviewSession& session, ProjektInfo* movie)
{
    HideDiscMakerPreviewWindow();
    if (movie && session.savedStart != -1 && session.savedEnd != -1) {
        SetStartEndMarkers(movie, session.savedStart, session.savedEnd);
        session.savedStart = session.savedEnd = -1;
    }
}

// The module's notice takes a pair: 0, 0 for the stop, 1, 1 for other player events, 3 and the
// chapter's number for a crossing.
void Notice(const PreviewSession& session, int a, int b)
{
    if (session.notice)
        session.notice(1, a, b, session.user);
}

// The chapter markers of a movie in list order, counted from 0.
template <class Visit>
void ForEachChapterMarker(ProjektInfo* movie, Visit visit)
{
    int n = 0;
    // The next entry is read from the marker after the visit, so the visitor must not delete the
    // marker it gets.
    for (auto* m = FirstEntry<MarkerListEntry>(&movie->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_CHAPTER)
            visit(m, n++);
}

void CopyChapterText(char* text, const std::string& value)
{
    // With the terminator this writes up to 68 bytes, which the target must hold; longer text is
    // cut.
    const size_t length = std::min<size_t>(value.size(), 67);
    std::memcpy(text, value.data(), length);
    text[length] = 0;
}

std::string ChapterText(const MarkerListEntry* marker)
{
    // The texts a marker may carry: [0] album, [1] artist, [2] title.
    const char* album = marker->mle_Texts[0];
    const char* artist = marker->mle_Texts[1];
    const char* title = marker->mle_Texts[2];
    if (title && *title && artist && *artist && album && *album)
        return std::string("Titel: ") + title + "\nKünstler: " + artist + "\nAlbum: " + album;
    return std::string(marker->mle_Name, strnlen(marker->mle_Name, sizeof marker->mle_Name));
}

HWND PreviewWindow() { return Preview().owner ? Preview().owner->Window() : nullptr; }

class CDiscChapterCrossings : public IPlayPositionListener {
public:
    void PlayPositionBufferPlayed(ProjektInfo* project, int32_t position) override
    {
        PreviewState& s = Preview();
        // The former position is taken before it is overwritten: the two together bound the
        // stretch played since the last buffer.
        const int32_t old = s.lastPlayed;
        s.lastPlayed = position;
        NotifyChapterCrossing(project, position, old);
    }
};

CDiscChapterCrossings& ChapterCrossings()
{
    static CDiscChapterCrossings listener;
    return listener;
}

void NotifyDiscMakerPlayState(ProjektInfo* project, PlayStateEvent event)
{
    NotifyDiscMakerExport(project, static_cast<int>(event));
}

} // namespace

int FindChapterMarker(ProjektInfo* movie, int number, MarkerListEntry** out)
{
    if (!out)
        return 1;
    *out = nullptr;
    if (!IsOpenArrangement(movie))
        return 5;
    int markers = 0;
    for (auto* m = FirstEntry<MarkerListEntry>(&movie->pi_CursorList); m; m = NextEntry(m))
        ++markers;
    // The number is held against the count of markers of any kind. With 5 markers, 2 of them
    // chapters, number 1 is found, 3 gives 5 and 6 gives 6.
    if (number > markers)
        return 6;
    ForEachChapterMarker(movie, [&](MarkerListEntry* m, int n) {
        if (n == number)
            *out = m;
    });
    return *out ? 0 : 5;
}

extern "C" int CBShowFrame(void* movie, TShowFrameRequest* request)
{
    return RunModuleCallback("CBShowFrame", [&] { return ShowFrame(static_cast<ProjektInfo*>(movie), request); });
}

extern "C" int CBStartPreview(void* movie, TPreviewRequest* request)
{
    auto* project = static_cast<ProjektInfo*>(movie);
    if (!IsOpenArrangement(project))
        return 1;
    PreviewState& s = Preview();
    s.active = &s.session;
    if (!OpenPreviewSession(s.session, request, project))
        return 0;
    // The user's markers were kept by OpenPreviewSession; from here the range and both markers
    // follow the preview, so this must not come earlier.
    project->RangeInfo.ri_Left = s.session.start;
    project->RangeInfo.ri_Right = s.session.end;
    project->pi_PlayMode = kPreviewPlayMode;
    if (MarkerListEntry* start = FindStartMarker(project))
        MoveCursorEntry(project, start, s.session.start, 0, MCE_NO_REDRAW, nullptr);
    if (MarkerListEntry* end = FindEndMarker(project))
        MoveCursorEntry(project, end, s.session.end, 0, MCE_NO_REDRAW, nullptr);
    // -1 marks that no buffer was played yet, so the first one is not compared with a position of
    // an earlier playback.
    s.lastPlayed = -1;
    StartPlayback(project, 0, 0, s.session.start);
    return 1;
}

extern "C" int CBStopPreview()
{
    PreviewState& s = Preview();
    if (!s.active)
        return 0;
    PreviewSession& session = *s.active;
    // The stop's own notice must not find the session still open.
    s.active = nullptr;
    StopPlaying();
    Notice(session, 0, 0);
    // The movie may have been closed during the preview, so its pointer is checked against the
    // open ones before its markers are set again.
    ClosePreviewSession(session, IsOpenArrangement(session.movie) ? session.movie : nullptr);
    return 0;
}

extern "C" int CBSetPlayStepMode(const TPlayStepMode* record)
{
    if (!record)
        return 0;
    // Kind 0 with value 0 gives mode 1, kind 1 with value 0 gives mode 2, other values of these
    // kinds give 0; another kind changes nothing. NotifyChapterCrossing takes 2 as backwards.
    int& mode = Preview().playStepMode;
    if (record->kind == 0)
        mode = record->value == 0 ? 1 : 0;
    else if (record->kind == 1)
        mode = record->value != 0 ? 0 : 2;
    return 0;
}

extern "C" int CBSetChapterMarker(void* movie, int number, const TChapterInfo* info)
{
    auto* project = static_cast<ProjektInfo*>(movie);
    MarkerListEntry* marker = nullptr;
    if (const int found = FindChapterMarker(project, number, &marker); found != 0)
        return found;
    if (!info)
        return 1;
    // Held to the shorter of the record's text and the marker's name less its terminator; a text
    // without a terminator ends at that limit.
    const size_t length = strnlen(info->text, std::min<size_t>(sizeof info->text, MARKER_NAME_LEN - 1));
    std::memcpy(marker->mle_Name, info->text, length);
    marker->mle_Name[length] = 0;
    marker->mle_StartSample = DiscTimeToPosition(info->start, project);
    if (info->flagged)
        marker->mle_Flags |= 1;
    else
        marker->mle_Flags &= ~1u;
    MarkProjektChanged(project, __FILE__, __LINE__);
    return 0;
}

extern "C" int CBGetChapterInfo(void* movie, int number, TChapterInfo* info)
{
    auto* project = static_cast<ProjektInfo*>(movie);
    MarkerListEntry* marker = nullptr;
    if (const int found = FindChapterMarker(project, number, &marker); found != 0)
        return found;
    if (!marker || !info)
        return 0;
    CopyChapterText(info->text, ChapterText(marker));
    // A chapter ends where the next one in list order starts, the last one at the project's end.
    // With chapters at 0, 1000 and 5000 and an end at 9000, number 1 covers 4000 positions and so
    // does number 2; -1 stands for no next chapter.
    int32_t end = -1;
    ForEachChapterMarker(project, [&](MarkerListEntry* m, int n) {
        if (n == number + 1)
            end = m->mle_StartSample;
    });
    if (end < 0)
        end = GetProjektEnd(project, true);
    info->start = PositionToDiscTime(marker->mle_StartSample, project);
    info->length = PositionToDiscTime(end - marker->mle_StartSample, project);
    TracePrintf("IDX : %2ld ChapterInfo->relPosition %8ld,ChapterInfo->length %8ld\n", static_cast<long>(number),
                static_cast<long>(static_cast<int32_t>(info->start.value)),
                static_cast<long>(static_cast<int32_t>(info->length.value)));
    return 0;
}

extern "C" uint32_t CBGetChapterData(void* movie, int number)
{
    MarkerListEntry* marker = nullptr;
    return FindChapterMarker(static_cast<ProjektInfo*>(movie), number, &marker) == 0 ? GetChapterDataOfMarker(marker)
                                                                                     : 0;
}

bool StartDiscMakerMonitorPlay(ProjektInfo* current)
{
    auto start = DiscMakerEntry<StartMonitorPlayFn>("StartMonitorPlay");
    if (!start)
        return false;
    TPreviewRequest request{};
    start(1, &request);
    PreviewState& s = Preview();
    s.active = &s.session;
    return OpenPreviewSession(s.session, &request, current);
}

void NotifyDiscMakerExport(ProjektInfo* project, int event)
{
    PreviewState& s = Preview();
    if (!s.active || !s.active->notice)
        return;
    if (event == static_cast<int>(PlayStateEvent::Started))
        return;
    if (event == static_cast<int>(PlayStateEvent::Stopped)) {
        TracePrintf("Notify Stop\n");
        PreviewSession& session = *s.active;
        // Cleared before the notice, so a callback that asks for the stop again finds no session.
        // CBStopPreview clears it before StopPlaying for the same reason, which leaves one stop
        // notice whichever side stopped first.
        s.active = nullptr;
        Notice(session, 0, 0);
        ClosePreviewSession(session, IsOpenArrangement(project) ? project : nullptr);
        return;
    }
    Notice(*s.active, 1, 1);
}

void NotifyChapterCrossing(ProjektInfo* movie, int32_t newPosition, int32_t oldPosition)
{
    PreviewState& s = Preview();
    if (!s.active || !s.active->notice || oldPosition == -1 || !movie)
        return;
    const bool backwards = s.playStepMode == 2;
    ForEachChapterMarker(movie, [&](MarkerListEntry* m, int n) {
        const int32_t p = m->mle_StartSample;
        // The stretches are half open, so a marker on the seam of two buffers counts once. Forward
        // from 1000 to 2000 a marker at 1000 counts and one at 2000 waits for the next buffer;
        // backwards from 2000 to 1000 it is the one at 2000 that counts.
        const bool crossed = backwards ? newPosition < p && p <= oldPosition : oldPosition <= p && p < newPosition;
        if (!crossed)
            return;
        Notice(*s.active, 3, n);
        TracePrintf(backwards ? "<- CH: %03ld\n" : "-> CH: %03ld\n", static_cast<long>(n));
    });
}

int GetPlayStepMode() { return Preview().playStepMode; }

bool CreateDiscMakerPreviewWindow(HWND parent, const RECT* rect, ProjektInfo*)
{
    if (!parent || !rect)
        return false;
    PreviewState& s = Preview();
    if (s.owner) {
        ShowWindow(s.owner->Window(), SW_SHOW);
        return true;
    }
    auto owner = std::make_unique<CDiscMakerVideoModeOwner>();
    if (!owner->CreatePreviewWindow(parent, *rect))
        return false;
    owner->Activate(0);
    // Without any mode the player still draws into the window's context.
    (void)owner->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, true);
    s.owner = std::move(owner);
    return true;
}

void HideDiscMakerPreviewWindow()
{
    // Hidden, not destroyed: the next preview shows the same window and video output again.
    if (HWND window = PreviewWindow())
        ShowWindow(window, SW_HIDE);
}

void DeleteDiscMakerPreview() { Preview().owner.reset(); }

// Gives the context and client area while a session is open and its window is visible. The context
// comes from GetDC, so whoever takes it has to release it.
bool GetDiscMakerPreview(HDC* dc, RECT* rect)
{
    PreviewState& s = Preview();
    HWND window = PreviewWindow();
    if (!s.active || !window || !IsWindowVisible(window) || !dc || !rect)
        return false;
    *dc = GetDC(window);
    GetClientRect(window, rect);
    return *dc != nullptr;
}

bool IsDiscMakerPreviewActive() { return Preview().active != nullptr; }

void InstallDiscPreview()
{
    DiscServices& disc = GetDiscServices();
    disc.NotifyDiscMakerExport = &NotifyDiscMakerPlayState;
    disc.GetDiscMakerPreview = &GetDiscMakerPreview;
    disc.StartDiscMakerMonitorPlay = &StartDiscMakerMonitorPlay;
}

void ListenForChapterCrossings(bool on)
{
    if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu()) {
        if (on)
            accu->AddPlayPositionListener(&ChapterCrossings());
        else
            accu->RemovePlayPositionListener(&ChapterCrossings());
    }
}

void RemoveDiscPreview()
{
    // The entries go first, then the window, so a call through DiscServices cannot reach a preview
    // being destroyed.
    DiscServices& disc = GetDiscServices();
    disc.NotifyDiscMakerExport = nullptr;
    disc.GetDiscMakerPreview = nullptr;
    disc.StartDiscMakerMonitorPlay = nullptr;
    DeleteDiscMakerPreview();
}
