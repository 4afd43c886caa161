// One audio decoder of FFmpeg, fed whole packets (a wave block, a run of
// PCM blocks, one MPEG frame) and answering interleaved 16-bit PCM.
#pragma once

#include "platform/win32/Types.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Which decoder reads a wave format tag (with its bits per sample for PCM
// and float, its layer for MPEG); 0 when none does.
int FindDecoderForWaveTag(WORD tag, int bitsPerSample, int mpegLayer);

class AudioDecoder {
public:
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // codecId from FindDecoderForWaveTag. False when the decoder refuses.
    bool Open(int codecId, int rate, int channels, int blockAlign, int bitsPerSample, const BYTE* extra, int extraSize);
    void Close();
    bool IsOpen() const { return m_context != nullptr; }

    // Decodes one packet and appends its samples (interleaved, 16 bits, the
    // stream's channel count) to out. False when the decoder rejected it.
    bool Decode(const BYTE* data, int size, std::vector<int16_t>& out);
    // Forgets what the decoder carried over between packets.
    void Flush();
    int Channels() const { return m_channels; }

private:
    bool Receive(std::vector<int16_t>& out);

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_channels = 0;
};
