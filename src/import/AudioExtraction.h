// The sound of a video file into wave projects of their own: through the
// reader's own writing of a wave file, or decoded from its audio side into
// one wave project or, for six-channel sound, three stereo ones.
#pragma once

#include "import/ImportInterfaces.h"
#include "model/records/ModelRecords.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// The progress of a long decoding, shown through the UI sink; a step
// answers E_FAIL once the user asked to stop.
class CWorkSimple {
public:
    virtual ~CWorkSimple() = default;
    virtual void Start(int total);
    virtual HRESULT Step(int position);
    virtual HRESULT End();

private:
    bool m_open = false;
    int m_total = 0;
};

// Decodes the audio reader (or the video reader's audio side) into count
// (1 or 3) wave files beside the target, named after it ("_%02d" and the
// number when there are three), each 2 channels (1 for a mono source) of
// the source's rate, and loads them as wave projects into out. False when
// refused, when a file could not be written, when the user stopped, or when
// the audio side yields no sound at all (nothing is left on disk).
bool DecodeAudioToWaveProjects(IUnknown* videoReader, IZQBasicAudioReader* audioReader, const char* source,
                               ProjektInfo** out, int count, DWORD flags, const char* target, void* caller);

// The video project's sound as a wave project beside the target name (a
// ".WAV" name is forced). 1 when made, 3 when three stereo wave projects
// were made of six-channel sound, -1 when that failed, 0 when nothing was
// made.
int ExtractProjectAudio(const char* source, ProjektInfo* videoProject, ProjektInfo** waveProject, DWORD flags,
                        const char* target);

// Decodes a media file's sound into a wave file on a worker thread while
// the calling (user-interface) thread keeps its messages flowing, shows the
// progress and watches Escape. The wave appears under its name only when
// whole: it is written beside it and renamed at the end, so a stopped or
// failed decoding leaves nothing a later import could take as finished
// (nor the overview ".H0" the capture layer's graph writes beside it).
class CAudioExtracter {
public:
    ~CAudioExtracter();

    // The wave path is the given buffer's path (or the source's) with the
    // extension ".WAV"; a given buffer (MAX_PATH) receives it. Without
    // askOnEscape an existing wave file is taken as it is, and Escape stops
    // at once; with it the wave is decoded again and Escape asks whether to
    // go on. S_OK when the wave is there; E_POINTER without a source;
    // E_FAIL when the file has no sound the decoders read or the wave could
    // not be written; E_ABORT when the user stopped.
    HRESULT BuildAudioFile(const char* source, char* wavePath, bool askOnEscape);

private:
    void Decode(std::string source, std::string partial, std::string wave);
    // True to go on after Escape.
    bool AskGoOn() const;

    std::thread m_worker;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_decoded = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_permille{0};
};

// A compressed audio file decoded by the extracter into the wave file of
// the project name (a ".WAV" name is forced; with a parent it is decoded
// again, without one a wave already there is taken), loaded as that
// sample project, which names the file it came from. 1 when made, 0 when
// the file has no sound the decoders read, the wave file could not be
// written or loaded, or the user stopped the decoding.
int ExtractAudioToWaveProjekt(const char* path, const char* projectName, ProjektInfo* parent, float tempo,
                              ProjektInfo** out);

// An ".MP3" file decoded by the program's own MP3 reader into the wave
// file (a ".WAV" name is forced) and loaded as its wave project; null for
// any other file, or when the reader cannot read it.
ProjektInfo* LoadMp3AsProject(const char* path, const char* wave, ProjektInfo* parent);

// A media file's sound decoded by the extracter into a wave file and opened
// as a wave project: into the target (a MAX_PATH buffer that receives the
// wave's path) when one is given, else under the file's base name in the
// program's wave folder. With a placing project the wave is decoded again,
// without one a finished wave is taken. The project's length goes to
// *length and its track count to *tracks (each may be null). Null when the
// file has no sound the decoders read, the wave could not be written or
// loaded, or the user stopped the decoding.
// Files of the capture's own format (ZQV) are refused: their reader reads
// them. An MP3 file is decoded by the MP3 reader first; when neither that
// nor the extracter can read it, once more after its tag was read (which
// repairs a file whose tag does not end where its sound begins), and its
// ID3 texts go to the project. A wave an open project reads is never
// written again: the same source's import gives that project, another
// file's sound goes to the first free "_2", "_3"... name beside it.
ProjektInfo* ImportAudioAsProject(const char* path, int32_t* length, int32_t* tracks, char* target,
                                  ProjektInfo* parent);
// The same, after the stream player has let go of the file (it may be the
// one it plays); a video file with an ".AVI" file of its name gives the
// wave project of that file's sound, read by the internal AVI reader.
ProjektInfo* ImportMediaFile(const char* path, int32_t* length, int32_t* tracks, ProjektInfo* parent, char* target);
