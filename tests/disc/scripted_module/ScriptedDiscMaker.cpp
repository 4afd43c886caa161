// A disc-maker module of the tests: it logs every call it gets, dumps the
// initialisation record and the callback table it is handed, and answers
// from a script. The script is the file named by TEV_DISC_SCRIPT, lines of
//
//     log <path>              where the calls are logged (one line each)
//     version <number>        what GetDllVersionNr answers (0x20006)
//     answer <entry> <number> what an entry answers (0; CreateVideoDisc 7)
//     metrics <type> <used> <size> <valid>
//                             what QueryDiscMetrics reports (absent: no
//                             QueryDiscMetrics answer but 1)
//
// The record goes to <log>.init and the table to <log>.table, as bytes.
// Built a second time without InitDMDLL (TEV_WITHOUT_INIT).
#include "disc/module/DiscMakerRecords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// C linkage keeps the plain entry names, and default visibility exports them even where the build
// hides symbols, so they can be looked up by name in the loaded module.
#define SCRIPTED_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

// What the script file said, or these defaults where it said nothing. The callbacks pointer is not
// from the script: InitDMDLL sets it, and the table stays the program's own.
struct Script {
    bool read = false;
    std::string log;
    uint32_t version = discmaker::kRequiredVersion;
    std::map<std::string, long> answers;
    bool hasMetrics = false;
    TDiscMetrics metrics{};
    const TDiscMakerCallbacks* callbacks = nullptr;
};

// Reads the script at the first call and keeps it as long as the module stays loaded.
// TEV_DISC_SCRIPT therefore has to be set before the first entry is called, and later changes to
// the file go unseen. Without the variable no file opens and the defaults hold.
Script& TheScript()
{
    static Script script;
    if (!script.read) {
        script.read = true;
        const char* path = std::getenv("TEV_DISC_SCRIPT");
        std::ifstream in(path ? path : "");
        std::string line;
        while (std::getline(in, line)) {
            // Words are split at white space, so a log path with a blank in it would be cut there.
            // Lines with an unknown key, or an answer without a number, are passed over. Numbers
            // may be decimal or start with 0x.
            std::istringstream words(line);
            std::string key, value, number;
            words >> key >> value;
            if (key == "log")
                script.log = value;
            else if (key == "version")
                script.version = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
            else if (key == "answer" && words >> number)
                script.answers[value] = std::strtol(number.c_str(), nullptr, 0);
            else if (key == "metrics") {
                // A value missing from the line stays 0. A later metrics line replaces an earlier
                // one.
                long long used = 0, size = 0;
                int valid = 0;
                words >> used >> size >> valid;
                script.hasMetrics = true;
                script.metrics.discType = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
                script.metrics.usedSize = used;
                script.metrics.discSize = size;
                script.metrics.isDiscSizeValid = static_cast<uint8_t>(valid);
            }
        }
    }
    return script;
}

// Opens, appends and closes for each line, so a test can read the log between two calls. Without a
// log path in the script nothing is written.
void Log(const std::string& line)
{
    if (TheScript().log.empty())
        return;
    std::ofstream(TheScript().log, std::ios::app) << line << "\n";
}

// The scripted answer for this entry name, else the entry's own default. With "answer SetDiscType
// 1" that entry answers 1 and the others stay as they are.
long Answer(const char* entry, long otherwise)
{
    const auto found = TheScript().answers.find(entry);
    return found == TheScript().answers.end() ? otherwise : found->second;
}

// Building a string from a null pointer is undefined, and "(null)" lets the log tell a missing
// text from an empty one.
std::string Text(const char* text) { return text ? text : "(null)"; }

// The common path of most entries: log the name with its arguments, then look up the answer.
// Without arguments the line is the bare name, with no blank after it.
long Called(const char* entry, const std::string& arguments, long otherwise)
{
    Log(std::string(entry) + (arguments.empty() ? "" : " " + arguments));
    return Answer(entry, otherwise);
}

} // namespace

