// The networks a scan tunes (ini files per network type beside the
// program), the stepping through their transponders, the multi-LNB
// networks, the satellite default lists, and the import of channel files
// (a database of ours or a channel list of the VDR format).
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "export/ExportOptions.h"
#include "gui/controls/ComboBox.h"
#include "platform/mfc/File.h"
#include "platform/mfc/StandardControls.h"
#include "platform/profile/Profile.h"
#include "shell/RequesterQuestions.h"
#include "tvcapture/DVBCaptureController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

// One channel line taken apart by ParseVdrLine. ImportConfEntries groups these entries by
// frequency and erases each from the vector as it is used.
struct struct_VDR_CONF_ENTRY {
    std::string nameAndProvider;
    // The grouping key of the import: entries with the same number end up in one transponder.
    int frequency = 0;
    // Letters with digits behind them, decoded by ApplyVdrParameters. Only the entry that opens a
    // transponder has its parameters applied.
    std::string parameters;
    int terrestrial = 0;
    int symbolRate = 0;
    int vpid = 0;
    // Read from the same field as apids. It gives the audio stream when that field has no ',' or
    // ';', and the program's audioPid in either case.
    int apid = 0;
    std::string apids;
    int tpid = 0, caid = 0, nid = 0, sid = 0, tid = 0, rid = 0;
};

namespace {

// The read loop of ImportChannelFile takes a read shorter than this as the end of the file.
constexpr size_t kReadBlock = 1023;
constexpr size_t kNameChars = 255;

// Empty fields are kept, so a field's index stays its position in the line: "a::b" gives "a", ""
// and "b". An empty line gives one empty field, so the result is never an empty vector.
std::vector<std::string> SplitFields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t at = line.find(separator, start);
        fields.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return fields;
        start = at + 1;
    }
}

// A value longer than the buffer is cut to 1023 characters and the terminating zero.
std::string ReadIniString(const std::string& ini, const char* section, const char* key, const char* fallback)
{
    char value[1024] = {};
    GetPrivateProfileString(section, key, fallback, value, sizeof value, ini.c_str());
    return value;
}

// The profile call returns an unsigned number. The cast turns a fallback of -1 back into -1, which
// SelectNetwork tests for.
int ReadIniInt(const std::string& ini, const char* section, const char* key, int fallback)
{
    return int(GetPrivateProfileInt(section, key, fallback, ini.c_str()));
}

