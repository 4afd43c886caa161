// Batch configuration files (".bcf"): ini files with one section listing
// the inputs and one section per input listing its outputs (export type,
// target name pattern, forced input properties, module settings).
#include "export/BatchExporter.h"

#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "export/ExporterSettings.h"
#include "model/Queries.h"
#include "platform/profile/Profile.h"
#include "projectfiles/DiscProjectReader.h"
#include "listeners/DiscServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <set>
#include <vector>

namespace {

// The room includes the closing zero, so a value read from the file is cut at 299 characters.
constexpr DWORD kValueRoom = 300;
constexpr int kPathRoom = EXPORT_PATH_CHARS;
// Enough for the longest 32-bit number, "-2147483648".
constexpr int kPartChars = 11;

// An empty result stands for a missing key as well as for an empty value; callers cannot tell the
// two apart.
std::string ReadValue(const char* file, const char* section, const std::string& key)
{
    char value[kValueRoom] = {};
    GetPrivateProfileString(section, key.c_str(), "", value, kValueRoom, file);
    return value;
}

// How many keys a section of the file holds: what a count the file states
// can stand for at most.
int32_t CountKeys(const char* file, const char* section)
{
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(file, ec);
    if (ec || bytes == 0)
        return 0;
    // The key names cannot take more room than the file itself, so its size bounds the buffer,
    // with 64 MiB as the ceiling. The two extra bytes are for the zeros that end the list.
    std::vector<char> names(static_cast<size_t>(std::min<uintmax_t>(bytes, 64u << 20)) + 2);
    // A null key asks for the names of all keys, each ended by a zero, with an empty name after
    // the last. For "count" and "filename1" the loop steps 6 and then 10 bytes and counts 2.
    const DWORD length = GetPrivateProfileString(section, nullptr, "", names.data(), DWORD(names.size()), file);
    int32_t count = 0;
    for (DWORD at = 0; at < length && names[at]; at += DWORD(std::strlen(&names[at])) + 1)
        ++count;
    return count;
}

// A decimal number read as text; the default when the key is missing.
int32_t ReadNumber(const char* file, const char* section, const std::string& key, int32_t fallback)
{
    const std::string text = ReadValue(file, section, key);
    // Only a missing or empty value gives the fallback. Reading stops at the first character that
    // is not a digit, so "12abc" is 12, and a text without a number is 0.
    return text.empty() ? fallback : static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

bool WriteNumber(const char* file, const char* section, const std::string& key, long value)
{
    return WritePrivateProfileString(section, key.c_str(), std::to_string(value).c_str(), file) != FALSE;
}

std::string Numbered(const char* key, int n) { return key + std::to_string(n); }

void ShowFormatted(UINT id, const char* first, const char* second = nullptr)
{
    // A string that is not in the table falls back to showing both values. Null arguments become
    // empty text, since printing a null with %s is undefined.
    const char* format = FindStringTableText(id);
    char text[1024];
    std::snprintf(text, sizeof text, format ? format : "%s %s", first ? first : "", second ? second : "");
    ShowMessageText(text, MB_OK | MB_ICONEXCLAMATION);
}

// Two integers separated by `separator`, each at most 11 characters.
bool ReadPair(const std::string& text, char separator, int32_t* a, int32_t* b)
{
    // "720x576" gives 720 and 576. A missing separator, an empty first part or a part that is too
    // long fails and leaves both outputs untouched; an empty second part passes and reads as 0.
    const size_t at = text.find(separator);
    if (at == std::string::npos || at == 0 || at > kPartChars || text.size() - at - 1 > kPartChars)
        return false;
    *a = static_cast<int32_t>(std::strtol(text.substr(0, at).c_str(), nullptr, 10));
    *b = static_cast<int32_t>(std::strtol(text.substr(at + 1).c_str(), nullptr, 10));
    return true;
}

uint32_t FieldOrderFromText(const std::string& text)
{
    if (text == "tff")
        return BATCH_INTERLACE_TOP_FIRST;
    if (text == "bff")
        return BATCH_INTERLACE_BOTTOM_FIRST;
    return 0; // "progressive" and anything else
}

uint32_t TreatmentFromText(const std::string& text)
{
    if (text == "auto")
        return BATCH_INTERLACE_AUTO;
    if (text == "deinterlace")
        return BATCH_INTERLACE_DEINTERLACE;
    if (text == "split")
        return BATCH_INTERLACE_SPLIT;
    return 0;
}

const char* FieldOrderText(uint32_t flags)
{
    // The low four bits hold the field order and the next four the treatment, so both fit in one
    // word. An order with several bits set has no name and gives empty text.
    switch (flags & 0x0F) {
    case 0: return "progressive";
    case BATCH_INTERLACE_TOP_FIRST: return "tff";
    case BATCH_INTERLACE_BOTTOM_FIRST: return "bff";
    default: return "";
    }
}

const char* TreatmentText(uint32_t flags)
{
    // No treatment bits, or a combination without a name, are written as "auto".
    switch (flags & 0xF0) {
    case BATCH_INTERLACE_DEINTERLACE: return "deinterlace";
    case BATCH_INTERLACE_SPLIT: return "split";
    default: return "auto";
    }
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// The files a search pattern names, wildcards only in its last component;
// folders are passed over.
std::vector<std::string> ExpandPattern(const std::string& pattern)
{
    std::vector<std::string> found;
    const std::string folder = GetDirectoryString(pattern.c_str());
    const std::string name = GetFileNameString(pattern.c_str());
    // Without a folder the file is looked up in the root, which matches the "/" that the directory
    // search below starts from.
    const auto joined = [&folder](const std::string& file) {
        char path[2 * kPathRoom];
        JoinPathInto(path, folder.c_str(), file.c_str());
        if (folder.empty())
            return std::string(1, PATH_SEPARATOR) + file;
        return std::string(path);
    };
    std::error_code error;
    // A plain name still has to be an existing regular file, so an empty result always means that
    // nothing can be imported.
    if (!HasWildcards(name)) {
        const std::string path = joined(name);
        if (std::filesystem::is_regular_file(path, error))
            found.push_back(path);
        return found;
    }
    // The set sorts the names, so items come out in the same order whatever order the directory is
    // listed in.
    std::set<std::string> names;
    // With the error code passed in, a folder that cannot be opened gives an empty listing instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "/" : folder, error)) {
        const std::string file = entry.path().filename().string();
        // Case is ignored, so "*.mpg" also finds "CLIP.MPG", and a backslash in the pattern is an
        // ordinary character.
        if (!entry.is_directory(error) && fnmatch(name.c_str(), file.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0)
            names.insert(file);
    }
    for (const std::string& file : names)
        found.push_back(joined(file));
    return found;
}

bool DiscProjectHasMovie(const char* discProject, const char* movieName)
{
    std::vector<VipInformation> movies;
    ListDiscProjectMovies(discProject, &movies, DISC_LIST_MOVIES);
    for (const VipInformation& movie : movies)
        if (std::strcmp(movie.header.fileName, movieName) == 0)
            return true;
    return false;
}

// An aspect ratio as a small pair of integers (1.777... as 16:9).
void AspectAsPair(double aspect, int32_t* x, int32_t* y)
{
    *x = *y = 0;
    // Written as a negation so that NaN is caught too; the pair then stays 0:0.
    if (!(aspect > 0))
        return;
    // Tries denominators from 1 upwards, so the first hit has the smallest terms. The tolerance
    // grows with d, which keeps the error of the ratio itself below 0.001. For 1.7778, d = 4 gives
    // 7.111 and misses, while d = 9 gives 16.0 and the result 16:9.
    for (int32_t d = 1; d <= 1000; ++d) {
        const double n = aspect * d;
        if (std::fabs(n - std::round(n)) < 1e-3 * d) {
            *x = static_cast<int32_t>(std::lround(n));
            *y = d;
            return;
        }
    }
}

} // namespace

// Adds a separator only when the folder is not empty and does not end in one. The buffer's size is
// not known here: callers must have room for folder, name, separator and closing zero, which the
// two pattern functions check first.
void JoinPathInto(char* buffer, const char* folder, const char* name)
{
    std::string out = folder ? folder : "";
    if (!out.empty() && !IsPathSeparator(out.back()))
        out += PATH_SEPARATOR;
    out += name ? name : "";
    std::strcpy(buffer, out.c_str());
}

bool DeriveOutputNamePattern(const char* input, const char* target, char* pattern, int room)
{
    if (!input || !target || !pattern)
        return false;
    const std::string inputTitle = NameWithoutExtension(GetFileNameString(input));
    const std::string targetName = GetFileNameString(target);
    const std::string targetTitle = NameWithoutExtension(targetName);
    const std::string extension = targetName.substr(targetTitle.size());
    const std::string folder = GetDirectoryString(target);
    const size_t at = inputTitle.empty() ? std::string::npos : targetTitle.find(inputTitle);
    if (at != std::string::npos && inputTitle != targetTitle) {
        const std::string before = targetTitle.substr(0, at), after = targetTitle.substr(at + inputTitle.size());
        if (1 + after.size() + before.size() + folder.size() >= static_cast<size_t>(room))
            return false;
        const std::string name = before + "*" + after + extension;
        // The 2 stands for the separator and the closing zero that JoinPathInto may add.
        if (folder.size() + name.size() + 2 > static_cast<size_t>(room))
            return false;
        JoinPathInto(pattern, folder.c_str(), name.c_str());
        return true;
    }
    if (std::strlen(target) >= static_cast<size_t>(room))
        return false;
    std::strcpy(pattern, target);
    return true;
}

bool ApplyOutputNamePattern(const char* current, const char* pattern, char* out, int room)
{
    if (!current || !pattern || !out)
        return false;
    std::string result = pattern;
    const size_t star = result.find('*');
    if (star != std::string::npos)
        result.replace(star, 1, NameWithoutExtension(GetFileNameString(current)));
    // A pattern that does not start with a separator belongs in the current name's folder:
    // "*_b.mpg" with "/in/x.mpg" gives "/in/x_b.mpg".
    if (result.empty() || !IsPathSeparator(result.front())) {
        const std::string folder = GetDirectoryString(current);
        if (folder.size() + result.size() + 2 > static_cast<size_t>(room))
            return false;
        char joined[2 * kPathRoom];
        JoinPathInto(joined, folder.c_str(), result.c_str());
        result = joined;
    }
    if (result.size() + 1 >= static_cast<size_t>(room))
        return false;
    std::strcpy(out, result.c_str());
    return true;
}

// A movie inside a disc project is written as "project::movie", the form ImportBatchFile splits
// again. The output needs room for 300 characters, the same limit that applies when values are
// read, so that written and read names can be compared.
HRESULT ComposeInputName(const char* discProject, const char* input, char* out)
{
    const std::string text = discProject && discProject[0] ? std::string(discProject) + "::" + (input ? input : "")
                                                           : std::string(input ? input : "");
    StrCopySafe(out, text.c_str(), kValueRoom);
    return S_OK;
}

// The frame rate is given in hundredths, so 29.97 becomes 2997. Without a video object the call
// fails, yet size, aspect and rate are already filled in and only interlace keeps the caller's
// value.
HRESULT ReadProjectFormat(ProjektInfo* project, int32_t* width, int32_t* height, int32_t* aspectX, int32_t* aspectY,
                          uint32_t* interlace, int32_t* frameRate)
{
    if (!project)
        return E_POINTER;
    *width = project->pi_Res[0];
    *height = project->pi_Res[1];
    AspectAsPair(project->pi_AspectRatio, aspectX, aspectY);
    *frameRate = static_cast<int32_t>(std::lround(project->pi_FrameRate * 100.0));
    PlayListEntry* video = FindFirstVideoObject(project);
    if (!video)
        return E_FAIL;
    *interlace = static_cast<uint32_t>(video->ple_Words[0]) & 0xFF;
    return S_OK;
}

// Walks inputs, then the files each input names, then the outputs listed for that input, and adds
// one item per file and output. Whatever cannot be used is reported and passed over, so one bad
// entry does not stop the rest. Returns how many outputs were set up.
int32_t CBatchExporter::ImportBatchFile(const char* path)
{
    if (!path)
        return 0;
    int32_t configured = 0;
    std::error_code ec;
    // The stated count is limited by the keys really present, so a wrong large number cannot cause
    // endless rounds of error messages. A negative count runs no round at all.
    const int32_t inputs = std::min(ReadNumber(path, "input", "count", 0), CountKeys(path, "input"));
    for (int32_t g = 1; g <= inputs; ++g) {
        const std::string inputKey = Numbered("filename", g);
        std::string value = ReadValue(path, "input", inputKey);
        // Only the text before the first comma names the input.
        value = value.substr(0, value.find(','));
        std::string movie;
        // "/d/disc::a.MVM" is split into the project "/d/disc" and the movie "a.MVM"; a pattern is
        // expanded only in the project part.
        if (const size_t at = value.find("::"); at != std::string::npos) {
            movie = value.substr(at + 2, kPathRoom - 1);
            value.resize(at);
        }
        if (value.empty()) {
            ShowFormatted(8525, inputKey.c_str());
            continue;
        }
        const std::vector<std::string> files = ExpandPattern(value);
        if (files.empty()) {
            ShowFormatted(8509, value.c_str());
            continue;
        }
        const int32_t outputs = std::min(ReadNumber(path, inputKey.c_str(), "count", 0),
                                         CountKeys(path, inputKey.c_str()));
        // Remembers the file whose adding failed, so a file with several outputs is reported once
        // and not once per output.
        std::string lastFailed;
        for (const std::string& file : files) {
            if (!std::filesystem::exists(file)) {
                ShowFormatted(8509, file.c_str());
                continue;
            }
            // Only names ending in ".MVM" are looked up in the disc project beforehand; other
            // names go to AddInput as they are.
            if (!movie.empty() && HasExtension(movie.c_str(), ".MVM") &&
                !DiscProjectHasMovie(file.c_str(), movie.c_str())) {
                ShowFormatted(8507, movie.c_str(), file.c_str());
                continue;
            }
            for (int32_t k = 1; k <= outputs; ++k) {
                const char* section = inputKey.c_str();
                const int32_t format = ReadNumber(path, section, Numbered("format", k), -1);
                if (format == -1) {
                    ShowFormatted(8526, nullptr);
                    continue;
                }
                int32_t id = -1;
                const HRESULT added = AddInput(BATCH_FILE, file.c_str(), nullptr, movie.c_str(), nullptr, format,
                                               nullptr, -1, &id);
                SBatchConfig* item = FAILED(added) ? nullptr : FindConfig(id);
                if (FAILED(added)) {
                    if (lastFailed != file)
                        ShowFormatted(8508, file.c_str());
                    lastFailed = file;
                    continue;
                }
                if (!item)
                    continue;
                const std::string pattern = ReadValue(path, section, Numbered("filenameout", k));
                char target[kPathRoom];
                // The pattern works on the target name AddInput gave the item. If it is missing or
                // does not fit, that name stays.
                if (!pattern.empty() &&
                    ApplyOutputNamePattern(item->bc_Job.ep_szFileName, pattern.c_str(), target, kPathRoom))
                    item->bc_Job.SetFileName(target);
                // Order and treatment occupy separate bits, so they can be joined with an OR;
                // missing keys add nothing.
                const uint32_t interlace =
                    FieldOrderFromText(ReadValue(path, section, Numbered("force_inputinterlacemode", k))) |
                    TreatmentFromText(ReadValue(path, section, Numbered("force_inputinterlacemethod", k)));
                int32_t width = 0, height = 0, aspectX = 0, aspectY = 0;
                if (!ReadPair(ReadValue(path, section, Numbered("force_inputresolution", k)), 'x', &width, &height))
                    width = height = 0;
                if (!ReadPair(ReadValue(path, section, Numbered("force_inputar", k)), ':', &aspectX, &aspectY))
                    aspectX = aspectY = 0;
                const int32_t frameRate = ReadNumber(path, section, Numbered("force_framerate", k), 0);
                // The values are recorded in the item first, and the project, when there is one,
                // takes them from there.
                SetForcedProperties(item, width, height, aspectX, aspectY, interlace, frameRate);
                if (item->bc_Job.ep_pProject)
                    (void)ApplyForcedProperties(item, item->bc_Job.ep_pProject);
                // A preset's bytes are written as text in this file: it cannot hold more.
                int32_t size = ReadNumber(path, section, Numbered("presetlength", k), 0);
                if (size > 0 && uintmax_t(size) <= std::filesystem::file_size(path, ec)) {
                    std::vector<uint8_t> blob(static_cast<size_t>(size));
                    SEncoder* entry = CEncoders::Instance()->FindEncoder(format);
                    if (entry && SUCCEEDED(VidXReadSettingsFromIni(path, section, Numbered("preset", k).c_str(),
                                                                   blob.data(), &size))) {
                        entry->SetSettings(blob.data(), static_cast<uint32_t>(size));
                        (void)ApplyEncoder(item, entry);
                    }
                }
                // Counts the output even when its name pattern or preset could not be used, as the
                // item itself is in the batch.
                ++configured;
            }
        }
    }
    return configured;
}

// Adds the batch's items to the file, reading back what is already there to find the next free
// numbers. Starting from an empty file is up to the caller.
HRESULT CBatchExporter::ExportBatchFile(const char* path)
{
    if (m_Configs.empty() || !path)
        return E_FAIL;
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    HRESULT result = S_OK;
    bool leftOut = false;
    bool written = true; // a write that failed leaves a file that lacks items
    for (SBatchConfig& item : m_Configs) {
        std::string discPath = item.bc_szDiscProject;
        const bool openMovie = item.bc_lType == BATCH_OBJECT_OF_MOVIE || item.bc_lType == BATCH_OPEN_MOVIE;
        // An item from the open disc project uses that project's present path, not the one stored
        // when the item was made.
        if (openMovie && disc && disc->pi_FileName[0] && disc->pi_DirName[0])
            discPath = JoinPathString(disc->pi_DirName, disc->pi_FileName);
        // An input is written as project and movie name only, which cannot express an object
        // index, so such items are left out and the result says partial.
        if (item.bc_lObjectIndex != -1 || (openMovie && disc && !disc->pi_UserNamed)) {
            leftOut = true;
            continue;
        }
        char inputName[kValueRoom];
        ComposeInputName(discPath.c_str(), item.bc_szInput, inputName);

        // Items with the same input share a section. Two items from one movie give a single
        // "filename1" with a count of 2, holding "format1" and "format2". When no entry matches, g
        // ends one past the last and becomes the new count.
        const int32_t inputs = ReadNumber(path, "input", "count", 0);
        int32_t g = 1;
        while (g <= inputs && ReadValue(path, "input", Numbered("filename", g)) != inputName)
            ++g;
        // The &= still carries out each write after an earlier one has failed, which && would
        // skip.
        if (g > inputs)
            written &= WriteNumber(path, "input", "count", g);
        const std::string section = Numbered("filename", g);
        written &= WritePrivateProfileString("input", section.c_str(), inputName, path) != FALSE;
        const int32_t k = ReadNumber(path, section.c_str(), "count", 0) + 1;
        written &= WriteNumber(path, section.c_str(), "count", k);

        int32_t width = 0, height = 0, aspectX = 0, aspectY = 0, frameRate = 0;
        uint32_t interlace = BATCH_INTERLACE_AUTO;
        if (item.bc_Job.ep_pProject)
            (void)ReadProjectFormat(item.bc_Job.ep_pProject, &width, &height, &aspectX, &aspectY, &interlace,
                                    &frameRate);
        const char* s = section.c_str();
        // The leading semicolon gives the key another name than the one ImportBatchFile looks up.
        // The input's present value can be read in the file but is not forced on import unless the
        // semicolon is removed.
        written &= WritePrivateProfileString(s, (";" + Numbered("force_inputinterlacemode", k)).c_str(),
                                             FieldOrderText(interlace), path) != FALSE;
        written &= WritePrivateProfileString(s, (";" + Numbered("force_inputinterlacemethod", k)).c_str(),
                                             TreatmentText(interlace), path) != FALSE;
        written &= WriteNumber(path, s, Numbered("format", k), item.bc_Encoder.enc_lExportType);
        char pattern[kPathRoom];
        // If the pattern does not fit, the key is left out, and an import then keeps the name
        // AddInput chooses.
        if (DeriveOutputNamePattern(item.bc_szInput, item.bc_Job.ep_szFileName, pattern, kPathRoom))
            written &= WritePrivateProfileString(s, Numbered("filenameout", k).c_str(), pattern, path) != FALSE;
        const SEncoder& encoder = item.bc_Encoder;
        result = S_OK;
        if (encoder.enc_pSettings && encoder.enc_ulSettingsSize > 0) {
            // The length is stored beside the preset because the import needs it to size its
            // buffer before reading the bytes.
            written &= WriteNumber(path, s, Numbered("presetlength", k), encoder.enc_ulSettingsSize);
            result = VidXWriteSettingsToIni(path, s, Numbered("preset", k).c_str(), encoder.enc_pSettings,
                                            static_cast<int32_t>(encoder.enc_ulSettingsSize));
            item.bc_hrResult = result;
        }
    }
    // A failed write outranks a partial result, so the caller does not keep a file that lacks
    // entries without notice.
    if (!written)
        return E_FAIL;
    return leftOut ? BATCH_FILE_PARTIAL : result;
}
