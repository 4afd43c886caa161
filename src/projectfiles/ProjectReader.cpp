/*
 * Turns the chunks of a RIFF project file into a live project: a header chunk makes the project
 * and the chunks after it, taken in file order, fill it. The load functions near the end run one
 * reader object over a form through ReadForm and learn whether the load succeeded and whether the
 * file itself was at fault. The chunk handlers share the current project, the read state (file
 * version, load flags, insert position) and the block of a transition file, so the order of chunks
 * in the file matters. A handler that returns false ends the walk, while true also stands for a
 * chunk that was passed over. Helpers outside the class attach MIDI projects, find room for a
 * block of objects and fill the movie's thumbnail settings.
 */
#include "projectfiles/ProjectReader.h"
#include "projectfiles/Thumbnails.h"
#include "core/RecordFields.h"

#include "audio/SampleBase.h"
#include "audio/WaveFile.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/PathNames.h"
#include "core/File.h"
#include "core/TextFormat.h"
#include "import/CompressedAudio.h"
#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/Overviews.h"
#include "import/SampleData.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/OldDataConversion.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Ranges.h"
#include "model/Undo.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/PluginChainChunks.h"
#include "projectfiles/ProjectLoader.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/ModelServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "audio/TvCaptureServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Master effects come either as a list of this type or as the plain chunk below; Chunk sends both
// to MasterAudioEffects.
constexpr FOURCC LIST_AUFX = mmioFOURCC('A', 'U', 'F', 'X');
constexpr FOURCC CK_MAFX_OLD = mmioFOURCC('M', 'A', 'F', 'X'); // master effects of old files
constexpr FOURCC CK_DSPM = mmioFOURCC('d', 's', 'p', 'm');

// NewMarker treats these types specially: start and end markers also set the edges of the
// project's range, and a play marker is not kept.
constexpr int32_t kMarkerTypeStart = 1;
constexpr int32_t kMarkerTypeEnd = 2;
constexpr int32_t kMarkerTypePlay = 16;
constexpr int32_t kMarkerTypeBeat = 17;

// A null project counts as having no tracks.
int32_t TrackCount(ProjektInfo* p) { return p ? p->pi_SampleInfoCount : 0; }

// The sample and range headers: offsets of the fields the reader uses.
constexpr int kShSize = 0, kShSamples = 8, kShFormat2 = 12, kShRate = 24, kShMediaFlags = 28, kShBits = 32;

// One call of the reader: the chunks of one parent, in file order.
class RiffProjectReader {
public:
    // The state is a copy, so the track and position the reader advances never reach the caller.
    // The file name is kept as a pointer and has to outlive the reader.
    RiffProjectReader(const char* fileName, HMMIO file, bool openWindow, ProjectReadState state)
        : m_fileName(fileName), m_file(file), m_openWindow(openWindow), m_state(state)
    {
        // Without a file name, folder and name stay empty, and a project made under the file's own
        // name gets an empty one.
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
        // Finish runs after a failed walk too, because the loading mark and the place-holder ids
        // have to be released either way.
        const bool ok = Walk(parent, [this](const MMCKINFO& ck) { return Chunk(ck); });
        Finish(ok);
        return ok;
    }

    ProjektInfo* project() const { return m_project; }
    bool damaged() const { return m_damaged; }

private:
    // `damaged`: the file itself is at fault (its chunks or records), not
    // its media or the user's answer.
    bool Fail(const char* why, bool damaged = true)
    {
        LogPrintf(2, "%s(%ld) LoadRiffProjectFromFile - ERROR %s: %s\n", __FILE__, static_cast<long>(__LINE__), why,
                  m_fileName ? m_fileName : "");
        // The mark sticks: a later failure that is not the file's fault cannot clear it, and
        // LoadRiffProjectFromOpenFile uses it to decide whether to tell the user.
        m_damaged = m_damaged || damaged;
        return false;
    }

    // Calls `visit` for each sub-chunk of `parent` in file order, each
    // checked to lie within it; stops at the first false.
    template <class Visit>
    bool Walk(const MMCKINFO& parent, Visit visit)
    {
        ChunkDamage damage;
        switch (WalkChunks(m_file, parent, visit, ChunkBounds::Checked, &damage)) {
        case ChunkWalk::Done: return true;
        // The visitor has already logged why it stopped, so no second reason is added here.
        case ChunkWalk::Stopped: return false;
        case ChunkWalk::Damaged: break;
        }
        switch (damage.fault) {
        case ChunkDamage::CannotSeek: return Fail("cannot seek to a chunk");
        case ChunkDamage::BadHeader: return Fail("bad chunk header");
        case ChunkDamage::RunsPastParent: break;
        }
        return Fail("a chunk runs past its parent");
    }

    // Reads min(chunk size, size) bytes over the pre-filled record.
    bool ReadRecord(const MMCKINFO& ck, uint8_t* bytes, LONG size)
    {
        // A record shorter than the buffer leaves the rest as the caller filled it. A 600-byte
        // sample header, for example, replaces the first 600 of 824 bytes and keeps the defaults
        // in the last 224.
        if (ReadChunkData(m_file, ck, bytes, size) != MMSYSERR_NOERROR)
            return Fail("short read");
        return true;
    }

