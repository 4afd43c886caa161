#include "projectfiles/ProjectReader.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/PathNames.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Ranges.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/MovieProject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

ProjectReaderHooks g_hooks;

constexpr int32_t kMarkerTypeStart = 1;
constexpr int32_t kMarkerTypeEnd = 2;
constexpr int32_t kMarkerTypeScript = 3;
constexpr int32_t kMarkerTypePlay = 16;
constexpr int32_t kMarkerTypeBeat = 17;

int32_t GetLE32(const uint8_t* b)
{
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

int32_t TrackCount(ProjektInfo* p) { return p ? p->pi_SampleInfoCount : 0; }

// One call of the reader: the chunks of one parent, in file order.
class RiffProjectReader {
public:
    RiffProjectReader(const char* fileName, HMMIO file, bool openWindow, ProjectReadState state)
        : m_fileName(fileName), m_file(file), m_openWindow(openWindow), m_state(state)
    {
        if (fileName && *fileName) {
            char folder[MODEL_NAME_LEN] = {}, name[MODEL_NAME_LEN] = {};
            SplitPathParts(fileName, folder, name);
            m_folder = folder;
            m_name = name;
        }
    }

    // False: the load failed (the project made so far stays in m_project).
    bool Run(const MMCKINFO& parent)
    {
        const bool ok = Walk(parent, [this](const MMCKINFO& ck) { return Chunk(ck); });
        Finish();
        return ok;
    }

    ProjektInfo* project() const { return m_project; }

private:
    bool Fail(const char* why)
    {
        LogPrintf(2, "%s(%ld) LoadRiffProjectFromFile - ERROR %s: %s\n", __FILE__, static_cast<long>(__LINE__), why,
                  m_fileName ? m_fileName : "");
        return false;
    }

    // Calls `visit` for each sub-chunk of `parent` in file order, each
    // checked to lie within it; stops at the first false.
    template <class Visit>
    bool Walk(const MMCKINFO& parent, Visit visit)
    {
        const bool typed = parent.ckid == FOURCC_RIFF || parent.ckid == FOURCC_LIST;
        const ULONGLONG end = parent.dwDataOffset + parent.cksize;
        ULONGLONG pos = parent.dwDataOffset + (typed ? 4 : 0);
        while (pos + 8 <= end) {
            if (mmioSeek64(m_file, static_cast<LONGLONG>(pos), SEEK_SET) != static_cast<LONGLONG>(pos))
                return Fail("cannot seek to a chunk");
            MMCKINFO ck{};
            if (mmioDescend(m_file, &ck, &parent, 0) != MMSYSERR_NOERROR)
                return Fail("bad chunk header");
            if (ck.dwDataOffset + ck.cksize > end)
                return Fail("a chunk runs past its parent");
            if (!visit(ck))
                return false;
            pos = ck.dwDataOffset + ck.cksize + (ck.cksize & 1);
        }
        return true;
    }

    // Reads min(chunk size, size) bytes over the pre-filled record.
    bool ReadRecord(const MMCKINFO& ck, uint8_t* bytes, LONG size)
    {
        const LONG n = static_cast<LONG>(std::min<ULONGLONG>(ck.cksize, static_cast<ULONGLONG>(size)));
        if (mmioSeek64(m_file, static_cast<LONGLONG>(ck.dwDataOffset), SEEK_SET) !=
                static_cast<LONGLONG>(ck.dwDataOffset) ||
            mmioRead(m_file, bytes, n) != n)
            return Fail("short read");
        return true;
    }

    bool Chunk(const MMCKINFO& ck)
    {
        if (ck.ckid == CK_SVIP)
            return MovieHeader(ck);
        if (ck.ckid == CK_PROI)
            return Settings(ck);
        if (ck.ckid == FOURCC_LIST) {
            // Every list needs the project a header made.
            if (!m_project)
                return Fail("a list before any header");
            switch (ck.fccType) {
            case LIST_TRKS:
                return !g_hooks.ReadTrackList || g_hooks.ReadTrackList(m_file, ck, m_project, m_state) == 0;
            case LIST_PHOL:
                return !g_hooks.ReadPlaceHolderList ||
                       g_hooks.ReadPlaceHolderList(m_file, ck, m_project, m_state) == 0;
            case LIST_CRSS: return Markers(ck);
            default: break;
            }
        }
        if (!m_project)
            return true; // a plain chunk without a project is skipped
        MovieFrameContents c;
        // Each master chunk fills its part of the block; the rest stays.
        std::memcpy(c.masterEffects, m_project->pi_MasterEffects, sizeof c.masterEffects);
        if (ReadMovieFrameChunk(m_file, ck, &c) != ProjectFileError::None)
            return Fail("damaged chunk");
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_PHYS)
            return MediaFiles(c);
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_BRCS) {
            for (const RangeRecord& r : c.ranges) {
                RangeDescription d{r.start, r.end, r.name, r.shortText};
                SetRangeListEntry(m_project, &d);
            }
            return true;
        }
        if (ck.ckid == CK_MPLI) {
            if (g_hooks.ReadMidiProjects)
                return g_hooks.ReadMidiProjects(m_project, c.midiProjects) == 0;
            for (const MidiProjectRead& midi : c.midiProjects)
                if (!LoadMidiProject(m_project, midi))
                    return Fail("MIDI project");
            return true;
        }
        // ofnm, mpri, atcr, baup and the master settings.
        ApplyMovieFrame(m_project, c, false);
        return true;
    }

    bool MovieHeader(const MMCKINFO& ck)
    {
        FileProjectInfo header;
        InitFileProjectInfoDefaults(&header, GetProjectFileHooks().IsNTSCCountry && GetProjectFileHooks().IsNTSCCountry());
        uint8_t bytes[FILE_PROJECT_INFO_SIZE];
        EncodeFileProjectInfo(header, bytes);
        if (!ReadRecord(ck, bytes, sizeof bytes))
            return false;
        DecodeFileProjectInfo(bytes, &header);
        m_state.fileVersion = header.fileVersion;
        for (int i = 0; i < 13; ++i)
            m_state.versionRecord[i] = static_cast<uint32_t>(GetLE32(header.versionInfo + 4 * i));
        m_state.saveDate = header.saveDate;
        if (!(m_state.loadFlags & LOAD_SKIP_VERSION_TEST) && !IsSupportedFileVersion(header.fileVersion))
            ShowUnsupported();

        NewProjektParams params;
        params.Init();
        params.nsp_Length = static_cast<int32_t>(header.size);
        params.nsp_Bits = 16;
        params.nsp_MediaFlags = MF_TRACK;
        params.npp_TrackCount = header.trackCount;
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Folder = m_folder.c_str();
        params.npp_Name = (SampleBase && SampleBase->sb_DefaultProjektName[0]) ? SampleBase->sb_DefaultProjektName : m_name.c_str();
        params.npp_Option = m_openWindow ? 1 : 0;
        params.npp_SampleRate = header.sampleRate;
        ProjektInfo* p = nullptr;
        if ((m_state.loadFlags & LOAD_DIRECT_CREATION) || !g_hooks.CreateMovieWindow) {
            params.npp_Name = m_name.c_str();
            p = CreateProjekt(&params, CreationFlags());
        } else {
            p = g_hooks.CreateMovieWindow(&params);
        }
        if (!p)
            return true; // no project: the chunk is skipped
        p->pi_NewProjectKind = header.newProjectKind;
        m_project = p;
        ApplyFileProjectInfo(p, header, false);
        ResetView(p);
        if (p->pi_Kind == PROJEKT_KIND_VIP)
            p->pi_ExtraFlags |= PI_EXTRA_LOADING;
        return true;
    }

    uint32_t CreationFlags() const
    {
        uint32_t flags = 0x04;
        if (m_state.loadFlags & LOAD_NO_HEADER_FILES)
            flags |= 0x02;
        if (m_state.loadFlags & LOAD_CREATION_FLAG_08)
            flags |= 0x08;
        if (m_state.loadFlags & LOAD_CREATION_FLAG_20)
            flags |= 0x20;
        return flags;
    }

    static void ResetView(ProjektInfo* p)
    {
        p->pi_ViewCount = 1;
        p->pi_ActiveView = 0;
        p->pi_MultiLineView = 0;
    }

    static void ShowUnsupported()
    {
        constexpr UINT kUnsupportedFileText = 117;
        ShowProjectFileMessage(kUnsupportedFileText, "tev4");
    }

    bool Settings(const MMCKINFO& ck)
    {
        if (!m_project)
            return true;
        ProjektInfo* p = m_project;
        const int32_t tracks = TrackCount(p);
        ProjectInfoChunk r{};
        r.wordK = 1;
        r.firstTrackView0 = 0;
        r.lastTrackView0 = tracks;
        for (int i = 0; i < 4; ++i)
            r.settings[i] = p->pi_SettingsWords[i];
        r.frameRate = -1.0;
        r.bpmInitial = 0.0;
        uint8_t bytes[PROJECT_INFO_CHUNK_SIZE];
        EncodeProjectInfoChunk(r, bytes);
        // The constants the encoder writes are not part of the pre-fill.
        std::memset(bytes + 24, 0, 4);
        std::memset(bytes + 472, 0, 8);
        std::memset(bytes + 512, 0, 8);
        std::memset(bytes + 528, 0, 8);
        if (!ReadRecord(ck, bytes, sizeof bytes))
            return false;
        DecodeProjectInfoChunk(bytes, &r);
        if (!(r.firstTrackView0 >= 0 && r.firstTrackView0 < tracks))
            r.firstTrackView0 = 0;
        if (!(r.lastTrackView0 > r.firstTrackView0 && r.lastTrackView0 <= tracks))
            r.lastTrackView0 = tracks;
        if (r.bpmInitial < 2.0 && r.bpm >= 2.0f)
            r.bpmInitial = r.bpm;
        // A record that ends before the time signature leaves 4/4.
        if (ck.cksize < 844) {
            if (r.barNumerator == 0)
                r.barNumerator = 4;
            if (r.barDenominator == 0)
                r.barDenominator = 4;
        }
        ApplyProjectInfoChunk(p, r);
        if ((p->pi_MediaFlags & MF_FILE) && m_fileName && IsCdromPath(m_fileName)) {
            p->pi_Flags |= 0x30;
            for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t))
                t->si_Flags |= 0x20000;
        }
        SetProjectNamed(p, 1);
        const uint32_t noSnapshot = LOAD_DIRECT_CREATION | LOAD_NO_HEADER_FILES;
        if (p->pi_Kind == PROJEKT_KIND_VIP && (m_state.loadFlags & noSnapshot) != noSnapshot &&
            g_hooks.CreateFirstUndoSnapshot)
            g_hooks.CreateFirstUndoSnapshot(p);
        return true;
    }

    bool MediaFiles(MovieFrameContents& c)
    {
        for (PhysicalFileRecord& r : c.files) {
            CompleteFileRecordNames(&r);
            r.loadedMark = 0;
        }
        if (!g_hooks.LoadPhysicalFiles)
            return true;
        if (g_hooks.LoadPhysicalFiles(m_project, c.files, m_fileName, m_state.mediaArgument, m_state.loadFlags | 2) == 0)
            return true;
        m_project->pi_ExtraFlags &= ~PI_EXTRA_LOADING;
        return Fail("media files");
    }

    // Per sub-chunk, in file order: crsr makes a marker, mcin and hcin apply
    // to the last one made.
    bool Markers(const MMCKINFO& list)
    {
        MarkerListEntry* last = nullptr;
        return Walk(list, [this, &last](const MMCKINFO& ck) {
            if (ck.ckid == CK_CRSR) {
                uint8_t bytes[MARKER_RECORD_SIZE] = {};
                if (!ReadRecord(ck, bytes, sizeof bytes))
                    return false;
                MarkerRecord r;
                DecodeMarkerRecord(bytes, &r);
                last = NewMarker(r);
            } else if (ck.ckid == CK_MCIN && last && g_hooks.ReadMarkerContent) {
                if (g_hooks.ReadMarkerContent(m_file, m_project, last, ck) != 0)
                    return Fail("marker content");
            } else if (ck.ckid == CK_HCIN) {
                uint8_t bytes[8] = {};
                if (!ReadRecord(ck, bytes, sizeof bytes))
                    return false;
                if (last) {
                    last->mle_Links[0] = GetLE32(bytes);
                    last->mle_Links[1] = GetLE32(bytes + 4);
                }
            }
            return true;
        });
    }

    MarkerListEntry* NewMarker(const MarkerRecord& r)
    {
        int32_t type = ConvertOldMarkerType(r.type);
        if (type == 0 && std::strcmp(r.name, "Beat") == 0)
            type = kMarkerTypeBeat;
        MarkerPlacement placement;
        placement.mp_Position = static_cast<int32_t>(r.position);
        placement.mp_Name = r.name;
        MarkerListEntry* marker = NewCursorEntry(m_project, type, &placement, nullptr);
        if (!marker)
            return nullptr;
        marker->mle_Word1 = r.word1;
        marker->mle_Group = r.group;
        if (r.secondText[0]) {
            std::free(marker->mle_Texts[0]);
            marker->mle_Texts[0] = strdup(r.secondText);
        }
        std::snprintf(marker->mle_NumberText, sizeof marker->mle_NumberText, "%ld", static_cast<long>(r.number));
        if (type == kMarkerTypeStart)
            m_project->RangeInfo.ri_Left = marker->mle_StartSample;
        else if (type == kMarkerTypeEnd)
            m_project->RangeInfo.ri_Right = marker->mle_StartSample;
        if (type == kMarkerTypePlay) {
            DeleteCursorEntry(m_project, marker);
            return nullptr;
        }
        return marker;
    }

    int32_t ConvertOldMarkerType(int32_t type) const
    {
        const uint32_t ms = m_state.versionRecord[2];
        const uint32_t ls = m_state.versionRecord[3];
        const bool v40 = (ms >> 16) == 4 && (ms & 0xFFFF) == 0;
        const uint32_t buildHigh = ls >> 16;
        const bool renumber = (m_state.fileVersion == 15 && v40 && buildHigh == 0) ||
                              (m_state.fileVersion == 14 && v40 && buildHigh <= 1);
        // This build carries a 4.0 version too: its own files already have
        // the new numbers and must not be renumbered on every load.
        uint8_t own[52];
        GetProgramFixedVersionRecord(own);
        const bool ownFile = static_cast<uint32_t>(GetLE32(own + 8)) == ms && static_cast<uint32_t>(GetLE32(own + 12)) == ls;
        if (!renumber || ownFile)
            return type;
        LogPrintf(1, "Renumbering marker type %d!\n", type);
        if (type == kMarkerTypeScript)
            return kMarkerTypePlay;
        return type > kMarkerTypeScript ? type - 1 : type;
    }

    void Finish()
    {
        if (m_project && m_project->pi_Kind == PROJEKT_KIND_VIP)
            m_project->pi_ExtraFlags &= ~PI_EXTRA_LOADING;
    }

    const char* m_fileName;
    HMMIO m_file;
    bool m_openWindow;
    ProjectReadState m_state;
    std::string m_folder;
    std::string m_name;
    ProjektInfo* m_project = nullptr;
};

} // namespace

