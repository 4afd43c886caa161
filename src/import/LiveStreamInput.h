// A picture stream read from a writer's ring buffer while the writer still
// fills it (the digital tuner's live view): the container is demultiplexed
// forward only, and a time asks for the newest frame at or before it that
// the buffer holds so far.
#pragma once

#include "import/MediaDecoders.h"

class IZQAbstractStreamRead;

// The bytes of the whole stream written that the ring buffer keeps now:
// from *base to *end; false when it cannot tell.
bool ReadRingRange(IZQAbstractStreamRead* ring, uint64_t* base, uint64_t* end);

class LiveVideoDecoder {
public:
    explicit LiveVideoDecoder(IZQAbstractStreamRead* ring);
    ~LiveVideoDecoder();
    LiveVideoDecoder(const LiveVideoDecoder&) = delete;
    LiveVideoDecoder& operator=(const LiveVideoDecoder&) = delete;

    // Opens the container at the oldest byte the buffer holds; false when
    // it holds too little to know its streams, or no picture stream.
    bool Open();
    // The frame shown at the time (milliseconds from the first frame read);
    // while the buffer has not reached that time yet, the newest frame it
    // holds. Null before the first frame.
    BITMAPINFOHEADER* FrameAt(int64_t timeMs, FramePixels pixels);
    // The time of the newest frame decoded, in milliseconds from the first.
    int64_t DecodedMs() const;
    // The picture shape the stream states, that of the picture shown once
    // one is; -1.0 before the stream is known.
    double AspectRatio() const;

    // The callback of the container's reads.
    int Read(uint8_t* buffer, int size);

private:
    // Bytes the buffer holds beyond the next read; 0 when it cannot tell.
    uint64_t Ahead();
    bool DecodeNext();
    // The new current picture to the recorder's online analysis, numbered
    // from the stream's first frame, while a recording is analysed.
    void ForwardToRecorder();

    IZQAbstractStreamRead* m_ring;
    uint64_t m_position = 0;
    bool m_fromStreamStart = false; // the first picture read is the stream's first
    PictureConverter m_analysisConverter;
    std::vector<uint8_t> m_analysisDib;
    uint64_t m_readLimit = UINT64_MAX; // while the streams are learnt
    AVIOContext* m_io = nullptr;
    OwnedContainer m_container;
    int m_index = -1;
    Codec m_codec;
    Packet m_packet;
    Frame m_current, m_next;
    bool m_hasCurrent = false;
    int64_t m_firstPts = AV_NOPTS_VALUE, m_currentPts = 0;
    PictureConverter m_converter;
    std::vector<uint8_t> m_dib;
    FramePixels m_dibPixels = FramePixels::Bgr24;
};
