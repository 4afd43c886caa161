/*
 * Turns a command line or a companion message into a BurnerJob and carries it out as ISO files in
 * the output folder. RunBurnerProgram runs the main loop: it parses its arguments, queues the
 * work, and alternates between BurnerQueue::Step and pumping messages. Step hands one job at a
 * time to a worker thread running RunBurnerJob, which either copies finished images or has xorriso
 * build a new one. The worker passes back an outcome that the main loop prints and keeps as exit
 * status. Signals only set a flag that the loop looks at between waits.
 */
#include "disc/burner/DiscBurner.h"

#include "disc/CompanionMessages.h"
#include "disc/module/DiscAuthoring.h"

#include "core/ProgramLaunch.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Errors.h"
#include "platform/user/MessageQueue.h"
#include "platform/win32/ProgramThread.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <utility>

#include <strings.h>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// The version note the program reads: "TEV4", type 1, the file version's
// two words (major in the high half of the first).
asm(".pushsection .note.tev4.version,\"a\",@note\n"
    ".balign 4\n"
    ".long 5\n"
    ".long 8\n"
    ".long 1\n"
    ".asciz \"TEV4\"\n"
    ".balign 4\n"
    ".long (5 << 16)\n"
    ".long 0\n"
    ".popsection\n");

namespace {

constexpr const char* kNothingToBurn = "Nessun file da masterizzare.";
constexpr const char* kNoDrive = "Nessuna unità ottica: copiare o ridurre un disco richiede un masterizzatore.";
// The single %s here and in kImageWritten is filled by Formatted, which passes exactly one string.
constexpr const char* kNoImages = "Nessuna immagine disco da masterizzare in \"%s\".";
constexpr const char* kImageFailed = "Non è stato possibile scrivere l'immagine del disco.";
constexpr const char* kImageWritten = "Immagine del disco scritta: %s";
constexpr int kIdleWaitMs = 200;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string Formatted(const char* format, const std::string& value)
{
    // A result longer than 1023 bytes is cut off, so a very long path shortens the message but
    // cannot overrun the buffer.
    char text[1024];
    std::snprintf(text, sizeof text, format, value.c_str());
    return text;
}

// Every argument is kept in job.switches, including those no branch recognises. The order of the
// switches matters: /tempdir= counts only after /burndisktemp, and only the first one that is not
// empty is used.
void TakeSwitch(BurnerJob& job, const std::string& arg)
{
    job.switches.push_back(arg);
    if (StartsWith(arg, "/apptitle="))
        job.title = arg.substr(10);
    else if (StartsWith(arg, "/loadfilesfrom="))
        job.exchangeFile = arg.substr(15);
    else if (arg == "/deletetextfile")
        job.deleteExchangeFile = true;
    else if (arg == "/burndisktemp")
        job.burnImages = true;
    else if (arg == "/cdcopy")
        job.copyDisc = true;
    else if (arg == "/startshrinker")
        job.shrinkDisc = true;
    // The folder of the images comes right after their switch.
    else if (StartsWith(arg, "/tempdir=") && job.burnImages && job.imageFolder.empty())
        job.imageFolder = arg.substr(9);
}

// "<stem>.iso", else "<stem> (2).iso" and on: never an existing file.
std::string FreeImagePath(const std::string& folder, const std::string& stem)
{
    // With Foto.iso present the result is "Foto (2).iso". symlink_status does not follow links, so
    // a dangling link also counts as a taken name.
    std::error_code error;
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".iso" : stem + " (" + std::to_string(n) + ").iso";
        const fs::path path = fs::path(folder) / name;
        if (!fs::exists(fs::symlink_status(path, error)))
            return path.string();
    }
}