bool EndsWith(const std::string& s, const char* tail)
{
    // The size is compared first because s.size() - n would wrap around for a string shorter than
    // the tail. Upper and lower case count as different.
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A network's file names one file of its folder: no folders, no way up.
bool IsPlainFileName(const std::string& name)
{
    // Two dots anywhere refuse the name, so "a..ini" fails as well as "..". Both slash directions
    // are refused, whatever the platform's own separator is.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != ".." &&
           name.find("..") == std::string::npos;
}

// The first pair whose left side equals the value wins, and a value outside the table gives other.
// With {{6, 1}, {7, 2}, {8, 3}} and 4, the value 7 gives 2 and 5 gives 4.
int MapCode(int value, std::initializer_list<std::pair<int, int>> table, int other)
{
    for (auto [from, to] : table)
        if (from == value)
            return to;
    return other;
}

// The rate is written as its digits without the slash, so 3/4 arrives as 34 and gives 3. A number
// outside the table gives 0.
int FecCode(int value) { return MapCode(value, {{12, 1}, {23, 2}, {34, 3}, {45, 5}, {56, 6}, {78, 8}}, 0); }

// Reads the string as a letter followed by its digits, over and over. "hC34M16" sets polarisation
// 1, FEC rate 3 and modulation 1. A slot whose letter is absent keeps the value it had.
void ApplyVdrParameters(const std::string& parameters, DvbTuningBlock& tuning)
{
    for (size_t i = 0; i < parameters.size(); ++i) {
        // The cast to unsigned char is needed because tolower and isalpha are undefined for
        // negative char values.
        const char letter = char(std::tolower(static_cast<unsigned char>(parameters[i])));
        if (!std::isalpha(static_cast<unsigned char>(letter)))
            continue;
        // j stops on the first character after the digits. A letter without digits, as with the
        // polarisations, gives an empty number that its case doesn't look at.
        size_t j = i + 1;
        while (j < parameters.size() && std::isdigit(static_cast<unsigned char>(parameters[j])))
            ++j;
        const int number = LeadingNumber(parameters.substr(i + 1, j - i - 1));
        switch (letter) {
        case 'b': tuning[TUNE_BANDWIDTH] = MapCode(number, {{6, 1}, {7, 2}, {8, 3}}, 4); break;
        case 'c': tuning[TUNE_FEC_RATE] = FecCode(number); break;
        case 'd': tuning[TUNE_FEC_RATE_LP] = FecCode(number); break;
        case 'g': tuning[TUNE_GUARD_INTERVAL] = MapCode(number, {{4, 4}, {8, 3}, {16, 2}, {32, 1}}, 0); break;
        case 'h': tuning[TUNE_POLARISATION] = 1; break;
        case 'v': tuning[TUNE_POLARISATION] = 2; break;
        case 'l': tuning[TUNE_POLARISATION] = 3; break;
        case 'r': tuning[TUNE_POLARISATION] = 4; break;
        case 'i': tuning[TUNE_INVERSION] = MapCode(number, {{0, 2}, {1, 3}}, 0); break;
        case 'm': tuning[TUNE_MODULATION] = MapCode(number, {{16, 1}, {32, 2}, {64, 3}, {128, 7}, {256, 11}}, 0); break;
        case 't': tuning[TUNE_TRANSMISSION_MODE] = MapCode(number, {{2, 1}, {8, 2}}, 0); break;
        case 'y': tuning[TUNE_HIERARCHY] = MapCode(number, {{1, 1}, {2, 2}, {4, 3}}, 0); break;
        default: break;
        }
        // Leaves i on the last digit so that the loop's ++i lands on the next letter. For "C34" at
        // index 0, j is 3, i becomes 2 and the loop goes on at 3.
        i = j - 1;
    }
}

// The audio streams of a channel line: MPEG audio PIDs, then after ';' the AC-3 ones.
void AddAudioStreams(const struct_VDR_CONF_ENTRY& e, DVB_PROGRAM& program)
{
    // Each stream carries the service id and the video PID of its line besides its own PID.
    auto add = [&](int pid, int streamType) {
        DVB_SERVICE s;
        s.subType = DVB_SUBTYPE_AUDIO;
        s.streamType = streamType;
        s.pid = pid;
        s.serviceId = e.sid;
        s.videoPid = e.vpid;
        program.streams.push_back(s);
    };
    // A field without separators holds one PID at most. Zero means the channel has no sound, and
    // then no stream is added.
    if (e.apids.find_first_of(",;") == std::string::npos) {
        if (e.apid)
            add(e.apid, 3);
        return;
    }
    const std::vector<std::string> groups = SplitFields(e.apids, ';');
    // "101,102;106" gives 101 and 102 as type 3 and 106 as type 6. Anything behind a second ';' is
    // ignored, and so is an item whose number is 0.
    for (size_t g = 0; g < groups.size() && g < 2; ++g)
        for (const std::string& item : SplitFields(groups[g], ','))
            if (int pid = LeadingNumber(item))
                add(pid, g == 0 ? 3 : 6);
}

// Needs at least 13 fields, which also turns away group headings and other text. On false the
// entry is left untouched.
bool ParseVdrLine(const std::string& line, struct_VDR_CONF_ENTRY* e)
{
    const std::vector<std::string> f = SplitFields(line, ':');
    if (f.size() < 13)
        return false;
    e->nameAndProvider = f[0].substr(0, kNameChars);
    e->frequency = LeadingNumber(f[1]);
    e->parameters = f[2].substr(0, kNameChars);
    // Only a source field of exactly "T" counts as terrestrial.
    e->terrestrial = f[3] == "T" ? 1 : 0;
    e->symbolRate = LeadingNumber(f[4]);
    e->vpid = LeadingNumber(f[5]);
    // The audio field is kept twice: as text for the list of streams and as the number it begins
    // with.
    e->apids = f[6].substr(0, kNameChars);
    e->apid = LeadingNumber(f[6]);
    e->tpid = LeadingNumber(f[7]);
    e->caid = LeadingNumber(f[8]);
    e->sid = LeadingNumber(f[9]);
    e->nid = LeadingNumber(f[10]);
    e->tid = LeadingNumber(f[11]);
    return true;
}

} // namespace

