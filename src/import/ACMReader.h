// Reader of RIFF WAVE files in any format the compression manager turns
// into PCM (ADPCM, A-law, mu-law, other PCM widths, float, MPEG audio);
// delivers 16-bit PCM at the file's rate and channel count.
#pragma once

#include "import/AudioReaderBase.h"
#include "import/ImportInterfaces.h"
#include "import/WaveFormatExDyn.h"
#include "platform/media/Acm.h"
#include "platform/mmio/Mmio.h"

class CACMReader final : public CAudioReaderBase {
public:
    CACMReader();

    HRESULT CheckFile(const char* fileName) override;
    HRESULT InitAudioStream(const char* fileName, const AudioOpenData* data, DWORD value, IUnknown* context) override;
    HRESULT ExitAudioStream() override;
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD reserved) override;
    HRESULT BeginAudioRead(DWORD, DWORD) override { return S_OK; }
    HRESULT EndAudioRead() override { return S_OK; }
    HRESULT GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result) override;
    HRESULT GetAudioFileInfo(void* block) override;

    static constexpr int kSlotCount = 8;
    // For tests: slots in use.
    int SlotsInUse() const { return m_slotCount; }

private:
    ~CACMReader() override;

    struct Slot {
        LONGLONG key = -1;
        DWORD sourceOffset = 0;
        DWORD leftOver = 0;
        BYTE* buffer = nullptr;
        DWORD capacity = 0;
        int age = 0;
        bool used = false;
    };

    // Reads the format, length and data position of a WAVE file; false,
    // with the file closed, when it is not one this reader can play.
    [[nodiscard]] bool ParseFile(const char* fileName);
    void CloseFileOnly();
    void FreeSlots();
    bool IsMpegSource() const;
    // The text "%s  %dkbs" of the source format.
    void FormatDescription(char* text, int size) const;
    WORD SourceTag() const;
    void FormatTagName(WORD tag, char* name, int size) const;

    HMMIO m_file = nullptr;
    HACMSTREAM m_stream = nullptr;
    ACMSTREAMHEADER m_header{};
    CWaveFormatExDyn m_source{0};
    WAVEFORMATEX m_destination{};
    DWORD m_length = 0;
    DWORD m_dataOffset = 0;
    DWORD m_dataSize = 0;
    DWORD m_granule = 256;
    DWORD m_granuleConverted = 0;
    DWORD m_samplesPerBlock = 0; // exact output of one source block, 0 when it varies
    bool m_parsed = false;
    Slot m_slots[kSlotCount];
    int m_slotCount = 0;
};

// A new reader with one reference, or null.
CACMReader* CreateACMReader();
