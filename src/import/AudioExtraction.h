// The sound of a video file into wave projects of their own: through the
// reader's own writing of a wave file, or decoded from its audio side into
// one wave project or, for six-channel sound, three stereo ones.
#pragma once

#include "import/ImportInterfaces.h"
#include "model/records/ModelRecords.h"

#include <string>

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
// refused, when a file could not be written, or when the user stopped.
bool DecodeAudioToWaveProjects(IUnknown* videoReader, IZQBasicAudioReader* audioReader, const char* source,
                               ProjektInfo** out, int count, DWORD flags, const char* target, void* caller);

// The video project's sound as a wave project beside the target name (a
// ".WAV" name is forced). 1 when made, 3 when three stereo wave projects
// were made of six-channel sound, -1 when that failed, 0 when nothing was
// made.
int ExtractProjectAudio(const char* source, ProjektInfo* videoProject, ProjektInfo** waveProject, DWORD flags,
                        const char* target);

// A compressed audio file decoded by the system's media decoders into the
// wave file of the project name (a ".WAV" name is forced), loaded as that
// sample project, which names the file it came from. 1 when made, 0 when
// the file has no sound the decoders read, the wave file could not be
// written or loaded, or the user stopped the decoding.
int ExtractAudioToWaveProjekt(const char* path, const char* projectName, ProjektInfo* parent, float tempo,
                              ProjektInfo** out);