    // Works in stages: headers and thumbnail chunks are tried first, then lists, which fail
    // without a project, then plain chunks, which are skipped without one. What no case has
    // handled by then goes to ReadMovieFrameChunk, so a new chunk kind needs its case in the stage
    // that fits its need for a project.
    bool Chunk(const MMCKINFO& ck)
    {
        switch (ck.ckid) {
        case CK_SVIP: return MovieHeader(ck);
        case CK_SHDP: return SampleHeader(ck);
        case CK_SRAP: return RangeHeader(ck);
        case CK_SIFX:
        case CK_SAFX:
        case CK_S3FX: return EffectHeader(ck);
        case CK_STFX:
        case CK_SCFX:
        case CK_SOBJ: return ObjectHeader(ck);
        case CK_PROI: return Settings(ck);
        case CK_TMBI: return ThumbnailHeader(ck);
        case CK_TMPD:
            // ReadThumbnailPosition reports a null project as damage, so this chunk has to come
            // after a header.
            if (ReadThumbnailPosition(m_fileName, m_file, ck, m_project) == ChunkRead::Damaged)
                return Fail("thumbnail position");
            return true;
        default: break;
        }
        if (ck.ckid == FOURCC_LIST) {
            // Every list needs the project a header made.
            if (!m_project)
                return Fail("a list before any header");
            switch (ck.fccType) {
            case LIST_TRKS:
                // When no reader for tracks is installed the list is passed over and the load goes
                // on; the place-holder list below works the same way.
                if (GetProjectFileServices().ReadTrackList &&
                    GetProjectFileServices().ReadTrackList(m_file, ck, m_project, m_state) == ChunkRead::Damaged)
                    return Fail("track list");
                return true;
            case LIST_PHOL:
                if (GetProjectFileServices().ReadPlaceHolderList &&
                    GetProjectFileServices().ReadPlaceHolderList(m_file, ck, m_project, m_state) == ChunkRead::Damaged)
                    return Fail("place holders");
                return true;
            case LIST_CRSS: return Markers(ck);
            case LIST_OBJS: return Objects(ck);
            case LIST_AUFX: return MasterAudioEffects(ck);
            default: break;
            }
        }
        if (!m_project)
            return true; // a plain chunk without a project is skipped
        switch (ck.ckid) {
        case CK_MAFX_OLD: return MasterAudioEffects(ck);
        case CK_MDRX:
        case CK_Q1DX:
        case CK_Q2DX:
            if (LoadMasterChainChunk(m_file, ck, m_project, m_state) == ChunkRead::Damaged)
                return Fail("master plug-in chain");
            return true;
        case CK_SCOI: return TransitionBlock(ck);
        case CK_HOVN: return ParentVideoPath(ck);
        case CK_MP3T:
            if (m_project->pi_Kind != PROJEKT_KIND_WAVE)
                return true;
            // Not counted as damage to the file, so the load fails without the damaged-file
            // report.
            if (!SeekChunkData(m_file, ck) || !RestoreAttachedReader(m_project, m_file, ck.cksize, m_fileName))
                return Fail("compressed-audio reader state", false);
            return true;
        case CK_DATA: return SampleData(ck);
        case CK_DSPM: static_cast<void>(ReadDspMarkerChunk(m_project, m_file, ck)); return true;
        case CK_MPLI:
            // For a movie the break leads on to ReadMovieFrameChunk, which fills the MIDI list
            // used further down.
            if (m_project->pi_Kind != PROJEKT_KIND_VIP)
                return true; // MIDI projects belong to movies
            break;
        case CK_TMBD:
            // A picture that cannot be made leaves the record waiting for one.
            static_cast<void>(ReadThumbnailImage(m_fileName, m_file, ck, m_thumbnailHeader, m_project));
            return true;
        default: break;
        }
        MovieFrameContents c;
        // Each master chunk fills its part of the block; the rest stays.
        std::memcpy(c.masterEffects, m_project->pi_MasterEffects, sizeof c.masterEffects);
        if (ReadMovieFrameChunk(m_file, ck, &c) != ProjectFileError::None)
            return Fail("damaged chunk");
        // An effect file's media list is not opened; LoadEffectPreview finds something to show the
        // effects on instead.
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_PHYS)
            return m_effectFileMode ? LoadEffectPreview() : MediaFiles(c);
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_BRCS) {
            for (const RangeRecord& r : c.ranges) {
                RangeDescription d{r.start, r.end, r.name, r.shortText};
                SetRangeListEntry(m_project, &d);
            }
            return true;
        }
        if (ck.ckid == CK_MPLI) {
            // An installed music service takes the whole list at once. Otherwise the projects are
            // attached one by one, and those attached before a failure stay with the movie.
            if (GetMusicServices().ReadMidiProjects)
                return GetMusicServices().ReadMidiProjects(m_project, c.midiProjects) == MediaLoad::Loaded ||
                       Fail("MIDI project", false);
            for (const MidiProjectRead& midi : c.midiProjects)
                if (!LoadMidiProject(m_project, midi))
                    return Fail("MIDI project", false);
            return true;
        }
        // ofnm, mpri, atcr, baup and the master settings.
        ApplyMovieFrame(m_project, c, false);
        return true;
    }

    // The header record of movie, effect and object files over its
    // defaults; the version block is taken from it.
    bool ReadProjectHeader(const MMCKINFO& ck, FileProjectInfo* header)
    {
        // The defaults are encoded to bytes first, so that a short record from an older file can
        // be laid over them and the whole decoded again; fields the file does not reach keep their
        // defaults.
        InitFileProjectInfoDefaults(header, GetTvCaptureServices().IsNTSCCountry());
        uint8_t bytes[FILE_PROJECT_INFO_SIZE];
        EncodeFileProjectInfo(*header, bytes);
        if (!ReadRecord(ck, bytes, sizeof bytes))
            return false;
        DecodeFileProjectInfo(bytes, header);
        // Later chunks are interpreted by this version, for instance when old markers are
        // renumbered, so it has to be set before the walk goes on.
        m_state.fileVersion = header->fileVersion;
        // Thirteen 32-bit words are taken from offsets 0, 4 and so on up to 48, that is 52 bytes.
        for (int i = 0; i < 13; ++i)
            m_state.versionRecord[i] = GetU32(header->versionInfo, 4 * i);
        m_state.saveDate = header->saveDate;
        return true;
    }

    // The new-project parameters of a movie header (also of title-effect,
    // clip-effect and object files).
    void MovieParams(const FileProjectInfo& header, NewProjektParams* params) const
    {
        // Folder and name are pointers into strings the reader or SampleBase owns, so the
        // parameters have to be used while the reader exists.
        params->Init();
        params->nsp_Length = static_cast<int32_t>(header.size);
        params->nsp_Bits = 16;
        params->nsp_MediaFlags = MF_TRACK;
        params->npp_TrackCount = header.trackCount;
        params->npp_Kind = PROJEKT_KIND_VIP;
        params->npp_Folder = m_folder.c_str();
        params->npp_Name = DefaultName();
        params->npp_Option = m_openWindow ? 1 : 0;
        params->npp_SampleRate = header.sampleRate;
    }

    // A default name set in SampleBase wins over the file's own name.
    const char* DefaultName() const
    {
        return (SampleBase && SampleBase->sb_DefaultProjektName[0]) ? SampleBase->sb_DefaultProjektName
                                                                    : m_name.c_str();
    }

    // A new project from a header is the current one; the chunks after it
    // fill it.
    void TakeProject(ProjektInfo* p)
    {
        m_project = p;
        ResetView(p);
    }

    void SetupViews(ProjektInfo* p) { GetViewServices().SetupProjectViews(p); }

    // Reads the header, checks its counts, and only then makes the movie and applies the header to
    // it, so a refused header leaves nothing to remove.
    bool MovieHeader(const MMCKINFO& ck)
    {
        FileProjectInfo header;
        if (!ReadProjectHeader(ck, &header))
            return false;
        m_headerKind = CK_SVIP;
        // An unknown version only brings up a message; the load goes on. LOAD_SKIP_VERSION_TEST
        // suppresses the message.
        if (!(m_state.loadFlags & LOAD_SKIP_VERSION_TEST) && !IsSupportedFileVersion(header.fileVersion))
            ShowUnsupported();

        NewProjektParams params;
        MovieParams(header, &params);
        if (!CheckHeaderCounts(ck, params, false))
            return false;
        ProjektInfo* p = nullptr;
        // With direct creation, or with no main frame to make a window, the movie is created here
        // and takes the file's own name in place of the default one that MovieParams put in.
        if ((m_state.loadFlags & LOAD_DIRECT_CREATION) || !GetMainFrameServices().CreateMovieWindow) {
            params.npp_Name = m_name.c_str();
            p = CreateProjekt(&params, CreationFlags());
        } else {
            p = GetMainFrameServices().CreateMovieWindow(&params);
        }
        if (!p)
            return true; // no project: the chunk is skipped
        p->pi_NewProjectKind = header.newProjectKind;
        m_project = p;
        ApplyFileProjectInfo(p, header, false);
        ResetView(p);
        SetupViews(p);
        // The movie counts as loading until Finish takes this mark off again, on success and on
        // failure alike.
        if (p->pi_Kind == PROJEKT_KIND_VIP)
            p->pi_ExtraFlags |= PI_EXTRA_LOADING;
        return true;
    }

    // Effect files: a two-track movie at the default rate to try the
    // effects on; the header's other fields are not applied.
    bool EffectHeader(const MMCKINFO& ck)
    {
        // The header is read for its version words and save date, which land in the shared state;
        // the movie itself is built from the fixed values below.
        FileProjectInfo header;
        if (!ReadProjectHeader(ck, &header))
            return false;
        m_headerKind = ck.ckid;
        // From here on a media list brings a preview instead of files, and the object reader is
        // told that it reads an effect file.
        m_effectFileMode = true;
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_TrackCount = 2;
        params.nsp_Bits = 16;
        params.nsp_MediaFlags = MF_TRACK;
        params.npp_Name = DefaultName();
        params.npp_Folder = m_folder.c_str();
        // The caller's wish for a window is not passed on here, unlike in the other header kinds.
        params.npp_Option = 0;
        params.npp_Tempo = 120.0;
        params.npp_SampleRate = kDefaultSampleRate;
        // 48000 samples at a rate of 48000 make a length of one second.
        params.nsp_Length = kDefaultSampleRate;
        ProjektInfo* p = CreateProjekt(&params, CP_KEEP_STORYBOARD_INDICATOR);
        if (!p)
            return true;
        p->pi_NewProjectKind = 9;
        TakeProject(p);
        return true;
    }

    // Title-effect, clip-effect and object files: a movie like the one the
    // objects were saved from.
    bool ObjectHeader(const MMCKINFO& ck)
    {
        FileProjectInfo header;
        if (!ReadProjectHeader(ck, &header))
            return false;
        m_headerKind = ck.ckid;
        NewProjektParams params;
        MovieParams(header, &params);
        if (!CheckHeaderCounts(ck, params, false))
            return false;
        ProjektInfo* p = CreateProjekt(&params, CP_KEEP_STORYBOARD_INDICATOR);
        if (!p)
            return true;
        p->pi_NewProjectKind = header.newProjectKind;
        TakeProject(p);
        SetupViews(p);
        ApplyFileProjectInfo(p, header, true);
        if (p->pi_Kind == PROJEKT_KIND_VIP)
            p->pi_ExtraFlags |= PI_EXTRA_LOADING;
        return true;
    }

    // The 824-byte header of sample and range projects over its defaults.
    bool ReadSampleHeader(const MMCKINFO& ck, uint8_t* h)
    {
        std::memset(h, 0, SAMPLE_HEADER_SIZE);
        // A record cut before these fields thus describes one 16-bit sample of 44100 frames at
        // 44100 Hz, which is one second of sound.
        PutI32(h, kShSize, 44100);
        PutI32(h, kShSamples, 1);
        PutI32(h, 20, 9);
        PutI32(h, kShRate, 44100);
        PutI32(h, kShBits, 16);
        return ReadRecord(ck, h, SAMPLE_HEADER_SIZE);
    }

    // What a header asks to be made is checked before anything is: no
    // more tracks or samples than a project holds, a bit depth of the
    // sample formats, and the audio of a range project (which this file
    // holds after the header) no longer than the rest of the file; a range
    // file without its data opens as silence of a bounded length.
    bool CheckHeaderCounts(const MMCKINFO& ck, const NewProjektParams& params, bool audioInFile)
    {
        // The same limit holds for movies and sample projects; the checks after the next one
        // concern sound only, since a movie's tracks hold objects.
        if (params.npp_TrackCount < 0 || params.npp_TrackCount > kMaxTracks)
            return Fail("more tracks than a project holds");
        if (params.npp_Kind != PROJEKT_KIND_WAVE)
            return true;
        // A sample's rate is its audio's: no default can stand in for it.
        if (!IsSupportedSampleRate(params.npp_SampleRate))
            return Fail("a sample rate the program does not run at");
        // A bit depth from 1 to 32 is accepted and a length of zero is allowed; a negative length
        // is refused before the unsigned arithmetic below could turn it into a huge number.
        if (params.nsp_Bits < 1 || params.nsp_Bits > 32 || params.nsp_Length < 0)
            return Fail("no sample format of that bit depth and length");
        // Sample positions are 32-bit: a stereo track of more than half that
        // many frames would wrap them.
        const uint64_t channels = (params.nsp_MediaFlags & MF_STEREO) ? 2 : 1;
        // In stereo the limit is 1073741823 frames, which make 2147483646 samples. One frame more
        // gives 2147483648, one above the largest 32-bit position.
        if (uint64_t(params.nsp_Length) * channels > uint64_t(INT32_MAX))
            return Fail("more samples than a track holds");
        // Sound read through another file (a compressed reader) is one sample
        // holding all its channels; more tracks only repeat the claimed length.
        if ((params.nsp_MediaFlags & MF_NO_OWN_FILE) && params.npp_TrackCount > 1)
            return Fail("more tracks than a sample read through another file holds");
        if (!audioInFile)
            return true;
        // One frame holds one value for each channel: 16-bit stereo at two bytes a value makes 4
        // bytes, so 441000 frames need 1764000 bytes on each track.
        const uint64_t frameBytes = uint64_t(BytesPerSampleFromBits(params.nsp_Bits)) * channels;
        const LONGLONG end = mmioSeek64(m_file, 0, SEEK_END);
        // Counted from the start of the header's data, so this is an upper limit for the audio
        // that follows. The comparison keeps the unsigned result from wrapping when the chunk
        // starts at or past the end.
        const uint64_t rest = end > LONGLONG(ck.dwDataOffset) ? uint64_t(end - LONGLONG(ck.dwDataOffset)) : 0;
        // The product cannot wrap in 64 bits: even 2147483647 values of 4 bytes on 1000 tracks are
        // about 8.6 million million bytes.
        if (uint64_t(params.nsp_Length) * frameBytes * uint64_t(params.npp_TrackCount) >
            std::max(rest, kMaxRangeAudioOutsideFile))
            return Fail("more audio than the file holds");
        return true;
    }

    uint32_t SampleCreationFlags() const
    {
        // The load flags are translated independently and add up: LOAD_NO_HEADER_FILES (0x02)
        // together with LOAD_DIRECT_CREATION (0x04) gives 0x06.
        uint32_t flags = 0;
        if (m_state.loadFlags & LOAD_NO_HEADER_FILES)
            flags |= 0x02;
        if (m_state.loadFlags & LOAD_DIRECT_CREATION)
            flags |= 0x04;
        if (m_state.loadFlags & LOAD_CREATION_FLAG_08)
            flags |= 0x08;
        if (m_state.loadFlags & LOAD_CREATION_FLAG_20)
            flags |= 0x20;
        return flags;
    }

    // Where the audio of a sample project is: the recorded file; else the
    // source of a loaded wave project of that file name; else the wave file
    // made from the project's source. A recorded file that is not where it
    // was is looked for beside the project file. False: no project can be
    // made (a loaded wave project's source is gone too); an empty path:
    // none of these applies.
    bool FindSampleAudio(const std::string& recorded, const std::string& original, const std::string& source,
                         std::string* audio) const
    {
        audio->clear();
        if (!recorded.empty() && FileExists(recorded.c_str())) {
            *audio = recorded;
            return true;
        }
        // Keeps the bare file name and swaps the folder: a recorded D:\Old\take.wav is looked for
        // as take.wav in the folder of the project file.
        auto beside = [this](const std::string& path) {
            return JoinPathString(m_folder.c_str(), GetFileNameString(path.c_str()).c_str());
        };
        if (!recorded.empty()) {
            const std::string name = GetFileNameString(recorded.c_str());
            // The search goes by bare file name, so a loaded project from another folder matches
            // as well.
            if (ProjektInfo* loaded = FindSampleOrProjectByName(name.c_str(), FIND_WAVE_PROJECTS)) {
                *audio = loaded->pi_SourceFileName;
                // A loaded project without a source name yields true with an empty path; one whose
                // source exists yields that path. A source that is gone gets one more try beside
                // the project file.
                if (audio->empty() || FileExists(audio->c_str()))
                    return true;
                *audio = beside(*audio);
                // The only place that can return false; SampleHeader then makes no project.
                return FileExists(audio->c_str());
            }
            // If the file is not here either, the path stays empty and the project is still made,
            // without its audio.
            if (FileExists(beside(recorded).c_str()))
                *audio = beside(recorded);
            return true;
        }
        // Reached only when the header records no audio file. A header that also names an original
        // file is left without a path.
        if (!source.empty() && FileExists(source.c_str()) && original.empty()) {
            char wave[MODEL_NAME_LEN] = {};
            MakeWaveNameForMedia(wave, source.c_str());
            if (wave[0] && FileExists(wave))
                *audio = wave;
        }
        return true;
    }

    // A header may claim more samples than its own audio file holds (a cut
    // recording, a damaged file): the project holds what is there, so no
    // overview is built over sound that does not exist.
    static void BoundLengthByAudioFile(NewProjektParams* params, const std::string& audio)
    {
        // The size of a file that is read through a reader says nothing about its length in
        // samples, so such projects keep the length they have.
        if (audio.empty() || (params->nsp_MediaFlags & MF_NO_OWN_FILE))
            return;
        const int64_t frameBytes = int64_t(BytesPerSampleFromBits(params->nsp_Bits)) *
                                   ((params->nsp_MediaFlags & MF_STEREO) ? 2 : 1);
        const LONGLONG fileBytes = GetFileSize64(audio.c_str());
        // With 4 bytes a frame, a file of 400000 bytes cuts a claimed 150000 frames to 100000. The
        // whole file is counted, its own header included, so this is an upper bound. A negative
        // size leaves the claim as it is.
        if (frameBytes > 0 && fileBytes >= 0 && params->nsp_Length > fileBytes / frameBytes)
            params->nsp_Length = static_cast<int32_t>(fileBytes / frameBytes);
    }

    // Makes a wave project whose sound lies in another file. The order matters: the counts are
    // checked first, then the audio is located, then its length and the creation flags are
    // settled, because CreateProjekt takes all of these at once.
    bool SampleHeader(const MMCKINFO& ck)
    {
        uint8_t h[SAMPLE_HEADER_SIZE];
        if (!ReadSampleHeader(ck, h))
            return false;
        m_headerKind = ck.ckid;
        const std::string recorded = GetText(h, SHDP_SAMPLE_NAME_OFFSET, MODEL_NAME_LEN);
        const std::string original = GetText(h, SHDP_ORIGINAL_NAME_OFFSET, MODEL_NAME_LEN);
        const std::string source = GetText(h, SHDP_SOURCE_NAME_OFFSET, MODEL_NAME_LEN);
        const uint32_t headerFlags = GetU32(h, kShMediaFlags);

        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_Bits = GetI32(h, kShBits);
        // The second format field wins when it says 16: a header with 24 here and 16 there is
        // taken as 16-bit.
        if (params.nsp_Bits != 16 && GetI32(h, kShFormat2) == 16)
            params.nsp_Bits = 16;
        params.npp_Name = m_name.c_str();
        params.npp_Folder = m_folder.c_str();
        params.npp_TrackCount = GetI32(h, kShSamples);
        params.nsp_Length = GetI32(h, kShSize);
        params.npp_Option = m_openWindow ? 1 : 0;
        params.npp_SampleRate = GetI32(h, kShRate);
        // Only these bits of the stored flags are carried over; the two added ones state that the
        // project is based on a file. Tests for other header bits have to use headerFlags, not the
        // parameters.
        params.nsp_MediaFlags = (headerFlags & 0x200000E0u) | MF_FILE | MF_EXISTS;
        if (!CheckHeaderCounts(ck, params, false))
            return false;

        std::string audio;
        if (!FindSampleAudio(recorded, original, source, &audio))
            return true; // no project for this header
        StrCopySafe(params.nsp_FileName, audio.c_str(), sizeof params.nsp_FileName);
        ProjektInfo* loaded = audio.empty() ? nullptr : FindProjektByPath(audio.c_str());

        uint32_t creation = SampleCreationFlags();
        // The sound is read through a reader and the header does not carry SHDP_COMPRESSED_READER,
        // so the reader is prepared here and the length is asked from the audio file.
        if ((params.nsp_MediaFlags & MF_NO_OWN_FILE) && !(headerFlags & SHDP_COMPRESSED_READER)) {
            DWORD readerKind = 0;
            if (!PrepareCompressedAudioImport(audio.c_str(), nullptr, &readerKind, loaded, m_state.loadFlags))
                return Fail("no reader for the compressed source", false);
            MediaFileInfo ifi{};
            // Logged and refused without going through Fail: the audio file could not be read, so
            // the project file is not marked as damaged.
            if (!GetFileInfo(audio.c_str(), &ifi)) {
                LogPrintf(2, "%s(%ld) LoadRiffProjectfromFileBase - ERROR failed to get IFI for %s\n", __FILE__,
                          static_cast<long>(__LINE__), audio.c_str());
                return false;
            }
            // The length found in the audio file replaces the one the header claims.
            params.nsp_Length = ifi.ifi_Length;
            if (!loaded && IsReaderKindEnabled(readerKind))
                creation |= 0x10;
        }
        // Covers audio that is already loaded: the enabled reader kind of that project decides, as
        // readerKind does above for audio that is not loaded yet.
        if (loaded && HasEnabledReaderKind(loaded))
            creation |= 0x10;
        // Sound read through another file that is not there is silence: its
        // overview is not built (over what may be hours of claimed length).
        if ((params.nsp_MediaFlags & MF_NO_OWN_FILE) && !loaded && (audio.empty() || !FileExists(audio.c_str())))
            creation |= CP_NO_OVERVIEWS;
        // Has to come after the length is final and before CreateProjekt, which sizes the samples
        // by it.
        BoundLengthByAudioFile(&params, audio);
        ProjektInfo* p = CreateProjekt(&params, creation);
        if (!p)
            return true;
        TakeProject(p);
        SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        if (first && first->si_Extension) {
            StrCopySafe(p->pi_OriginalFileNameForHDP, first->si_Extension->fsi_Name,
                        sizeof p->pi_OriginalFileNameForHDP);
            // Starts from the name the first sample was made with. The header's source name
            // replaces it only if that file exists and is not itself an .HDP file.
            const char* chosen = p->pi_OriginalFileNameForHDP;
            if (!HasExtension(source.c_str(), ".HDP") && FileExists(source.c_str()))
                chosen = source.c_str();
            StrCopySafe(p->pi_SourceFileName, chosen, sizeof p->pi_SourceFileName);
        } else
            StrCopySafe(p->pi_SourceFileName, source.c_str(), sizeof p->pi_SourceFileName);
        SetupViews(p);
        SetProjectNamed(p, 1);
        return true;
    }

    // Range projects hold their sample data in the file (chunk data).
    bool RangeHeader(const MMCKINFO& ck)
    {
        uint8_t h[SAMPLE_HEADER_SIZE];
        if (!ReadSampleHeader(ck, h))
            return false;
        m_headerKind = ck.ckid;
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_Length = GetI32(h, kShSize);
        params.nsp_Bits = GetI32(h, kShBits);
        // Only these three bits of the stored flags are kept and the lowest one is always set,
        // unlike the wider selection in SampleHeader.
        params.nsp_MediaFlags = (GetU32(h, kShMediaFlags) & 0xE0u) | 0x1u;
        params.npp_TrackCount = GetI32(h, kShSamples);
        params.npp_Option = m_openWindow ? 1 : 0;
        params.npp_SampleRate = GetI32(h, kShRate);
        params.npp_Name = m_name.c_str();
        params.npp_Folder = m_folder.c_str();
        if (!CheckHeaderCounts(ck, params, true))
            return false;
        // The samples are made at their full claimed size here and get their content only when the
        // data chunk arrives in SampleData.
        ProjektInfo* p = CreateProjekt(&params, 0);
        if (!p)
            return true;
        TakeProject(p);
        SetupViews(p);
        SetProjectNamed(p, 1);
        return true;
    }

    // LIST objs at the top level: one object onto track n (the first-track
    // argument), tracks appended as needed.
    bool Objects(const MMCKINFO& list)
    {
        ProjektInfo* p = m_project;
        if (p->pi_Kind != PROJEKT_KIND_VIP)
            return true; // objects live on the tracks of a movie
        const int32_t n = std::max<int32_t>(0, m_state.firstTrack);
        // Track numbers start at 0, so 999 is the last one allowed.
        if (n >= kMaxTracks)
            return Fail("object list beyond the last possible track");
        // With 2 tracks and n at 4, three are appended to make 5. If appending fails the loop
        // ends, and the test of the track pointer below decides whether anything is read.
        if (n + 1 > TrackCount(p))
            while (TrackCount(p) < n + 1 && AppendEmptyTrack(p))
                ;
        SampleInfo* track = GetProjektTrackAt(p, n);
        PlayListEntry* object = nullptr;
        const auto read = GetProjectFileServices().ReadObjectList ? GetProjectFileServices().ReadObjectList.Provided()
                                                                  : LoadObjectChunks;
        // The block is passed only when a transition block came earlier in the file; a null
        // pointer means that objects go to the insert position alone.
        if (track)
            object = read(m_file, list, track, p, m_state.insertPosition, m_state, CK_SVIP, m_effectFileMode,
                          m_haveBlock ? &m_block : nullptr);
        if (object) {
            if (m_haveBlock)
                m_transitionObjects.push_back(object);
            // Grouped objects of one load form one new group.
            if (object->ple_GroupID != 0)
                object->ple_GroupID = m_state.groupNumber;
            // Objects saved while selected arrive unselected, so that a load does not add to the
            // user's selection.
            object->ple_Flags &= ~(PLE_SELECTED | PLE_SELECTED2);
            GetTitleServices().RefreshLoadedTitleObject(p, object, m_fileName);
        }
        // Without a block the next object list goes to the next track, even if this one gave no
        // object. With a block the first track stays the reference for all its objects.
        if (!m_haveBlock)
            ++m_state.firstTrack;
        return true;
    }

    // Takes the extent of the block that a transition's objects occupy and moves the insert point
    // to where that block fits. It works on the object lists that follow, so this chunk has to
    // precede them.
    bool TransitionBlock(const MMCKINFO& ck)
    {
        uint8_t b[OBJECT_GROUP_BLOCK_SIZE] = {};
        if (!ReadRecord(ck, b, sizeof b))
            return false;
        m_block = {GetI32(b, 0), GetI32(b, 4), GetI32(b, 8), GetI32(b, 12), GetI32(b, 16)};
        m_haveBlock = true;
        // The return value only tells whether something moved; the new track and position are
        // already written into the state.
        FindFreeBlockPosition(m_project, m_block, &m_state.firstTrack, &m_state.insertPosition);
        return true;
    }

    // data: the samples of a range project, one after the other in list
    // order, then their overviews.
    bool SampleData(const MMCKINFO& ck)
    {
        ProjektInfo* p = m_project;
        if (p->pi_Kind != PROJEKT_KIND_WAVE)
            return true;
        uint64_t bytes = 0;
        // Adds up what the samples will take from the chunk before a byte is read. Two samples of
        // 1000 values at 2 bytes need 4000 bytes, so a chunk of 3999 is refused; a negative size
        // counts as zero.
        for (SampleInfo* s : TracksOf(p))
            bytes += static_cast<uint64_t>(std::max<int64_t>(0, s->si_Size)) *
                     static_cast<uint32_t>(s->si_BytesPerSample);
        // The samples are read only from inside their chunk.
        if (bytes > ck.cksize)
            return Fail("sample data shorter than its samples");
        if (!SeekChunkData(m_file, ck))
            return Fail("cannot seek to the sample data");
        // One seek serves all samples: each read goes on where the one before it ended, so the
        // order of the list has to match the order in the file.
        for (SampleInfo* s : TracksOf(p))
            if (ReadSampleData(s, m_file, m_fileName, SDC_NONE) != SampleRead::Read)
                return Fail("sample data", false);
        // Waits until every sample is filled, since the overviews are drawn from the sample
        // values.
        BuildOverviewsForProject(p, 0, p->pi_Size);
        return true;
    }

    // HOVN: the video a sample project's audio was taken from.
    bool ParentVideoPath(const MMCKINFO& ck)
    {
        ProjektInfo* p = m_project;
        // The path means something only for a project whose flags say it came from a video;
        // otherwise the chunk is skipped.
        if (!(p->pi_Flags & PI_FLAG_PARENT_VIDEO))
            return true;
        uint8_t text[MODEL_NAME_LEN] = {};
        const LONG want = static_cast<LONG>(std::min<ULONGLONG>(ck.cksize, sizeof text));
        const LONG got = want > 0 && SeekChunkData(m_file, ck) ? mmioRead(m_file, text, want) : 0;
        if (got <= 0) {
            // With no path to be had the flag goes too, so that it does not promise a video that
            // cannot be named.
            p->pi_Flags &= ~PI_FLAG_PARENT_VIDEO;
            return true;
        }
        // Takes in one byte past the text, which is still zero from the initialisation: 10 bytes
        // read give a length of 11. A full buffer has no such byte and uses its whole size.
        const size_t length = static_cast<size_t>(got) < sizeof text ? static_cast<size_t>(got) + 1 : sizeof text;
        StrCopySafe(p->pi_ParentVideoFilePath, GetText(text, 0, length).c_str(), sizeof p->pi_ParentVideoFilePath);
        return true;
    }

    // Only stores the record; Chunk hands it to ReadThumbnailImage when the picture's chunk comes,
    // so the header has to precede the picture in the file.
    bool ThumbnailHeader(const MMCKINFO& ck)
    {
        std::memset(m_thumbnailHeader, 0, sizeof m_thumbnailHeader);
        if (ReadChunkData(m_file, ck, m_thumbnailHeader, sizeof m_thumbnailHeader) != MMSYSERR_NOERROR)
            std::memset(m_thumbnailHeader, 0, sizeof m_thumbnailHeader); // no picture; the load goes on
        return true;
    }

    // A movie created directly leaves the program-wide view flag alone.
    uint32_t CreationFlags() const { return SampleCreationFlags() | 0x04; }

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

    // Lays the settings record over values taken from the project, repairs those that do not fit
    // it, applies them and takes the first undo copy. The track count is read here, so the tracks
    // should already be in place for the view range to be judged against them.
    bool Settings(const MMCKINFO& ck)
    {
        if (!m_project)
            return true;
        ProjektInfo* p = m_project;
        const int32_t tracks = TrackCount(p);
        LogPrintf(1, "sizeof(struct FileProjectInfo) %ld\n", static_cast<long>(PROJECT_INFO_CHUNK_SIZE));
        ProjectInfoChunk r{};
        r.wordK = 1;
        r.firstTrackView0 = 0;
        r.lastTrackView0 = tracks;
        for (int i = 0; i < 4; ++i)
            r.settings[i] = p->pi_SettingsWords[i];
        // A record that ends before the frame rate keeps this -1.0, a value no real rate can have.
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
        // The first visible track has to exist: with 4 tracks a stored 5 becomes 0.
        if (!(r.firstTrackView0 >= 0 && r.firstTrackView0 < tracks))
            r.firstTrackView0 = 0;
        // The end lies one past the last visible track: with 4 tracks a stored 9, or an end not
        // above the start, becomes 4. It depends on the start already being corrected.
        if (!(r.lastTrackView0 > r.firstTrackView0 && r.lastTrackView0 <= tracks))
            r.lastTrackView0 = tracks;
        // A record without a usable initial tempo takes the current one: an initial 0.0 with a
        // tempo of 120 gives 120.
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
        // A disc cannot be written to, so the samples of a project opened from one are marked
        // accordingly.
        if ((p->pi_MediaFlags & MF_FILE) && m_fileName && IsCdromPath(m_fileName)) {
            p->pi_Flags |= 0x30;
            for (SampleInfo* t : TracksOf(p))
                t->si_Flags |= SI_NOT_WRITABLE;
        }
        SetProjectNamed(p, 1);
        const uint32_t noSnapshot = LOAD_DIRECT_CREATION | LOAD_NO_HEADER_FILES;
        // Only both flags together suppress the undo copy; a load with just one of them still
        // makes it.
        if (p->pi_Kind == PROJEKT_KIND_VIP && (m_state.loadFlags & noSnapshot) != noSnapshot) {
            GetModelServices().CreateUndoProjekt(p); // the loaded state is the first undo step
            RememberUndoCopyOfFile(p);
        }
        if (p->pi_FrameWindow)
            GetDocumentServices().BringFrameToTop(p);
        return true;
    }

    bool MediaFiles(MovieFrameContents& c)
    {
        // The mark describes a load in progress, so whatever the file holds for it is cleared
        // before the media loader sees the records.
        for (PhysicalFileRecord& r : c.files) {
            CompleteFileRecordNames(&r);
            r.loadedMark = 0;
        }
        // With no media loader installed the movie still opens, but its files are not loaded.
        if (!GetProjectFileServices().LoadPhysicalFiles)
            return true;
        if (GetProjectFileServices().LoadPhysicalFiles(m_project, c.files, m_fileName, m_state.mediaArgument,
                                                       m_state.loadFlags | 2) == MediaLoad::Loaded)
            return true;
        m_project->pi_ExtraFlags &= ~PI_EXTRA_LOADING;
        // Not counted as damage to the project file: a missing medium or the user's answer can end
        // the load as well.
        return Fail("media files", false);
    }

    // An effect file opens no media of its own: the effects are shown on a
    // preview instead, the current arrangement's first shown picture or
    // title, else the program's preview file of the effect kind.
    bool LoadEffectPreview()
    {
        // The preview is loaded as an auxiliary file with the effect movie as its parent; an empty
        // path gives null without trying.
        auto load = [this](const std::string& path) {
            return path.empty() ? nullptr
                                : LoadProject(path.c_str(), LOAD_MODE_AUXILIARY, m_project, 0, 0, -1, 120.0f, nullptr);
        };
        ProjektInfo* preview = nullptr;
        if (m_headerKind == CK_SIFX && GetMainFrameServices().GetCurrentProject) {
            PlayListEntry* o = GetFirstVisualObjectIfShown(HookCurrentProject());
            // The object in the current arrangement serves only if it has a media project and is
            // not a video; otherwise the preview file below is used.
            if (o && o->ple_PI && !(ObjectMediaFlags(o) & MF_VIDEO))
                preview = load(JoinPathString(o->ple_PI->pi_DirName, o->ple_PI->pi_FileName));
        }
        if (!preview) {
            // Only two of the three effect header kinds have a preview file. For the third the
            // name is empty, the path stays empty, and both load attempts below are skipped.
            const char* name = m_headerKind == CK_SAFX   ? "PreviewAFX.hdp"
                               : m_headerKind == CK_SIFX ? "PreviewIFX.zqv"
                                                         : "";
            char folder[MODEL_NAME_LEN] = {};
            GetSettingsServices().GetDefaultFilesFolder(folder, sizeof folder);
            char path[MODEL_NAME_LEN] = {};
            if (*name && folder[0])
                StrCopySafe(path, JoinPathString(folder, name).c_str(), sizeof path);
            if (path[0])
                preview = load(path);
            // Second try with the same path after SetExtensionWav has changed it, used only when
            // the first name did not load.
            if (!preview && path[0]) {
                SetExtensionWav(path, true);
                preview = load(path);
            }
            if (!preview)
                LogPrintf(1, "LoadRiffProjectFromFile: cant load audio effect preview file %s\n", path);
        }
        if (preview) {
            preview->pi_MediaFileIndex = 0;
            preview->pi_Flags |= 0x1000;
        }
        return true; // the effects load without their preview too
    }

    // A movie loads without master effects that cannot be read (the
    // reader of a list AUFX says so itself).
    bool MasterAudioEffects(const MMCKINFO& ck)
    {
        if (GetShellServices().ReadMasterAudioEffects &&
            !GetShellServices().ReadMasterAudioEffects(m_file, ck, m_project) && ck.ckid != FOURCC_LIST)
            TracePrintf("error loading master audio fx chunk\n");
        return true;
    }

    // Per sub-chunk, in file order: crsr makes a marker, mcin and hcin apply
    // to the last one made.
    bool Markers(const MMCKINFO& list)
    {
        // Starts at null for each list and is null again when a marker could not be made or was
        // not kept; the chunks that belong to such a marker then change nothing.
        MarkerListEntry* last = nullptr;
        return Walk(list, [this, &last](const MMCKINFO& ck) {
            if (ck.ckid == CK_CRSR) {
                uint8_t bytes[MARKER_RECORD_SIZE] = {};
                if (!ReadRecord(ck, bytes, sizeof bytes))
                    return false;
                // Works on the raw bytes and by the version of the file, so it has to run before
                // the record is decoded.
                RenumberOldMarker(bytes, sizeof bytes, FileVersionOf(m_state));
                MarkerRecord r;
                DecodeMarkerRecord(bytes, &r);
                last = NewMarker(r);
            } else if (ck.ckid == CK_MCIN && last && GetDiscServices().ReadMarkerContent) {
                if (GetDiscServices().ReadMarkerContent(m_file, m_project, last, ck) == ChunkRead::Damaged)
                    return Fail("marker content");
            } else if (ck.ckid == CK_HCIN) {
                // The record is read even when there is no marker to take it, so a read error
                // still ends the load.
                uint8_t bytes[8] = {};
                if (!ReadRecord(ck, bytes, sizeof bytes))
                    return false;
                if (last) {
                    last->mle_Links[0] = GetI32(bytes, 0);
                    last->mle_Links[1] = GetI32(bytes, 4);
                }
            }
            return true;
        });
    }

    // Makes the marker and returns it for the content chunks that follow, or null when there is
    // none to fill.
    MarkerListEntry* NewMarker(const MarkerRecord& r)
    {
        int32_t type = r.type;
        // A marker of type 0 is recognised as a beat marker by its exact name, in the same upper
        // and lower case.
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
            // The marker owns this text as memory for std::free, so the old one is released and
            // the new one comes from strdup.
            std::free(marker->mle_Texts[0]);
            marker->mle_Texts[0] = strdup(r.secondText);
        }
        std::snprintf(marker->mle_NumberText, sizeof marker->mle_NumberText, "%ld", static_cast<long>(r.number));
        // The edge comes from the finished marker, not from the record, so it equals the position
        // the marker really got.
        if (type == kMarkerTypeStart)
            m_project->RangeInfo.ri_Left = marker->mle_StartSample;
        else if (type == kMarkerTypeEnd)
            m_project->RangeInfo.ri_Right = marker->mle_StartSample;
        if (type == kMarkerTypePlay) {
            // Null instead of the deleted entry keeps the chunks that follow from writing to freed
            // memory.
            DeleteCursorEntry(m_project, marker);
            return nullptr;
        }
        return marker;
    }

    // Objects of a transition file follow one anti-cropping decision: that
    // of the group leader's kind of medium, from the program settings.
    void ApplyTransitionAntiCropping()
    {
        // Without a group leader the decision stays off and the effect is switched off for all
        // pictures, titles and videos of the block.
        bool on = false;
        // Only the first leader counts. Its media are tested in the order picture, title, video,
        // so an object with several of these flags goes by the earliest.
        for (PlayListEntry* o : m_transitionObjects) {
            if (o->ple_ObjectGroupLeader != 1)
                continue;
            const uint32_t media = ObjectMediaFlags(o);
            const char* key = (media & MF_PICTURE) ? "AntiCroppingBmps"
                              : (media & MF_TITLE) ? "AntiCroppingTitles"
                              : (media & MF_VIDEO) ? "AntiCroppingVideos"
                                                   : nullptr;
            on = key && GetSettingsServices().GetProgramSetting("Project", key, 0) != 0;
            break;
        }
        // The decision reaches objects of the other picture kinds too: if the leader is a title
        // and its setting is not 0, the pictures and videos are switched on as well. Objects with
        // none of the three flags, such as sound, are left alone.
        for (PlayListEntry* o : m_transitionObjects) {
            if (!(ObjectMediaFlags(o) & (MF_PICTURE | MF_TITLE | MF_VIDEO)))
                continue;
            if (on)
                SFXSetActive(o, RFX_ANTI_CROPPING);
            else
                SFXSetPassive(o, RFX_ANTI_CROPPING);
        }
    }

    // Ends the run after the last chunk. The effect decision waits until now because the leader
    // may be any of the block's objects, and it is skipped along with the focus change when the
    // load failed.
    void Finish(bool ok)
    {
        if (ok)
            ApplyTransitionAntiCropping();
        m_transitionObjects.clear();
        if (m_project) {
            if (ok)
                GetViewServices().FocusProjectView(m_project);
            if (m_project->pi_Kind == PROJEKT_KIND_VIP)
                m_project->pi_ExtraFlags &= ~PI_EXTRA_LOADING;
        }
        ReleasePlaceHolderIds(m_state); // the id map holds a reference to each description
    }

    static constexpr int32_t kDefaultSampleRate = 48000;
    // Limits the track count of a header as well as the track number an object list may reach.
    static constexpr int32_t kMaxTracks = 1000;
    // 16777216 bytes: a range file that holds less may still claim this much. At 4 bytes a frame
    // that is 4194304 frames, about 95 seconds at 44100 Hz.
    static constexpr uint64_t kMaxRangeAudioOutsideFile = uint64_t(16) << 20;

    const char* m_fileName;
    // Belongs to the caller; the reader seeks and reads in it but does not close it.
    HMMIO m_file;
    bool m_openWindow;
    ProjectReadState m_state;
    std::string m_folder;
    std::string m_name;
    // Set by a header and never deleted by the reader, so after a failed run the caller finds here
    // what was made.
    ProjektInfo* m_project = nullptr;
    bool m_damaged = false;
    FOURCC m_headerKind = 0;
    bool m_effectFileMode = false;
    bool m_haveBlock = false;
    ObjectGroupBlock m_block{};
    std::vector<PlayListEntry*> m_transitionObjects; // read while a block is set
    uint8_t m_thumbnailHeader[THUMBNAIL_HEADER_SIZE] = {};
};

} // namespace