// A network type other than these three has no ini file and gives an empty path.
std::string CDVBCaptureController::NetworkIniPath() const
{
    switch (m_device.networkType) {
    case DVB_NETWORK_C: return ProgramFilePath("Bitmaps/Default/DVB_C.ini");
    case DVB_NETWORK_S: return ProgramFilePath("Bitmaps/Default/DVB_S.ini");
    case DVB_NETWORK_T: return ProgramFilePath("Bitmaps/Default/DVB_T.ini");
    default: return {};
    }
}

// Each name is paired with its section number, not its place in the result, so a filtered list
// still yields the index SelectNetwork needs. Filter bit 1 keeps .ini files and bit 2 .conf files.
// With neither bit every entry stays, whatever its extension.
std::vector<std::pair<std::string, int>> CDVBCaptureController::NetworkNames(int filter) const
{
    std::vector<std::pair<std::string, int>> names;
    // Asking for the names also puts the selection back to network 0, for cable too, although the
    // method is const.
    const_cast<CDVBCaptureController*>(this)->selectedNetwork = 0;
    if (m_device.networkType == DVB_NETWORK_C)
        return names; // cable has one list and no choice
    const std::string ini = NetworkIniPath();
    const int count = ReadIniInt(ini, "Base", "Count", 0);
    for (int i = 0; i < count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "NETWORK_%d", i);
        const std::string file = ReadIniString(ini, section, "File", "");
        const bool isList = EndsWith(file, ".ini"), isConf = EndsWith(file, ".conf");
        const bool keep = (filter & 3) == 0 || ((filter & 1) && isList) || ((filter & 2) && isConf);
        if (keep)
            names.emplace_back(ReadIniString(ini, section, "NetworkName", "-- ??? --"), i);
    }
    return names;
}

void CDVBCaptureController::FillNetworkCombo(CComboBox* combo, int filter) const
{
    if (!combo)
        return;
    combo->ResetContent();
    // The skinned boxes draw an item dark only when its data says it is enabled.
    for (const auto& [name, index] : NetworkNames(filter))
        combo->SetItemData(combo->AddString(name.c_str()), ZQCB_DATA_ENABLE | DWORD_PTR(index));
    combo->EnableWindow(m_device.networkType != DVB_NETWORK_C);
}

