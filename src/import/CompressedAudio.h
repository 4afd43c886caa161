// Creating the decoding readers of compressed audio (MP3, Ogg Vorbis,
// compressed WAVE, the audio of import modules) and the format questions the
// importers ask them.
#pragma once

#include "import/FileKinds.h"
#include "import/ImportInterfaces.h"

struct ProjektInfo;

// Reader kinds.
constexpr DWORD AUDIO_READER_MODULE = 0; // an import module's reader or the WAVE fallback
constexpr DWORD AUDIO_READER_MP3 = 1;
constexpr DWORD AUDIO_READER_REFUSED = 5;
constexpr DWORD AUDIO_READER_OGG = 6;

// The program-wide reader-choice word: 0x1 forces ".OGG" on the paths given
// to CreateAudioReaderForFile; the fallbacks by extension need 0x1/0x2/0x4/
// 0x8 (".OGG"), 0x2 (".WAV"), 0x2/0x8 (".MP3"). 0x2 at start.
void SetAudioReaderChoice(DWORD flags);

// An audio reader (referenced) or null; kind receives its reader kind.
IZQBasicAudioReader* CreateAudioReaderForFile(const char* path, DWORD* kind, DWORD reserved, ProjektInfo* project);
// Whether an audio reader opened on the file reports its sound's format
// (a video with an audio track, a sound file).
bool HasAudioTrack(const char* path);
// The test of the internal multi-audio module.
bool IdentifyMultiAudioFile(HMMIO file, const char* path);

// Reads the format record (cleared, size 168 set first). False on failure.
bool ReadAudioReaderFormat(IZQBasicAudioReader* reader, AudioStreamInfo* info, DWORD mode);
bool ReadCompressedAudio(IZQBasicAudioReader* reader, void* buffer, LONGLONG position, DWORD count);
// Stop, Close and release.
void CloseAudioReader(IZQBasicAudioReader* reader);

// The file information record of a reader's format: format code 53, media
// flags by channels, the length capped at 0x78000000. False for a format
// without channels.
bool MakeIFIFromReaderInfo(const AudioStreamInfo& info, MediaFileInfo* ifi);

// Where file information records are kept (the per-file cache); its owner
// installs it. Without it records are not stored.
using IFIStore = void (*)(const char* path, const MediaFileInfo* ifi);
void SetIFIStore(IFIStore store);
void SetIFIFromReaderInfo(const char* path, const AudioStreamInfo& info);

// True when the file can be decoded; stores its format as the file's IFI and
// hands the open reader back when readerOut is given (the caller releases
// it). moduleInfo receives the reader kind.
bool PrepareCompressedAudioImport(const char* path, IZQBasicAudioReader** readerOut, DWORD* moduleInfo,
                                  ProjektInfo* project, DWORD options);

// ---- readers attached to samples ---------------------------------------------
struct SampleInfo;
struct PlayListEntry;

// The interface readers get as the program's user interface (the MP3 reader
// then shows the progress of its frame scan).
IUnknown* GetProgramUserInterface();

// Creates, opens and attaches a reader to the sample's file record; cache
// (may be null) is a state block from an earlier open. True on success.
bool AttachCompressedAudioReader(ProjektInfo* vip, SampleInfo* sample, const char* path, const AudioOpenData* cache);
void ReleaseCompressedAudioReader(SampleInfo* sample);
// The reader attached to a wave project's first sample (or to the first
// sample of an object's source project), not referenced again.
IZQBasicAudioReader* GetSampleReader(ProjektInfo* waveProject);
IZQBasicAudioReader* GetObjectReader(PlayListEntry* object);
DWORD GetAttachedReaderKind(SampleInfo* sample);
// A wave project whose first sample has an MP3 reader.
bool HasAttachedReader(ProjektInfo* waveProject);

// The "mp3t" chunk of sample projects: the reader's frame table with the
// size and time of the media file it belongs to. The writer answers
// MMSYSERR_NOERROR (also when there is no reader state to keep) or the
// failing mmio code; the restorer false when the file cannot be read.
[[nodiscard]] MMRESULT WriteReaderStateChunk(ProjektInfo* waveProject, HMMIO file, const char* path);
bool RestoreAttachedReader(ProjektInfo* vip, HMMIO file, DWORD chunkSize, const char* path);

// ---- the audio of a project's media reader -----------------------------------
// pi_VideoReader holds the media reader's IUnknown (a reader or its wrapper).

// The channel count of the media reader's audio; true when it carries
// selectable channels (stream kind 12).
constexpr DWORD AUDIO_STREAM_KIND_CHANNELS = 12;
bool GetReaderAudioChannels(ProjektInfo* project, int* channels, bool detailed);
bool IsSixChannelProject(ProjektInfo* project);
bool ReaderHasChannelStreams(IUnknown* reader, const char* path, int* channels, bool detailed);

// The kind word of the media reader's stream information, 0 without one.
DWORD GetProjectReaderKind(ProjektInfo* project);
bool IsProjectReaderKind(ProjektInfo* project, DWORD kind);
// The reader-option word (setting "NoSubsampleStreamsIndex" of section
// "DrawModeOptions"): one bit per kind of the table 4, 8192, 8, 1024,
// 0xA000000; 0x1F at start.
void SetReaderKindOptions(DWORD options);
// The reader-option word's default: every kind of the table enabled.
constexpr DWORD READER_KIND_OPTIONS_DEFAULT = 0x1F;
bool IsReaderKindEnabled(DWORD kind);
bool HasEnabledReaderKind(ProjektInfo* project);
// Whether the media reader delivers RGB32.
bool SupportsRgb32Output(ProjektInfo* project);

// The reader's format can be read and has the sample's channels and bits.
bool ReaderFormatMatchesSample(SampleInfo* sample, IZQBasicAudioReader* reader);