// The names the entries take in the image's root: their own, a second
// one of the same name numbered.
std::vector<std::string> RootNames(const std::vector<std::string>& entries)
{
    // The result runs parallel to the entries, which WriteImage relies on when it pairs them by
    // index. Names are compared without regard to ASCII case: a/Foto.JPG and b/foto.jpg become
    // "Foto.JPG" and "foto (2).jpg".
    std::vector<std::string> names;
    for (const std::string& entry : entries) {
        const fs::path path(entry);
        std::string name = path.filename().string();
        for (int n = 2;
             std::any_of(names.begin(), names.end(),
                         [&](const std::string& taken) { return strcasecmp(taken.c_str(), name.c_str()) == 0; });
             ++n)
            name = path.stem().string() + " (" + std::to_string(n) + ")" + path.extension().string();
        names.push_back(name);
    }
    return names;
}

bool RunAndWait(const std::vector<std::string>& args)
{
    const pid_t pid = StartProgramProcess(args, nullptr);
    int status = 0;
    // The pid is tested first because waitpid given zero or a negative number would wait for other
    // children. A tool killed by a signal counts as failed, just like one with a nonzero exit
    // code.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The image is written beside its final name and takes it only when whole,
// never over another file.
bool WriteImage(const std::vector<std::string>& entries, const std::string& volume, const std::string& image)
{
    const std::string partial = image + ".part";
    // Only what went wrong is told.
    std::vector<std::string> args{"xorriso",         "-report_about", "SORRY",         "-no_rc",
                                  "-abort_on",       "FAILURE",       "-disk_pattern", "off",
                                  "-iso_rr_pattern", "off",           "-outdev",       "stdio:" + partial,
                                  "-volid",          volume,          "-joliet",       "on"};
    const std::vector<std::string> names = RootNames(entries);
    for (size_t i = 0; i < entries.size(); ++i)
        args.insert(args.end(), {"-map", entries[i], "/" + names[i]});
    args.insert(args.end(), {"-commit", "-end"});
    std::error_code error;
    // A partial file left by an interrupted run is cleared so that xorriso starts on an empty
    // target.
    fs::remove(partial, error);
    // link fails if the final name exists, where rename would replace it. This covers a file
    // created after FreeImagePath looked.
    const bool written = RunAndWait(args) && ::link(partial.c_str(), image.c_str()) == 0;
    // After a successful link this drops only the second name and the image stays; after a failure
    // it deletes the incomplete data.
    fs::remove(partial, error);
    return written;
}

void ReadExchangeFile(BurnerJob& job)
{
    if (job.exchangeFile.empty())
        return;
    std::ifstream in(job.exchangeFile);
    // One path per line. Blank lines and paths already listed, on the command line too, are
    // skipped.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && std::find(job.entries.begin(), job.entries.end(), line) == job.entries.end())
            job.entries.push_back(line);
    // Removal comes before the burn, so the list is gone even if the burn then fails.
    if (job.deleteExchangeFile)
        ::unlink(job.exchangeFile.c_str());
}

BurnerOutcome CopyDiscImages(const BurnerJob& job, const std::string& outputFolder)
{
    BurnerOutcome outcome;
    std::error_code error;
    std::vector<fs::path> images;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception, and ends in the message for no images.
    for (const fs::directory_entry& entry : fs::directory_iterator(job.imageFolder, error))
        if (entry.is_regular_file(error) && strcasecmp(entry.path().extension().c_str(), ".iso") == 0)
            images.push_back(entry.path());
    // Directory order is unspecified; sorting fixes the order of copying and which image the final
    // message names.
    std::sort(images.begin(), images.end());
    if (images.empty())
        return {1, Formatted(kNoImages, job.imageFolder), {}};
    for (const fs::path& image : images) {
        const std::string target = FreeImagePath(outputFolder, image.stem().string());
        // Without an overwrite option the copy refuses an existing target. On failure the images
        // copied so far are still handed back.
        if (!fs::copy_file(image, target, fs::copy_options::none, error))
            return {1, kImageFailed, outcome.images};
        outcome.images.push_back(target);
    }
    outcome.message = Formatted(kImageWritten, outcome.images.back());
    return outcome;
}

// volatile sig_atomic_t is the type a signal handler may portably write, so the handler does
// nothing beyond setting it.
volatile std::sig_atomic_t g_ended = 0;

void EndBurner(int) { g_ended = 1; }

// The burns, one after the other on a thread of their own, so that the
// companion messages are answered meanwhile: a program asking whether the
// burner is ready hears at once that it is not.
class BurnerQueue {
public:
    explicit BurnerQueue(std::string outputFolder) : m_outputFolder(std::move(outputFolder)) {}
    ~BurnerQueue()
    {
        // Destroying a joinable std::thread terminates the process, so the destructor waits for
        // the running burn. Jobs still pending are dropped.
        if (m_worker.joinable())
            m_worker.join();
    }
    void Add(BurnerJob job) { m_pending.push_back(std::move(job)); }
    // A burn that has finished but has not been joined by Step still counts as busy, so a loop
    // that ends on Idle has already printed its result.
    bool Idle() const { return !m_worker.joinable() && m_pending.empty(); }
    // Starts the next burn when none runs, reports one that ended; false
    // while one runs.
    void Step()
    {
        if (m_worker.joinable() && m_done) {
            // The join precedes any reading of m_outcome and makes the thread unjoinable, which
            // lets the next job start in this same call.
            m_worker.join();
            (m_outcome.code == 0 ? std::cout : std::cerr) << m_outcome.message << std::endl;
            m_status = m_outcome.code;
        }
        if (!m_worker.joinable() && !m_pending.empty()) {
            BurnerJob job = std::move(m_pending.front());
            m_pending.pop_front();
            // Must be reset before the thread starts; afterwards it could wipe out the flag of a
            // quick burn.
            m_done = false;
            // The worker uses this, so the queue must outlive it, which the destructor ensures.
            // mutable allows the captured job to be moved on instead of copied.
            m_worker = StartProgramThread([this, job = std::move(job)]() mutable {
                m_outcome = RunBurnerJob(std::move(job), m_outputFolder);
                m_done = true;
            });
        }
    }
    int Status() const { return m_status; }

private:
    std::string m_outputFolder;
    // Needs no lock, as the worker never touches it.
    std::deque<BurnerJob> m_pending;
    std::thread m_worker;
    // Set by the worker as its last step, after the outcome is stored.
    std::atomic<bool> m_done{false};
    BurnerOutcome m_outcome;
    // The code of the burn reported last, 0 until there is one.
    int m_status = 0;
};

} // namespace