// Loads the transponder list of a network and returns the number of its lines plus one. It returns
// 0 when there is nothing to step through, as after a channel file, and -1 when an LNB list names
// no usable first network.
int CDVBCaptureController::SelectNetwork(int index)
{
    // Cleared before anything can fail, so an early return leaves an empty list. With scanIndex at
    // -1, FrequencyUp refuses to work until a start index is set.
    m_networkTransponders.clear();
    scanIndex = -1;
    selectedNetwork = index;
    if (m_device.networkType == 0)
        return 0;
    std::string ini = NetworkIniPath();
    // Cable keeps its transponder lines in DVB_C.ini itself. For the other types that ini only
    // names the file that holds them.
    if (m_device.networkType != DVB_NETWORK_C) {
        char section[32];
        std::snprintf(section, sizeof section, "NETWORK_%d", index);
        const std::string file = ReadIniString(ini, section, "File", "");
        if (!file.empty()) {
            if (!IsPlainFileName(file)) {
                TracePrintf("Network %d: the file \"%s\" is refused\n", index, file.c_str());
                return 0;
            }
            const char* folder = m_device.networkType == DVB_NETWORK_S ? "Bitmaps/Default/SatFiles/"
                                                                       : "Bitmaps/Default/TerFiles/";
            ini = ProgramFilePath(std::string(folder) + file);
            if (EndsWith(file, ".conf")) {
                // "Replace the current channel list with the chosen one?" Sì / No.
                if (DeviceChannels().empty() || AskFlexTwoButtonsId(8209, 1638, 1940) == 1)
                    ImportChannelFile(ini);
                // A channel file brings finished channels, not frequencies to scan, so the result
                // is 0 whatever the answer was.
                return 0;
            }
        }
    }
    // Key "0" of a section holds the count, and the keys from "1" on hold the lines.
    const int lines = ReadIniInt(ini, "DVB", "0", 0);
    if (lines == 0) {
        // The LNB numbers are reset only for a network without lines of its own. The call for the
        // first LNB's network, and those TryNextLnb makes, therefore leave them alone when that
        // network has lines.
        useLnb2 = useLnb3 = useLnb4 = -1;
        const int lnbs = ReadIniInt(ini, "LNB", "0", 0);
        if (lnbs == 0)
            return 0;
        int first = -1;
        // Entry k goes to slot k - 2: the second LNB to useLnb2, the fourth to useLnb4. Further
        // entries are ignored.
        int* later[] = {&useLnb2, &useLnb3, &useLnb4};
        for (int k = 1; k <= lnbs; ++k) {
            const int network = ReadIniInt(ini, "LNB", std::to_string(k).c_str(), -1);
            if (network == -1)
                continue;
            if (k == 1)
                first = network;
            else if (k <= 4)
                *later[k - 2] = network;
        }
        // A network that names itself for its first LNB would never end.
        if (first == -1 || first == index)
            return -1;
        return SelectNetwork(first);
    }
    for (int k = 1; k <= lines; ++k) {
        const std::vector<std::string> f = SplitFields(ReadIniString(ini, "DVB", std::to_string(k).c_str(), ""), ',');
        // A line may end early. A missing field reads as empty text and its first character as
        // '\0', which matches no table entry and takes the fallback.
        auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
        auto first = [&field](size_t i) { return field(i).empty() ? '\0' : field(i)[0]; };
        TRANSPONDER_INFO t;
        t.frequency = LeadingNumber(field(0));
        switch (m_device.networkType) {
        case DVB_NETWORK_C:
            t.symbolRate = LeadingNumber(field(1));
            t.inversion = MapCode(first(2), {{'0', 2}, {'1', 3}}, -1);
            t.modulation = MapCode(first(3), {{'0', 1}, {'1', 2}, {'2', 3}, {'3', 7}, {'4', 11}}, -1);
            t.bandwidth = MapCode(first(4), {{'0', 1}, {'1', 2}, {'2', 3}, {'3', 4}}, -1);
            break;
        case DVB_NETWORK_S: {
            // The same codes as the polarisation letters in ApplyVdrParameters, but here only
            // capitals match.
            t.polarisation = MapCode(first(1), {{'H', 1}, {'V', 2}, {'L', 3}, {'R', 4}}, -1);
            t.symbolRate = LeadingNumber(field(2));
            // Only the first two characters are compared. A rate that matches none leaves fecRate
            // at its initial value.
            const std::string rate = field(3).substr(0, 2);
            static const std::pair<const char*, int> kRates[] = {{"12", 1}, {"23", 2}, {"34", 3}, {"35", 4},
                                                                 {"45", 5}, {"56", 6}, {"51", 7}, {"78", 8}};
            for (auto [text, code] : kRates)
                if (rate == text)
                    t.fecRate = code;
            break;
        }
        default: t.bandwidth = MapCode(first(1), {{'7', 2}, {'8', 3}}, 4); break;
        }
        m_networkTransponders.push_back(t);
    }
    return lines + 1;
}