#ifndef TEV_WITHOUT_INIT
namespace {

// Replaces the file, so after several initialisations it holds the bytes of the last one.
void Dump(const std::string& path, const void* bytes, size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

} // namespace

SCRIPTED_ENTRY int InitDMDLL(const TDiscMakerInit* init)
{
    Script& script = TheScript();
    if (init && !script.log.empty()) {
        // The length is the cbSize the program filled in, so the dump shows what the program says
        // it handed over, not what this module was built to expect.
        Dump(script.log + ".init", init, init->cbSize);
        if (init->callbacks)
            Dump(script.log + ".table", init->callbacks, init->callbacks->cbSize);
    }
    // Set on each call, also to null, so ScriptedCallbackTable gives the table of the latest
    // initialisation.
    script.callbacks = init ? init->callbacks : nullptr;
    std::ostringstream texts;
    if (init)
        texts << "title=" << Text(init->applicationTitle) << " caption=" << Text(init->caption)
              << " config=" << Text(init->configFolder) << " temp=" << Text(init->tempFolder)
              << " videos=" << Text(init->videoFolder);
    return static_cast<int>(Called("InitDMDLL", texts.str(), 0));
}
#endif

// The table the program handed over, for the tests that drive callbacks.
SCRIPTED_ENTRY const TDiscMakerCallbacks* ScriptedCallbackTable() { return TheScript().callbacks; }

// Answers the version line of the script and does not go through Answer, so an "answer
// GetDllVersionNr" line has no effect.
SCRIPTED_ENTRY uint32_t GetDllVersionNr()
{
    Log("GetDllVersionNr");
    return TheScript().version;
}

SCRIPTED_ENTRY int ExitDMDLL() { return static_cast<int>(Called("ExitDMDLL", "", 0)); }

SCRIPTED_ENTRY int SetTempDir(const char* folder) { return static_cast<int>(Called("SetTempDir", Text(folder), 0)); }

// The brackets make an empty suffix visible in the log, as [].
SCRIPTED_ENTRY int SetSkin(int mode, const char* folder, const char* suffix)
{
    return static_cast<int>(
        Called("SetSkin", std::to_string(mode) + " " + Text(folder) + " [" + Text(suffix) + "]", 0));
}

SCRIPTED_ENTRY int GetWorkState() { return static_cast<int>(Called("GetWorkState", "", 0)); }

// The record is read only if its cbSize covers the whole structure; otherwise the call is logged
// without arguments. strnlen stops at the end of the field if the name fills it without a
// terminator.
SCRIPTED_ENTRY uint32_t CreateVideoDisc(TVideoDiscProp* prop)
{
    std::ostringstream arguments;
    if (prop && prop->cbSize >= sizeof *prop)
        arguments << "name=" << std::string(prop->name, strnlen(prop->name, sizeof prop->name))
                  << " tooltips=" << prop->toolTips;
    return static_cast<uint32_t>(Called("CreateVideoDisc", arguments.str(), 7));
}

// Clears the returned pointer in the caller's record whatever the scripted answer is.
SCRIPTED_ENTRY int DeleteVideoDisc(uint32_t disc, TVideoDiscProp* prop)
{
    if (prop)
        prop->returned = nullptr;
    return static_cast<int>(Called("DeleteVideoDisc", std::to_string(disc), 0));
}

// Only the disc number is logged; the movie's record is left unread.
SCRIPTED_ENTRY int AddMovieToDisc(uint32_t disc, void*)
{
    return static_cast<int>(Called("AddMovieToDisc", std::to_string(disc), 0));
}

SCRIPTED_ENTRY int AddDvdaToDisc(uint32_t disc, void*)
{
    return static_cast<int>(Called("AddDvdaToDisc", std::to_string(disc), 0));
}

SCRIPTED_ENTRY int SaveVideoDisc(uint32_t disc, const char* path)
{
    return static_cast<int>(Called("SaveVideoDisc", std::to_string(disc) + " " + Text(path), 0));
}

SCRIPTED_ENTRY int LoadVideoDisc(uint32_t disc, const char* path, int, TVideoDiscSource* source)
{
    // -1 in the log says that no source was passed, apart from the values a source itself carries.
    const int append = source ? source->append : -1;
    return static_cast<int>(
        Called("LoadVideoDisc", std::to_string(disc) + " " + Text(path) + " append=" + std::to_string(append), 0));
}

SCRIPTED_ENTRY int SetDiscType(uint32_t disc, int type)
{
    return static_cast<int>(Called("SetDiscType", std::to_string(disc) + " " + std::to_string(type), 0));
}

SCRIPTED_ENTRY int SetVideoDiscProp(uint32_t disc, TVideoDiscProp* prop, uint32_t mask)
{
    // A dash stands for a missing record or one too small to hold the norm, so the log differs
    // from a norm of 0.
    const std::string norm = prop && prop->cbSize >= sizeof *prop ? std::to_string(prop->videoNorm) : "-";
    return static_cast<int>(
        Called("SetVideoDiscProp", std::to_string(disc) + " mask=" + std::to_string(mask) + " norm=" + norm, 0));
}

// Its result does not come from the answers: Called is used for its log line alone, and metrics in
// the script decide between 0 and 1.
SCRIPTED_ENTRY int QueryDiscMetrics(uint32_t disc, TDiscMetrics* metrics)
{
    const Script& script = TheScript();
    // Refused before the log line is written, so such a call leaves no trace in the log.
    if (!metrics || metrics->cbSize < sizeof *metrics)
        return 1;
    // Saved first because the scripted record overwrites the caller's completely. The flag is put
    // back afterwards together with cbSize, which is zero in the scripted copy.
    const uint32_t noSize = metrics->noSizeQuery;
    Called("QueryDiscMetrics", std::to_string(disc) + " noSize=" + std::to_string(noSize), 0);
    if (!script.hasMetrics)
        return 1;
    *metrics = script.metrics;
    metrics->cbSize = sizeof *metrics;
    metrics->noSizeQuery = noSize;
    return 0;
}

SCRIPTED_ENTRY int RemoveMovieFromDisc(uint32_t disc, void*)
{
    return static_cast<int>(Called("RemoveMovieFromDisc", std::to_string(disc), 0));
}

SCRIPTED_ENTRY int RemoveDvdaFromDisc(uint32_t disc, void*)
{
    return static_cast<int>(Called("RemoveDvdaFromDisc", std::to_string(disc), 0));
}
