/*
 * Keeps the resolution, aspect ratio and frame rate of movies in step with each other, with
 * imported video and with the defaults that the sample base holds for new projects. The checks
 * compare a movie with a video or with those defaults, ask the user when they differ, and write
 * the agreed format through one helper that also informs the monitor. Where a check returns a
 * bool, false means that no change was made, be it refused or not called for. With a single movie
 * in the list, that movie sets the defaults instead of being asked about.
 */
#include "editing/MovieFormat.h"

#include "editing/EditingServices.h"
#include "editing/Questions.h"

#include "audio/SampleBase.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/VideoStandards.h"
#include "model/records/ModelRecords.h"
#include "audio/ShellServices.h"
#include "listeners/VideoServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/TitleServices.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Serves for aspect ratios and frame rates alike: 1.78 counts as 16:9 (1.7778), while 29.97 and 30
// fps stay different.
constexpr double kTolerance = 0.01;
constexpr uint32_t kPhotoShow = 0x200000; // pi_StateFlags

bool SameRatio(double a, double b) { return std::fabs(a - b) < kTolerance; }

// A null size keeps the resolution and a rate of 0 or less keeps the frame rate, so callers can
// change the aspect alone. The monitor is told last, when the fields are complete.
void SetFormat(ProjektInfo* p, const int32_t* size, double aspect, double rate)
{
    if (size) {
        p->pi_Res[0] = size[0];
        p->pi_Res[1] = size[1];
    }
    p->pi_AspectRatio = aspect;
    if (rate > 0)
        p->pi_FrameRate = rate;
    GetMonitorServices().ApplyProjectVideoFormat(p);
}

double DefaultAspect() { return SampleBase ? SampleBase->sb_NewProjektAspectRatio : ASPECT_16_9; }

void SetDefaultAspect(double aspect)
{
    if (SampleBase)
        SampleBase->sb_NewProjektAspectRatio = aspect;
}

// The resource string is the printf format, so its placeholders must be strings, at most four of
// them; surplus arguments are ignored. Text beyond 2047 characters is cut off.
std::string Formatted(UINT id, const char* a, const char* b, const char* c = "", const char* d = "")
{
    std::vector<char> text(2048);
    std::snprintf(text.data(), text.size(), LoadResString(id), a, b, c, d);
    return text.data();
}

} // namespace

// Brings a rate read from a file into a usable range. Rates of 1 or less give 25, and rates up to
// 60 pass unchanged, so 59.94 stays.
double CorrectVideoFrameRate(double rate)
{
    if (rate > 60.0) {
        // A high rate that is not a whole number can't be divided down to a whole one: 119.88
        // gives 25.
        if (std::fabs(rate - std::round(rate)) > 0.001)
            return 25.0;
        double result = rate;
        // Takes the first divisor with a whole quotient below 30: 100 / 4 gives 25, and 120 gives
        // 24 because 30 itself is not below the limit. If none fits, the last quotient is
        // returned, so 1000 gives about 55.56.
        for (int divisor = 2; divisor <= 18; ++divisor) {
            result = rate / divisor;
            if (std::fabs(result - std::round(result)) < 0.001 && result < 30.0)
                return result;
        }
        return result;
    }
    return rate <= 1.0 ? 25.0 : rate;
}

// Returns the caller's buffer so that the call can stand directly among the arguments of a text.
// Other ratios are written as a number, such as 1.85:1.
const char* FormatAspectRatioName(double aspect, char* out, int size)
{
    if (SameRatio(aspect, ASPECT_16_9))
        std::snprintf(out, size_t(size), "16:9");
    else if (SameRatio(aspect, 4.0 / 3.0))
        std::snprintf(out, size_t(size), "4:3");
    else
        std::snprintf(out, size_t(size), "%.2f:1", aspect);
    return out;
}

// The unnamed parameters have no part in the question, which shows the video's name, size, aspect
// and the rate to display. videoSize must not be null; a null file name counts as empty.
bool AskAdjustMovieFormat(double, const int32_t*, double, double shownRate, const int32_t* videoSize,
                          double videoAspect, const char* videoFile, double, bool answerYes)
{
    char aspect[32], format[96];
    FormatAspectRatioName(videoAspect, aspect, sizeof aspect);
    std::snprintf(format, sizeof format, "%dx%d (%s), %.2f fps", int(videoSize[0]), int(videoSize[1]), aspect,
                  shownRate);
    const std::string name = GetFileNameString(videoFile ? videoFile : "").substr(0, MODEL_NAME_LEN);
    return AskYesNoRemembered("ReallyAdjustMovieRes", Formatted(3937, name.c_str(), format), 3938, 3939, answerYes) ==
           1;
}