// Builds a MIDI project from the read record and hangs it on the movie as the very last step, so
// any failure before that leaves the movie as it was.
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
            // The project is not linked to the movie yet, so it has to be deleted here.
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
        // The size is in bytes, not in events.
        m->pi_MidiArraySize = static_cast<uint32_t>(count * sizeof(MidiEventEntry));
    }
    // A resolution of 0 or less is replaced by 96, so that divisions by it stay possible.
    m->pi_TicksPerBeat = midi.header.timeResolution > 0 ? midi.header.timeResolution : 96;
    m->pi_BarMeasures[0] = midi.header.barNumerator;
    m->pi_BarMeasures[1] = midi.header.barDenominator;
    m->pi_BPM = midi.header.bpm;
    m->pi_Size = midi.header.size;
    m->pi_MidiProjectNumber = midi.header.number;
    AddTailNode(&movie->pi_MidiProjects, m, &movie->pi_MidiProjectCount, 0);
    return true;
}

// Sample and range headers set no version, so a state still at 0 is read by the rules of the
// current one.
FileVersionInfo FileVersionOf(const ProjectReadState& state)
{
    FileVersionInfo version;
    version.productType = state.fileVersion != 0 ? state.fileVersion : PROJECT_FILE_VERSION;
    std::copy(std::begin(state.versionRecord), std::end(state.versionRecord), version.fixed);
    return version;
}