// Copies the line at scanIndex into currentTuning and moves the index on, so afterwards it names
// the next line. Nothing is tuned here. The result 0 means the list is used up or no start index
// was set.
int CDVBCaptureController::FrequencyUp()
{
    // The negative case is tested first because -1 as size_t would be a huge index.
    if (scanIndex < 0 || size_t(scanIndex) >= m_networkTransponders.size()) {
        TracePrintf("FAILURE TransponderIndex = %d FrequencyUp\n", scanIndex);
        return 0;
    }
    const TRANSPONDER_INFO& line = m_networkTransponders[size_t(scanIndex)];
    const bool satellite = m_device.networkType == DVB_NETWORK_S;
    // Satellite lists are written in a unit a thousand times larger than the tuning block's: 11836
    // becomes 11836000.
    currentTuning[TUNE_FREQUENCY] = satellite ? line.frequency * 1000 : line.frequency;
    switch (m_device.networkType) {
    case DVB_NETWORK_S:
        currentTuning[TUNE_SYMBOL_RATE] = line.symbolRate;
        currentTuning[TUNE_POLARISATION] = line.polarisation;
        currentTuning[TUNE_FEC_RATE] = line.fecRate;
        break;
    case DVB_NETWORK_T:
        currentTuning[TUNE_BANDWIDTH] = line.bandwidth;
        // The terrestrial lines carry no modulation, so the controller's own setting is used.
        currentTuning[TUNE_MODULATION] = dvbtcModulation;
        break;
    case DVB_NETWORK_C:
        currentTuning[TUNE_SYMBOL_RATE] = line.symbolRate;
        currentTuning[TUNE_INVERSION] = line.inversion;
        currentTuning[TUNE_MODULATION] = line.modulation;
        currentTuning[TUNE_BANDWIDTH] = line.bandwidth;
        break;
    default: break;
    }
    ++scanIndex;
    return 1;
}

// Steps through the further LNBs of a multi-LNB network. With all three set, the calls take LNB 2,
// 3 and 4 in turn, and with LNB 2 missing the first call goes to LNB 3. Each call uses up an
// attempt, so after three calls the result stays 0 until lnbTryCount is set back.
int CDVBCaptureController::TryNextLnb()
{
    const int attempt = lnbTryCount++;
    int network = -1;
    if (attempt == 0)
        network = useLnb2 != -1 ? useLnb2 : useLnb3 != -1 ? useLnb3 : useLnb4;
    else if (attempt == 1)
        network = useLnb3 != -1 ? useLnb3 : useLnb4;
    else if (attempt == 2)
        network = useLnb4;
    if (network == -1)
        return 0;
    SelectNetwork(network);
    return 1;
}

int CDVBCaptureController::LoadDefaultSatelliteList(int kind)
{
    static const char* const kFiles[] = {"DVBS_Def_Astra.dat", "DVBS_Def_Hotbird.dat", "DVBS_Def_Astra_Hotbird.dat",
                                         "DVBS_Def_Hotbird_Astra.dat"};
    // The kind indexes kFiles below, so it has to be checked first.
    if (!IsValidDefaultListKind(kind))
        return 0;
    const std::string source = ProgramFilePath(std::string("Bitmaps/Default/SatFiles/") + kFiles[kind]);
    // Tested before the removal, so an unusable source leaves the present database in place.
    if (!IsChannelDatabaseFile(source) || databasePath.empty())
        return 0;
    std::error_code e;
    std::filesystem::remove(databasePath, e);
    // The copy sets e anew, so the result tells of the copy alone and not of the removal. The
    // database is loaded in either case.
    std::filesystem::copy_file(source, databasePath, e);
    LoadDatabase();
    return e ? 0 : 1;
}

