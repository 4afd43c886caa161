// Wave projects of media files: the body of a sample load (the audio stays
// in the media file, read directly or through a compressed-audio reader),
// the quick preview project, the old-style import that copies a WAVE
// file's audio into memory or into a sample file of its own, the entry that
// chooses between a sample load and a sample-project load, and the few wave
// projects that no user file backs (noise print, removal, sample files).
#pragma once

#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

struct ProjektInfo;
struct NewProjektParams;
struct PlayListEntry;

// LoadHDProjektBody modes.
constexpr DWORD HDP_LOAD_SAMPLE = 0x20;
constexpr DWORD HDP_LOAD_READ_ONLY = 0x20000020;

ProjektInfo* LoadHDProjektBody(HMMIO file, ProjektInfo* parentProject, DWORD mode, const char* path,
                               ProjektInfo* readerProject, DWORD loadFlags);
ProjektInfo* LoadWaveProjectQuick(const char* path, bool findExisting, bool viaReader, ProjektInfo* readerProject);
// The loaded project whose sound came from the media file (its source or original file name).
ProjektInfo* FindWaveProjectOfMedia(const char* path);
// request 32 a sample load, 2 a sample project, 1 a range project.
ProjektInfo* LoadFileAsSampleOrProject(const char* path, ProjektInfo* parentProject, int request, DWORD loadFlags,
                                       int ignored, const char* displayName);
// The two int arguments are not used; flags 0x20000 suppresses the message
// when the file cannot be opened.
ProjektInfo* ImportFileNameOldStyle(const char* path, int, DWORD flags, int, ProjektInfo* vip, float tempo);
ProjektInfo* CreatePIForWaveOnly(const NewProjektParams* params, HMMIO source, const char* path, ProjektInfo* vip,
                                 float tempo, const char* name, const char* folder);
// The wave project to use in the arrangement: the same one (its tempo
// adapted in real time when allowed) or a time-stretched copy made by the
// renderer of the audio engine.
ProjektInfo* MatchWaveProjectTempo(ProjektInfo* vip, ProjektInfo* waveProject, float tempo);
// The first object of the arrangement (tracks in order) over the position
// whose source project has a second sync reference; null for other projects.
PlayListEntry* FindObjectWithSyncReferenceAt(ProjektInfo* vip, int32_t position);
// The global tempo options (three words of program settings): word 0 bit
// 0x40 short material keeps a tempo under 2, 0x80 long material may be
// stretched, 0x100 no real-time adaption; word 1 bit 0x8000 no tempo
// matching (kKeepAddedFileTempo). All 0 at start.
void SetTempoMatchOptions(DWORD word0, DWORD word1, DWORD word2);
// Bit 15 of the second tempo word, the one flag that suspends the tempo
// matching of added files: their wave projects are not adapted, and the
// length a file takes in a project is not matched to its tempo. The music
// generator sets it while it places its own material.
constexpr DWORD kKeepAddedFileTempo = 0x8000;
// Sets or clears the flag; its state before.
bool SuspendAddTempoMatch(bool suspend);
bool IsAddTempoMatchSuspended();
// The flag set while it lives, put back as it was however the work ends.
class AddTempoMatchSuspension {
public:
    AddTempoMatchSuspension() : m_was(SuspendAddTempoMatch(true)) {}
    ~AddTempoMatchSuspension() { SuspendAddTempoMatch(m_was); }
    AddTempoMatchSuspension(const AddTempoMatchSuspension&) = delete;
    AddTempoMatchSuspension& operator=(const AddTempoMatchSuspension&) = delete;

private:
    bool m_was;
};
// Renders a time-stretched copy of a wave project (the audio engine
// installs it); without it the wave project is used unstretched.
using StretchedCopyRenderer = ProjektInfo* (*)(ProjektInfo* wave, double factor, int32_t mode, int32_t shift);
void SetStretchedCopyRenderer(StretchedCopyRenderer renderer);
ProjektInfo* AdaptWaveProjectToVip(ProjektInfo* waveProject, ProjektInfo* vip, float tempo);

ProjektInfo* CreateNoiseSampleInfo(ProjektInfo* source, int32_t length, DWORD flags);
// A wave project of `length` frames with the source's samples, rate and
// sample format, saved as "<name>.HDP" in the folder with its wave data in
// "<name>.WAV", its pages to be written and its first sample locked in
// memory; with `withTempo` it takes the source's tempo and ticks too.
ProjektInfo* CreateWaveProjectLike(ProjektInfo* source, int32_t length, const char* name, const char* folder,
                                   bool withTempo);
bool DeleteSampleFiles(const char* path, bool withDataFiles, const char* dataFileName);

// Gives a project name the preview extension ".PRV" (pi_FileName and
// pi_OriginalFileNameForHDP).
void SetPreviewExtension(ProjektInfo* project);

// The reader of sample and range project files (the project-file reader
// installs it): loads the project from the open file; null on failure.
using SampleProjectFileLoader = ProjektInfo* (*)(HMMIO file, const char* path, ProjektInfo* parent, DWORD loadFlags);
void SetSampleProjectFileLoader(SampleProjectFileLoader loader);
// The folder of the noise-print wave projects (the restoration tools set
// it); empty: the hard-disk folder with "NoiseSample/".
void SetNoiseSampleFolder(const char* folder);
// The folder of the noise-print wave projects, with its trailing
// separator; empty without a folder set and without a hard-disk folder.
std::string NoiseSampleFolder();

// What media import provides below it: the engine's reading of compressed
// samples, the readers' file information store and the model's release of
// readers. Start-up calls them.
void InstallImportServices();
void RemoveImportServices();

// Called by the wave-project commands and the noise reduction (not built yet).
ProjektInfo* LoadWaveProjectQuickWithChunks(const char* path, int ignored, bool readChunks);
void FreeSampleInfoAndFiles(ProjektInfo* waveProject);