bool AdjustMovieFormatToVideo(ProjektInfo* vip, ProjektInfo* video, bool answerYes, bool allow)
{
    if (!vip || !video || !(video->pi_MediaFlags & MF_VIDEO))
        return false;
    if (!GetTvRecorderServices().MayAdaptMovieFormat() || GetTitleServices().IsTimeCodeWindowVisible() ||
        video->pi_Res[0] <= 0 || video->pi_Res[1] <= 0)
        return false;
    const double videoAspect = video->pi_AspectRatio;
    if (videoAspect < 0.1 || videoAspect > 10.0 || !HasProjektView(vip))
        return false;
    const double read = GetVideoServices().GetSourceFrameRate(video);
    const double corrected = CorrectVideoFrameRate(read);
    const bool videoKnown = FindVideoStandard(video->pi_Res, &videoAspect, nullptr, 0);
    const bool movieKnown = FindVideoStandard(vip->pi_Res, &vip->pi_AspectRatio, nullptr, 0);
    // One larger side is enough, and a movie whose own format is no known standard counts as
    // smaller than the video.
    const bool bigger = !movieKnown || video->pi_Res[0] > vip->pi_Res[0] || video->pi_Res[1] > vip->pi_Res[1];
    const double wide = ASPECT_16_9;
    // The HD test looks up the video's resolution at 16:9 instead of at the video's own aspect,
    // which videoKnown has covered.
    if (!FindVideoStandard(video->pi_Res, &wide, nullptr, VIDEO_STANDARD_HD) || !videoKnown || !bigger || !allow)
        return false;
    // This rate is for the question alone, as the movie keeps its own. A 100 fps video is shown as
    // 25.00 for a 25 fps movie, but as 100.00 for a movie that runs at 100.
    const double shown = std::fabs(read - vip->pi_FrameRate) < kTolerance ? read : corrected;
    if (!AskAdjustMovieFormat(vip->pi_FrameRate, vip->pi_Res, vip->pi_AspectRatio, shown, video->pi_Res, videoAspect,
                              video->pi_FileName, read, answerYes))
        return false;
    // The default has to be set first because the next call copies it into the open movies. After
    // that this movie also takes the video's resolution.
    SetDefaultAspect(ASPECT_16_9);
    ApplyDefaultAspectToAll();
    SetFormat(vip, video->pi_Res, ASPECT_16_9, vip->pi_FrameRate);
    return true;
}

void ApplyDefaultAspectToAll()
{
    if (!SampleBase)
        return;
    // Projects without a view keep their aspect, and resolutions are left alone. The monitor is
    // fitted once, after the loop.
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (HasProjektView(p))
            p->pi_AspectRatio = DefaultAspect();
    GetMonitorServices().FitVideoMonitor();
}

bool CheckMovieAspectForDisc(ProjektInfo* vip)
{
    if (!vip || !SampleBase)
        return true;
    // With no other movie to agree with, this one sets the aspect for the disc.
    if (SampleBase->sb_PLProjektCount <= 1) {
        SetDefaultAspect(vip->pi_AspectRatio);
        GetMonitorServices().FitVideoMonitor();
        return true;
    }
    if (SameRatio(vip->pi_AspectRatio, DefaultAspect()))
        return true;
    char movie[32], disc[32];
    const std::string text = Formatted(6941, FormatAspectRatioName(vip->pi_AspectRatio, movie, sizeof movie),
                                       FormatAspectRatioName(DefaultAspect(), disc, sizeof disc));
    if (AskTwoButtons(text.c_str(), 3938, 6940, MB_ICONQUESTION) != 1)
        return false;
    // Null and 0 leave the movie's resolution and frame rate as they are.
    SetFormat(vip, nullptr, DefaultAspect(), 0);
    return true;
}