// The supported numbers have gaps: 2 and 10, for example, are refused.
bool IsSupportedFileVersion(int32_t version)
{
    switch (version) {
    case 1:
    case 3:
    case 9:
    case 11:
    case 12:
    case 15: return true;
    default: return false;
    }
}

// Finds the earliest place at or after the wished position where the block overlaps no object on
// the tracks it covers. It writes track and position back and returns true if either changed; a
// null argument returns false and writes nothing.
bool FindFreeBlockPosition(ProjektInfo* project, const ObjectGroupBlock& block, int32_t* firstTrack, int32_t* position)
{
    if (!project || !firstTrack || !position)
        return false;
    const int32_t tracks = TrackCount(project);
    const int32_t covered = std::max<int32_t>(1, block.trackCount);
    // Shifted up until the block fits: with 4 tracks and a block of 2, a wished track 3 becomes 2.
    // A block taller than the movie starts at track 0 and covers what there is.
    int32_t first = *firstTrack;
    if (first > tracks - covered)
        first = std::max<int32_t>(0, tracks - covered);
    first = std::max<int32_t>(0, first);
    // 64-bit throughout, so neither this difference nor a position plus the length can overflow. A
    // block that ends before it starts has length 0.
    const int64_t length = std::max<int64_t>(0, int64_t{block.latestEnd} - block.earliestStart);
    auto forCovered = [&](auto visit) {
        for (int32_t n = first; n < first + covered && n < tracks; ++n)
            if (SampleInfo* t = GetProjektTrackAt(project, n))
                for (PlayListEntry* o : ObjectsOf(t))
                    visit(o);
    };
    int64_t pos = *position;
    // ENDLESS asks for the end: the block goes behind the last object found on the covered tracks,
    // or to 0 when they are empty.
    if (pos == ENDLESS) {
        pos = 0;
        forCovered([&](PlayListEntry* o) { pos = std::max<int64_t>(pos, o->ple_EndZeit); });
    }
    // Every move goes past an object's end, so this ends.
    for (bool moved = true; moved;) {
        moved = false;
        // At position 100 with length 50, an object from 80 to 200 moves the block to 200, and
        // then one from 220 to 300 moves it to 300. Passes repeat until none moves it, since a
        // move can run into an object already checked. The comparisons are strict, so a block may
        // start exactly where an object ends.
        forCovered([&](PlayListEntry* o) {
            if (o->ple_StartZeit < pos + length && pos < o->ple_EndZeit) {
                pos = o->ple_EndZeit;
                moved = true;
            }
        });
    }
    // Stays one below ENDLESS, so that the result is never taken for the request to append at the
    // end.
    const int32_t newPosition = static_cast<int32_t>(std::min<int64_t>(pos, ENDLESS - 1));
    const bool changed = first != *firstTrack || newPosition != *position;
    *firstTrack = first;
    *position = newPosition;
    return changed;
}

