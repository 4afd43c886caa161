/*
 * Times a bounce and appends readable text to a log file. StartBouncePerfLog reads the ini switch
 * once and writes the header, LogBouncePosition follows the objects of the first track as
 * positions come in, and EndBouncePerfLog writes the total. All three share one static state, so
 * one export can be logged at a time; without a successful start the other two return at once.
 */
#include "export/BouncePerfLog.h"

#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// A null timed object means that none is being measured. Just one is measured at a time, so an
// object starting while another is timed waits for that one to finish.
struct BounceLogState {
    bool enabled = false;
    double start = 0;
    uint32_t objectCount = 0;
    PlayListEntry* timed = nullptr;
    double timedStart = 0;
};

// A steady clock, so a change of the system time during a long export does not distort the
// durations.
double SteadyNowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
BounceLogState s_log;

// The file is opened and closed for each entry, so earlier entries survive an export that breaks
// off. When it can't be opened, the text still reaches the general log.
void Write(const std::string& text)
{
    if (FILE* f = std::fopen(GetBouncePerfLogPath().c_str(), "a")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    LogPrintf(1, "%s", text.c_str());
}

// Text beyond 1023 characters is cut off.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Whole seconds, the rest is dropped: 3725000 ms gives "01:02:05".
std::string Clock(double ms)
{
    const auto seconds = static_cast<long>(ms / 1000.0);
    return Format("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
}

std::string Thousands(double ms)
{
    char text[64];
    FormatThousands64(static_cast<int64_t>(ms), text);
    return text;
}

std::string Stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return Format("%02d/%02d/%d  %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min,
                  t.tm_sec);
}

// "duration: hh:mm:ss (n msec)  <what> length n ms (x.xx x RT)"
std::string Duration(double ms, double lengthMs, const char* what)
{
    // The factor is time spent divided by length: 5000 ms for a 10000 ms object gives 0.50, so
    // below 1 is faster than real time. A length of 0 shows 0.00.
    return Format("duration: %s (%s msec)  %s length %s ms (%.2f x RT)", Clock(ms).c_str(), Thousands(ms).c_str(), what,
                  Thousands(lengthMs).c_str(), lengthMs > 0 ? ms / lengthMs : 0.0);
}

double SamplesToMs(const ProjektInfo* project, int64_t samples)
{
    return project->pi_Periods > 0 ? samples * 1000.0 / project->pi_Periods : 0.0;
}

} // namespace

bool IsBouncePerfLogEnabled()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    if (!ini)
        return false;
    char value[32] = {};
    ini->ReadIniText("Special", "BouncingPerformanceLog", "0", value, sizeof value);
    return std::atoi(value) != 0;
}

std::string GetBouncePerfLogPath()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    const std::string folder = ini ? GetDirectoryString(ini->GetProgramIniPath().c_str()) : std::string();
    return JoinPathString(folder.c_str(), "performance.log");
}

void StartBouncePerfLog(ProjektInfo* project)
{
    // Cleared first, so nothing remains from an export that never reached its end call.
    s_log = {};
    s_log.enabled = project && IsBouncePerfLogEnabled();
    if (!s_log.enabled)
        return;
    Write("\n" + std::string(102, '-') + "\n" +
          Format("bounce performance logging of '%s' started %s\n", project->pi_FileName, Stamp().c_str()));
    // Taken after the header was written, so that file access is not counted as export time.
    s_log.start = SteadyNowMs();
}

void LogBouncePosition(ProjektInfo* project, int32_t position)
{
    if (!s_log.enabled || !project)
        return;
    SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    if (!first)
        return;
    // A 25th of a second in samples, 1920 at 48000 Hz. Positions arrive in steps, so a start or
    // end is accepted within this distance.
    const int32_t window = project->pi_Periods / 25;
    if (!s_log.timed) {
        for (PlayListEntry* o : ObjectsOf(first)) {
            if (o->ple_StartZeit < position - window || o->ple_StartZeit > position)
                continue;
            s_log.timed = o;
            s_log.timedStart = SteadyNowMs();
            std::string text = Format("\n\tstarted obj #%03lu @ position %s\n",
                                      static_cast<unsigned long>(++s_log.objectCount),
                                      Clock(SamplesToMs(project, position)).c_str());
            int track = 0;
            for (SampleInfo* t : TracksOf(project)) {
                ++track;
                for (PlayListEntry* other : ObjectsOf(t))
                    if (other->ple_StartZeit == position)
                        text += Format("\t\ttrack %02d: '%s'\n", track, other->ple_Name);
            }
            Write(text);
            break;
        }
        return;
    }
    // The end must lie after the position but at most one window ahead: with an end at 100000 and
    // 48000 Hz, positions 98080 to 99999 close the measurement.
    const int32_t end = s_log.timed->ple_TempEndZeit;
    if (end >= position + 1 && end <= position + window) {
        const double ms = SteadyNowMs() - s_log.timedStart;
        const double length = SamplesToMs(project, end - s_log.timed->ple_StartZeit);
        Write("\tfinished\t\t\t\t\t" + Duration(ms, length, "object") + "\n");
        s_log.timed = nullptr;
    }
}

void EndBouncePerfLog(ProjektInfo* project)
{
    if (!s_log.enabled || !project)
        return;
    const double ms = SteadyNowMs() - s_log.start;
    const double length = SamplesToMs(project, project->pi_Size);
    Write(Format("\nbounce performance logging properly closed: %s --- ", Stamp().c_str()) +
          Duration(ms, length, "proj") + "\n\n");
    // Also switches logging off until the next start.
    s_log = {};
}