ProjectReaderHooks& GetProjectReaderHooks() { return g_hooks; }

bool LoadMidiProject(ProjektInfo* movie, const MidiProjectRead& midi)
{
    if (!movie)
        return false;
    NewProjektParams params;
    params.Init();
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = MF_MIDI;
    params.npp_TrackCount = 0;
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_CreationFlags = 0x10; // held by the movie, not in the list of wave projects
    params.npp_Name = midi.header.fileName;
    params.npp_Folder = "";
    params.npp_SampleRate = 48000;
    ProjektInfo* m = CreateProjekt(&params, 0);
    if (!m)
        return false;
    const size_t count = midi.events.size();
    if (count) {
        auto* events = static_cast<MidiEventEntry*>(AllocMem(static_cast<LONG>(count * sizeof(MidiEventEntry)), 16));
        if (!events) {
            DeleteProjekt(m);
            return false;
        }
        std::memset(events, 0, count * sizeof(MidiEventEntry));
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(events[i].me_Words, midi.events[i].words, sizeof events[i].me_Words);
            events[i].me_Time = midi.events[i].time;
            events[i].me_SecondTime = midi.events[i].secondTime;
        }
        m->pi_MidiArray = events;
        m->pi_MidiArraySize = static_cast<uint32_t>(count * sizeof(MidiEventEntry));
    }
    m->pi_TicksPerBeat = midi.header.timeResolution > 0 ? midi.header.timeResolution : 96;
    m->pi_BarMeasures[0] = midi.header.barNumerator;
    m->pi_BarMeasures[1] = midi.header.barDenominator;
    m->pi_BPM = midi.header.bpm;
    m->pi_Size = midi.header.size;
    m->pi_MidiProjectNumber = midi.header.number;
    AddTailNode(&movie->pi_MidiProjects, m, &movie->pi_MidiProjectCount, 0);
    return true;
}