BurnerJob ParseBurnerArguments(const std::vector<std::string>& args)
{
    BurnerJob job;
    size_t i = 0;
    // Only leading slashes mark switches: once the disc name is taken, absolute paths beginning
    // with "/" are read as files. An empty argument also ends the switches and leaves the disc
    // name empty.
    for (; i < args.size() && StartsWith(args[i], "/"); ++i)
        TakeSwitch(job, args[i]);
    if (i < args.size())
        job.discName = args[i++];
    for (; i < args.size(); ++i)
        if (!args[i].empty() && std::find(job.entries.begin(), job.entries.end(), args[i]) == job.entries.end())
            job.entries.push_back(args[i]);
    return job;
}

bool ParseBurnerCommandText(const std::string& text, BurnerJob* job)
{
    std::vector<std::string> args;
    // "a", NUL, "b" gives two arguments; a trailing NUL adds an empty last one.
    for (size_t start = 0;;) {
        const size_t end = text.find('\0', start);
        args.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The title switch tells a command line from a single file. Without it the caller's job is
    // left untouched.
    if (std::none_of(args.begin(), args.end(), [](const std::string& a) { return StartsWith(a, "/apptitle="); }))
        return false;
    *job = BurnerJob{};
    // All arguments go through TakeSwitch, so discName and entries stay empty and the files come
    // from the exchange file.
    for (const std::string& arg : args)
        TakeSwitch(*job, arg);
    return true;
}

bool HasBurnerWork(const BurnerJob& job)
{
    // A disc name alone is no work, while a named exchange file counts before it has been read.
    return !job.entries.empty() || !job.exchangeFile.empty() || job.burnImages || job.copyDisc || job.shrinkDisc;
}

std::string BurnerOutputFolder()
{
    char folder[MAX_PATH] = {};
    // On failure the empty result makes RunBurnerJob report that the image could not be written.
    if (SHGetFolderPath(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, folder) != S_OK)
        return {};
    return folder;
}

BurnerOutcome RunBurnerJob(BurnerJob job, const std::string& outputFolder)
{
    // Read before any refusal below, so a job turned away for lack of a drive still consumes its
    // exchange file.
    ReadExchangeFile(job);
    if (job.copyDisc || job.shrinkDisc)
        return {2, kNoDrive, {}};
    if (outputFolder.empty())
        return {1, kImageFailed, {}};
    if (job.burnImages)
        return CopyDiscImages(job, outputFolder);
    std::vector<std::string> sources;
    std::error_code error;
    // Missing files are reported one by one and left out; the burn goes on with the rest.
    for (const std::string& entry : job.entries) {
        if (fs::exists(entry, error))
            sources.push_back(entry);
        else
            std::cerr << entry << ": " << std::strerror(ENOENT) << std::endl;
    }
    if (sources.empty())
        return {1, kNothingToBurn, {}};
    const std::string name = job.discName.empty() ? "Vandrel CD" : job.discName;
    const std::string image = FreeImagePath(outputFolder, name);
    // The file keeps the name as given, while the volume id is reduced: "My Disc-1" becomes
    // "MY_DISC_1".
    if (!WriteImage(sources, discauthoring::VolumeId(name), image))
        return {1, kImageFailed, {}};
    return {0, Formatted(kImageWritten, image), {image}};
}

int RunBurnerProgram(const std::vector<std::string>& args)
{
    BurnerJob job = ParseBurnerArguments(args);
    // Without a runtime folder the burner has no partners; it burns all the same.
    const bool companion = RegisterCompanionMessages(nullptr);
    // Started with work it ends after it. Started on its own, without
    // arguments, it waits for the programs' work until it is ended; a
    // program that starts it without work waits for it, and so gets its
    // answer at once.
    const bool resident = args.empty();
    if (!HasBurnerWork(job) && (!resident || !companion)) {
        std::cerr << kNothingToBurn << std::endl;
        BroadcastCompanionClose();
        return 1;
    }
    BurnerQueue queue(BurnerOutputFolder());
    if (!resident)
        queue.Add(std::move(job));
    // The handler holds references to locals of this function. A readiness question gets a reply
    // only from a resident burner with an idle queue.
    SetCompanionCommandHandler([&](WPARAM command, LPARAM, const std::string& text) {
        if (command == companion::kAskReady && resident && queue.Idle())
            SendCommandToPartners(companion::kBurnerReady, 0);
        else if (command == companion::kBurnerCommandLine) {
            BurnerJob handed;
            // A file after its command line is in the exchange file already.
            if (ParseBurnerCommandText(text, &handed))
                queue.Add(std::move(handed));
        }
    });
    std::signal(SIGTERM, &EndBurner);
    std::signal(SIGINT, &EndBurner);
    std::signal(SIGHUP, &EndBurner);
    for (;;) {
        // Step comes before the exit test so that a finished burn is joined and reported before
        // Idle is asked.
        queue.Step();
        if (g_ended || (!resident && queue.Idle()))
            break;
        // The worker posts no message when it ends, so the timeout is what lets the loop notice a
        // finished burn.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kIdleWaitMs, QS_ALLINPUT);
        PumpPendingMessages();
    }
    // Cleared before the queue goes out of scope, since the handler refers to it.
    SetCompanionCommandHandler(nullptr);
    BroadcastCompanionClose();
    return queue.Status();
}