// The content decides the path: a database replaces ours as a file, and anything else is read as
// channel lines. The present channels are touched only once the file has proved usable as one or
// the other.
HRESULT CDVBCaptureController::ImportChannelFile(const std::string& path)
{
    if (IsChannelDatabaseFile(path)) {
        std::error_code e;
        // If the chosen file is the database in use, removing it would destroy the source, so it
        // is only loaded again. When the comparison fails, as with no database yet, the result is
        // false and the copy goes ahead.
        if (!std::filesystem::equivalent(path, databasePath, e)) {
            std::filesystem::remove(databasePath, e);
            std::filesystem::copy_file(path, databasePath, e);
        }
        LoadDatabase();
        BuildChannelTree(false, true);
        EndImport();
        return S_OK;
    }
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead))
        return E_FAIL;
    std::vector<struct_VDR_CONF_ENTRY> entries;
    // Holds the part of a line that a block boundary has cut off.
    std::string pending;
    char block[kReadBlock];
    auto takeLines = [&](bool atEnd) {
        size_t start = 0;
        for (;;) {
            size_t brk = pending.find_first_of("\r\n", start);
            if (brk == std::string::npos)
                break;
            // The two characters of a CR LF pair are separate breaks. The empty piece between them
            // is skipped here, as are blank lines.
            if (brk > start) {
                struct_VDR_CONF_ENTRY e;
                if (ParseVdrLine(pending.substr(start, brk - start), &e))
                    entries.push_back(std::move(e));
            }
            start = brk + 1;
        }
        pending.erase(0, start);
        if (atEnd && !pending.empty()) {
            struct_VDR_CONF_ENTRY e;
            if (ParseVdrLine(pending, &e))
                entries.push_back(std::move(e));
            pending.clear();
        }
    };
    for (;;) {
        UINT got = file.Read(block, kReadBlock);
        pending.append(block, got);
        takeLines(false); // a line open at the end of a block waits for the next
        // A file of exactly 2046 bytes takes two full reads and a third that returns 0.
        if (got < kReadBlock)
            break;
    }
    takeLines(true);
    // A file without one channel line is no channel list: the channels stay.
    if (entries.empty())
        return E_FAIL;
    ImportConfEntries(path, entries);
    EndImport();
    return S_OK;
}

