// MPEG audio files (".MP3") read as 16-bit PCM through the mp3 utility
// library: a table of frame offsets makes every read position a direct seek.
// Also the quick header scan that estimates format and length without
// decoding, and the registration of the MPEG Layer-3 codec at start-up.
#pragma once

#include "import/AudioReaderBase.h"
#include "import/ImportInterfaces.h"
#include "platform/media/Acm.h"
#include "platform/media/Mp3Util.h"

#include <cstdio>
#include <string>

class CMP3Reader final : public CAudioReaderBase {
public:
    CMP3Reader();

    HRESULT CheckFile(const char* fileName) override;
    // context: when given, the frame-table scan shows progress.
    HRESULT InitAudioStream(const char* fileName, const AudioOpenData* data, DWORD value, IUnknown* context) override;
    HRESULT ExitAudioStream() override;
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD reserved) override;
    HRESULT BeginAudioRead(DWORD, DWORD) override { return S_OK; }
    HRESULT EndAudioRead() override { return S_OK; }
    HRESULT GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result) override;
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }

    // For tests: frame-table scans done by InitAudioStream.
    static int TableScans();
    LONG FrameCount() const { return m_frameCount; }

private:
    ~CMP3Reader() override;
    void Reset();
    // True when table (entries offsets) is increasing and inside the file.
    bool AdoptTable(const DWORD* table, DWORD entries);

    const Mp3UtilLibrary* m_library = nullptr;
    std::FILE* m_file = nullptr;
    std::string m_fileName;
    LONGLONG m_fileSize = 0;
    WAVEFORMATEX m_format{};
    DWORD m_frameSize = 0;
    DWORD* m_table = nullptr; // m_frameCount + 1 entries (the end of the last frame)
    LONG m_frameCount = 0;
    bool m_tableFromLibrary = false;
    BYTE* m_compressed = nullptr;
    DWORD m_compressedCapacity = 0;
    BYTE* m_pcm = nullptr;
    DWORD m_pcmCapacity = 0;
    bool m_open = false;
    DWORD m_bitRate = 0;
    LONGLONG m_estimatedLength = 0;
};

CMP3Reader* CreateMP3Reader();

// 1 when an MPEG audio header is found behind the file's ID3v2 tag (within
// the first 102 400 bytes); every out argument may be null.
int ScanMpegAudioHeader(const char* fileName, LONGLONG* length, WAVEFORMATEX* format, DWORD* bitRate);
// The estimated length in samples (low 32 bits), 0 without a header.
DWORD GetMP3Info(const char* fileName, DWORD* rate);

// Installs the MPEG Layer-3 codec for every compressed-audio user of the
// process; built at start-up, destroyed at exit.
class CL3CodecPLoader {
public:
    CL3CodecPLoader();
    ~CL3CodecPLoader();
    CL3CodecPLoader(const CL3CodecPLoader&) = delete;
    CL3CodecPLoader& operator=(const CL3CodecPLoader&) = delete;

    bool Load();
    void Unload();
    bool IsInstalled() const { return m_driver != nullptr; }

private:
    HMODULE m_module = nullptr;
    HACMDRIVERID m_driver = nullptr;
};