ChunkRead ReadThumbnailPosition(const char*, HMMIO file, const MMCKINFO& chunk, ProjektInfo* project)
{
    if (!file || !project)
        return ChunkRead::Damaged;
    // Zero-filled, so a short record gives an empty file name and zero values.
    uint8_t b[THUMBNAIL_POSITION_SIZE] = {};
    if (ReadChunkData(file, chunk, b, sizeof b) != MMSYSERR_NOERROR)
        return ChunkRead::Damaged;
    MoviePreviewSettings& t = project->pi_Thumbnail;
    t.pt_Position = GetI32(b, 0);
    t.pt_Mode = GetI32(b, 8);
    StrCopySafe(t.pt_FileName, GetText(b, 16, sizeof t.pt_FileName).c_str(), sizeof t.pt_FileName);
    // Marks the picture as still to be made; ReadThumbnailImage clears this when the file brings
    // the picture itself.
    t.pt_Flags |= THUMBNAIL_PICTURE_PENDING;
    return ChunkRead::Applied;
}

// The new picture is complete before the old one is freed, so a failure at any point leaves the
// movie's thumbnail and its pending mark unchanged.
ChunkRead ReadThumbnailImage(const char*, HMMIO file, const MMCKINFO& chunk, const uint8_t* header,
                             ProjektInfo* project)
{
    std::vector<uint8_t> bytes;
    if (!file || !header || !project || !ReadThumbnailBitmap(file, chunk, header, &bytes))
        return ChunkRead::Damaged;
    // The settings own the picture as malloc memory, released with std::free, so the vector's
    // buffer has to be copied.
    auto* picture = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (!picture)
        return ChunkRead::Damaged;
    std::memcpy(picture, bytes.data(), bytes.size());
    MoviePreviewSettings& t = project->pi_Thumbnail;
    std::free(t.pt_Picture);
    t.pt_Picture = picture;
    t.pt_PictureSize = static_cast<uint32_t>(bytes.size());
    t.pt_Flags &= ~THUMBNAIL_PICTURE_PENDING;
    return ChunkRead::Applied;
}

