// Ogg Vorbis files read as 16-bit PCM through libvorbisfile, the Ogg
// preview that plays a file straight from the decoder, the file-type test of
// the internal Ogg module and the decoder's error names.
#pragma once

#include "import/AudioReaderBase.h"
#include "import/ImportInterfaces.h"

#include <vorbis/vorbisfile.h>

class COGGReader final : public CAudioReaderBase {
public:
    COGGReader();

    HRESULT CheckFile(const char* fileName) override;
    HRESULT InitAudioStream(const char* fileName, const AudioOpenData* data, DWORD value, IUnknown* context) override;
    HRESULT ExitAudioStream() override;
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD reserved) override;
    HRESULT BeginAudioRead(DWORD, DWORD) override { return S_OK; }
    HRESULT EndAudioRead() override { return S_OK; }
    HRESULT GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result) override;
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }

    // For tests: seeks done by GetAudioBuffer so far.
    int SeekCount() const { return m_seeks; }

private:
    ~COGGReader() override;
    bool Open(const char* fileName);
    bool IsOpen() const { return m_file.datasource != nullptr; }

    bool m_live = false;
    OggVorbis_File m_file{};
    LONGLONG m_position = 0;
    vorbis_info* m_info = nullptr;
    WAVEFORMATEX m_format{};
    LONGLONG m_length = 0;
    long m_bitRate = 0;
    vorbis_comment m_comment{};
    int m_seeks = 0;
};

COGGReader* CreateOGGReader();

constexpr int OGG_FILE_KIND = 124;
// 124 when the name ends in ".OGG" (any case), else 0.
int IsOggFileName(const char* fileName);
// Length in samples (low 32 bits) and the rate; 0 when the file does not open.
DWORD GetOggLength(const char* fileName, DWORD* rate);
const char* VorbisErrorName(int code);
// Opens fileName with the C runtime and hands it to the decoder; the file
// then belongs to the decoder. The result of ov_open, or OV_EREAD when the
// file does not open (then traced "ov_open() failed").
int OpenOggFile(const char* fileName, OggVorbis_File* file);

// ---- preview ----------------------------------------------------------------
// The audio engine's play unit as the preview fills it.
struct OggPreviewUnit {
    int pu_BufferIndex = 0;
    int pu_BufferCount = 0; // the engine's number of play buffers
    BYTE** pu_Buffers = nullptr;
    DWORD pu_BufferSize = 0;   // bytes of each buffer
    void* pu_Caller = nullptr; // the preview decoder state
    LONGLONG pu_PlayedBytes = 0;
};

// What the preview needs of the audio engine; the engine fills it when it
// starts. Without it the preview opens the file but plays nothing.
struct OggPreviewEngine {
    void (*StartPreviewPlayback)(int unit, int kind, int channels, int bits, int rate, DWORD length,
                                 void* caller) = nullptr;
    void (*SetPlayStopState)(int state) = nullptr;
};
void SetOggPreviewEngine(const OggPreviewEngine& engine);

constexpr int OGG_PREVIEW_KIND = 41;
void PlayOggPreview(const char* fileName, LONGLONG* length, DWORD* rate);
int FillOggPreviewBuffer(OggPreviewUnit* unit);
// True while a preview decoder is open (tests).
bool IsOggPreviewOpen();

// Called by the play unit when an Ogg preview stops.
void CloseOggFile(OggVorbis_File* file);