// Builds one transponder per pass from the entries that share the front entry's frequency, and
// goes on until the vector is empty. The caller's entries are used up by this.
void CDVBCaptureController::ImportConfEntries(const std::string& path, std::vector<struct_VDR_CONF_ENTRY>& entries)
{
    if (!entries.empty())
        ClearDatabase();
    if (m_store)
        RemoveDeviceEntries();
    const std::string baseName = std::filesystem::path(path).stem().string();
    const bool terrestrialOnly = m_device.networkType == DVB_NETWORK_T;
    // Fetched after the old device entries are gone, so the new folders hang on the present root.
    CHANNEL_LIST_ENTRY* root = DeviceRoot();
    while (!entries.empty()) {
        auto t = std::make_unique<DVB_STREAM_INFO>();
        // The reference is good only until the first erase below, which moves the entries.
        // Everything needed from it is copied before that.
        const struct_VDR_CONF_ENTRY& first = entries.front();
        t->tuning[TUNE_FREQUENCY] = first.frequency;
        t->tuning[TUNE_SYMBOL_RATE] = first.symbolRate;
        t->tuning[TUNE_SOURCE_KIND] = first.terrestrial ? 3 : 0;
        ApplyVdrParameters(first.parameters, t->tuning);
        // The index moves only past entries left for a later pass. An erase brings the next entry
        // to the same index.
        for (size_t i = 0; i < entries.size();) {
            const struct_VDR_CONF_ENTRY& e = entries[i];
            if (terrestrialOnly && !e.terrestrial) {
                entries.erase(entries.begin() + long(i));
                if (i == 0)
                    break;
                continue;
            }
            if (e.frequency != t->tuning[TUNE_FREQUENCY]) {
                ++i;
                continue;
            }
            auto program = std::make_unique<DVB_PROGRAM>();
            const size_t semicolon = e.nameAndProvider.find(';');
            program->name = e.nameAndProvider.substr(0, semicolon);
            // "One;Two" gives the name One and the provider Two. Without a semicolon the whole
            // text is the name, and the file's own name without extension stands for the provider.
            program->provider = semicolon == std::string::npos ? baseName : e.nameAndProvider.substr(semicolon + 1);
            program->audioPid = WORD(e.apid);
            program->videoPid = WORD(e.vpid);
            program->pid2 = e.vpid;
            program->serviceId = e.sid;
            program->extra1 = program->extra2 = 1;
            AddAudioStreams(e, *program);
            // A radio channel has video PID 0 and gets no video stream, which is what marks it as
            // radio further down.
            if (e.vpid) {
                DVB_SERVICE video;
                video.subType = DVB_SUBTYPE_VIDEO;
                video.streamType = 1;
                video.pid = e.vpid;
                video.serviceId = e.sid;
                video.videoPid = e.vpid;
                program->streams.push_back(video);
            }
            t->programs.push_back(std::move(program));
            entries.erase(entries.begin() + long(i));
        }
        // Taken before the push, so it is the index the new transponder will have.
        const int transponderIndex = int(transponders.size());
        transponders.push_back(std::move(t));
        const auto& programs = transponders.back()->programs;
        for (size_t p = 0; p < programs.size(); ++p) {
            const DVB_PROGRAM& program = *programs[p];
            // Such a program stays in the transponder but is not offered as a channel. p is still
            // its true index, so the codes stay right when programs are left out.
            if (program.scrambled || CountAudioStreams(&program) == 0)
                continue;
            // Without a root only channelList is filled.
            if (root) {
                CHANNEL_LIST_ENTRY* folder = FindOrAddFolder(root, CHANNEL_ENTRY_BOUQUET, program.provider, false);
                AddStoreEntry(folder, CHANNEL_ENTRY_CHANNEL, program.name, DvbChannelCode(transponderIndex, int(p)),
                              CountVideoStreams(&program) ? 0 : CHANNEL_FLAG_RADIO);
            }
            channelList.push_back({transponderIndex, int(p)});
        }
    }
}

// Brings everything that depends on the channels up to date after an import. Terrestrial channels
// all become favourites when none is one yet, so an existing choice is kept.
void CDVBCaptureController::EndImport()
{
    if (m_device.networkType == DVB_NETWORK_T) {
        const auto channels = DeviceChannels();
        if (std::none_of(channels.begin(), channels.end(),
                         [](const CHANNEL_LIST_ENTRY* e) { return e->flags & CHANNEL_FLAG_FAVOURITE; }))
            FavouriteAllChannels();
    }
    // A live picture stops while the list changes under it, and comes back on the new list.
    const bool live = Graph() != nullptr;
    if (live) {
        StopGraph();
        StopPreview();
    }
    BuildChannelTree(false, true);
    // States from 10 up are left as they are.
    for (CHANNEL_LIST_ENTRY* e : DeviceChannels())
        if (e->state < 10)
            e->state = GetChannelState(e);
    if (live)
        RebuildPreviewGraph(BDA_GRAPH_TV, 0);
}

// The graph runs only if the preview could be set up. The first parameter is not used.
void CDVBCaptureController::RebuildPreviewGraph(int, uint32_t flags)
{
    if (SUCCEEDED(SetupPreview(flags, 0)))
        RunGraph();
}