namespace {

// Keeps the project apart from the outcome, because a failed load can leave a project that the
// caller has to remove.
struct FormRead {
    ProjektInfo* project = nullptr; // made by a header, also when the load failed
    bool ok = false;
    bool damaged = false;
};

FormRead ReadForm(const char* fileName, HMMIO file, const MMCKINFO& parent, bool openWindow, int32_t firstTrack,
                  int32_t insertPosition, void* mediaArgument, uint32_t loadFlags)
{
    ProjectReadState state;
    state.fileName = fileName;
    state.loadFlags = loadFlags;
    state.firstTrack = firstTrack;
    state.insertPosition = insertPosition;
    state.mediaArgument = mediaArgument;
    // Taken once for the whole form, so grouped objects from different lists of the file get the
    // same number.
    state.groupNumber = FindFreeGroupNumber();
    RiffProjectReader reader(fileName, file, openWindow, state);
    FormRead r;
    r.ok = reader.Run(parent);
    r.project = reader.project();
    r.damaged = reader.damaged();
    return r;
}

} // namespace

// Reads the chunks of a parent the caller has already found, and returns null unless the load
// succeeded.
ProjektInfo* LoadRiffProjectFromFile(const char* fileName, HMMIO file, const MMCKINFO* parent, bool openWindow, int,
                                     int32_t firstTrack, int32_t insertPosition, void* mediaArgument,
                                     uint32_t loadFlags, char*, int32_t)
{
    if (!file || !parent)
        return nullptr;
    const FormRead r = ReadForm(fileName, file, *parent, openWindow, firstTrack, insertPosition, mediaArgument,
                                loadFlags);
    return r.ok ? r.project : nullptr;
}