bool CheckPhotoShowAspectsForDisc()
{
    if (!SampleBase)
        return true;
    std::vector<ProjektInfo*> shows;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p->pi_StateFlags & kPhotoShow)
            shows.push_back(p);
    // The first show stands for the others: its aspect decides whether to ask and is quoted in the
    // question, and a yes then changes the whole list.
    if (shows.empty() || SameRatio(shows[0]->pi_AspectRatio, DefaultAspect()))
        return true;
    char show[32], disc[32];
    const std::string text = Formatted(9201, FormatAspectRatioName(shows[0]->pi_AspectRatio, show, sizeof show),
                                       FormatAspectRatioName(DefaultAspect(), disc, sizeof disc), LoadResString(3938),
                                       LoadResString(9202));
    if (AskTwoButtons(text.c_str(), 3938, 9202, MB_ICONQUESTION) != 1)
        return false;
    for (ProjektInfo* p : shows)
        SetFormat(p, nullptr, DefaultAspect(), 0);
    return true;
}

namespace {

constexpr UINT kVideoFormatQuestion = 62200;
constexpr UINT kAdaptButton = 3938;
constexpr UINT kCloseMovieButton = 6940;

std::string VideoFormatText(const int32_t* size, double aspect, double rate)
{
    char name[32], text[96];
    std::snprintf(text, sizeof text, "%dx%d (%s), %.2f fps", size[0], size[1],
                  FormatAspectRatioName(aspect, name, sizeof name), rate);
    return text;
}

} // namespace

bool CheckVideoFormatOfNewProject(ProjektInfo* p)
{
    if (!p || !SampleBase)
        return true;
    int32_t* size = SampleBase->sb_NewProjektRes;
    // References into the sample base, so the assignments below change the defaults for new
    // projects themselves.
    double& aspect = SampleBase->sb_NewProjektAspectRatio;
    double& rate = SampleBase->sb_NewProjektFrameRate;
    if (SampleBase->sb_PLProjektCount <= 1) {
        size[0] = p->pi_Res[0];
        size[1] = p->pi_Res[1];
        aspect = p->pi_AspectRatio;
        rate = p->pi_FrameRate;
        GetMonitorServices().FitVideoMonitor();
        return true;
    }
    // The resolution must match exactly, the aspect and the rate within the tolerance.
    if (p->pi_Res[0] == size[0] && p->pi_Res[1] == size[1] && SameRatio(p->pi_AspectRatio, aspect) &&
        SameRatio(p->pi_FrameRate, rate))
        return true;
    const std::string text = Formatted(kVideoFormatQuestion,
                                       VideoFormatText(p->pi_Res, p->pi_AspectRatio, p->pi_FrameRate).c_str(),
                                       VideoFormatText(size, aspect, rate).c_str());
    if (AskTwoButtons(text.c_str(), kAdaptButton, kCloseMovieButton, MB_ICONQUESTION) != 1)
        return false;
    // Unlike the aspect checks for discs, this adapts the resolution and the frame rate as well.
    SetFormat(p, size, aspect, rate);
    return true;
}

void ApplyDefaultVideoFormat(ProjektInfo* p)
{
    if (!p || !SampleBase)
        return;
    SetFormat(p, SampleBase->sb_NewProjektRes, SampleBase->sb_NewProjektAspectRatio,
              SampleBase->sb_NewProjektFrameRate);
    // An empty default name falls back to "Movie", which becomes "Movie.MVM". The title is updated
    // last, once the new file name is in place.
    std::string name = SampleBase->sb_DefaultProjektName[0] ? SampleBase->sb_DefaultProjektName : "Movie";
    name = SetFileExtensionString(name.c_str(), ".MVM");
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "%s", name.c_str());
    UpdateProjektTitle(p);
}

void AdoptProjektAspectAsDefault(ProjektInfo* p)
{
    // A difference within the tolerance leaves the default untouched, so 1.78 does not replace an
    // exact 16:9. Other movies are not adapted here.
    if (p && !SameRatio(p->pi_AspectRatio, DefaultAspect()))
        SetDefaultAspect(p->pi_AspectRatio);
}

int ShowHdDvdAspectHint(bool adapt)
{
    // Nothing needs adapting when the default is already 16:9, so 2 is returned without a
    // question.
    if (adapt && SameRatio(DefaultAspect(), ASPECT_16_9))
        return 2;
    const int answer = AskYesNoRemembered("HDDVD_16_TO_9_HINT_LONG", LoadResString(7305), 3938, 1089, false);
    // The default and the open movies change just for answer 1 with adapt set; otherwise the
    // answer is merely passed back.
    if (answer == 1 && adapt) {
        SetDefaultAspect(ASPECT_16_9);
        ApplyDefaultAspectToAll();
    }
    return answer;
}