bool IsSupportedFileVersion(int32_t version)
{
    switch (version) {
    case 1: case 3: case 9: case 11: case 12: case 15: return true;
    default: return false;
    }
}

ProjektInfo* LoadRiffProjectFromFile(const char* fileName, HMMIO file, const MMCKINFO* parent, bool openWindow,
                                     int, int32_t firstTrack, int32_t insertPosition, void* mediaArgument,
                                     uint32_t loadFlags, char*, int32_t)
{
    if (!file || !parent)
        return nullptr;
    ProjectReadState state;
    state.fileName = fileName;
    state.loadFlags = loadFlags;
    state.firstTrack = firstTrack;
    state.insertPosition = insertPosition;
    state.mediaArgument = mediaArgument;
    state.groupNumber = FindFreeGroupNumber();
    RiffProjectReader reader(fileName, file, openWindow, state);
    if (!reader.Run(*parent))
        return nullptr;
    return reader.project();
}

ProjektInfo* LoadRiffProjectFromOpenFile(const char* fileName, HMMIO file, bool openWindow, int ignored,
                                         int32_t firstTrack, int32_t insertPosition, void* mediaArgument,
                                         uint32_t loadFlags, char* answer)
{
    if (!fileName || !file)
        return nullptr;
    const LONGLONG length = mmioSeek64(file, 0, SEEK_END);
    if (length < 12 || mmioSeek64(file, 0, SEEK_SET) != 0) {
        GetMmioErrorText(MMIOERR_CANNOTSEEK);
        return nullptr;
    }
    MMCKINFO form{};
    form.fccType = FORM_QOWA;
    if (MMRESULT rc = mmioDescend(file, &form, nullptr, MMIO_FINDRIFF)) {
        GetMmioErrorText(rc);
        return nullptr;
    }
    // A form that claims more than the file holds is read up to the file's end.
    if (form.dwDataOffset + form.cksize > static_cast<ULONGLONG>(length))
        form.cksize = static_cast<DWORD>(length - form.dwDataOffset);
    return LoadRiffProjectFromFile(fileName, file, &form, openWindow, ignored, firstTrack, insertPosition,
                                   mediaArgument, loadFlags, answer, 0);
}

ProjektInfo* LoadRiffProjectFromPath(const char* path, uint32_t loadFlags)
{
    MMIOINFO info{};
    HMMIO file = path ? mmioOpen(path, &info, MMIO_READ) : nullptr;
    if (!file)
        return nullptr;
    char answer = '?';
    ProjektInfo* p = LoadRiffProjectFromOpenFile(path, file, false, 0, 0, ENDLESS, nullptr, loadFlags, &answer);
    mmioClose(file, 0);
    return p;
}