// Finds the project form in an open file, reads it and cleans up after a failure. The file stays
// open for the caller.
ProjektInfo* LoadRiffProjectFromOpenFile(const char* fileName, HMMIO file, bool openWindow, int, int32_t firstTrack,
                                         int32_t insertPosition, void* mediaArgument, uint32_t loadFlags, char*)
{
    if (!fileName || !file)
        return nullptr;
    const LONGLONG length = mmioSeek64(file, 0, SEEK_END);
    // 12 bytes are the smallest possible form: chunk id, size and form type take 4 bytes each.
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
    const FormRead r = ReadForm(fileName, file, form, openWindow, firstTrack, insertPosition, mediaArgument, loadFlags);
    if (r.ok)
        return r.project;
    // A file that cannot be read whole opens nothing: what its header made
    // goes again, and the user learns which file is at fault.
    if (r.project && IsValidProjekt(r.project)) {
        // A project with a window is closed through CloseProjekt; one without is deleted directly.
        if (r.project->pi_FrameWindow)
            CloseProjekt(r.project);
        else
            DeleteProjekt(r.project);
    }
    // Failures over media or a reader are not reported as damage, and an unattended load shows no
    // message at all.
    if (r.damaged && !(loadFlags & LOAD_UNATTENDED))
        ReportDamagedProjectFile(fileName);
    return nullptr;
}

// Opens the file, loads it without a window and closes the file again whether or not the load
// succeeded. A null path gives null.
ProjektInfo* LoadRiffProjectFromPath(const char* path, uint32_t loadFlags)
{
    MMIOINFO info{};
    HMMIO file = path ? mmioOpen(path, &info, MMIO_READ | MMIO_ALLOCBUF) : nullptr;
    if (!file)
        return nullptr;
    char answer = '?';
    ProjektInfo* p = LoadRiffProjectFromOpenFile(path, file, false, 0, 0, 0, nullptr, loadFlags, &answer);
    mmioClose(file, 0);
    return p;
}

// Fits the sample-project loader entry set at start-up. The caller keeps the file open or closes
// it, and the ENDLESS position has no effect on a sample project, since object lists are read only
// into movies.
ProjektInfo* LoadSampleProjectWithReader(HMMIO file, const char* path, ProjektInfo*, DWORD loadFlags)
{
    char answer = '?';
    return LoadRiffProjectFromOpenFile(path, file, false, 0, 0, ENDLESS, nullptr, loadFlags, &answer);
}
