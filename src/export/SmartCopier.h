// The DV smart copier: for stretches whose video comes unchanged from a DV
// source file, either the source's compressed frames are handed to the DV
// module (mode 1), or the stretches are only recorded as references to the
// source files and the file of rendered parts (mode 2), so the DV transfer
// can play them out in order without a complete file being written.
#pragma once

#include "export/DvExport.h"
#include "model/records/ModelRecords.h"

#include <memory>
#include <string>
#include <vector>

constexpr uint32_t COPY_MODE_DELIVER = 0x1;
constexpr uint32_t COPY_MODE_REFERENCES = 0x2;
// GetCopyFrame flags.
constexpr uint32_t COPY_EXPLICIT = 0x2;
constexpr uint32_t COPY_FRAME = 0x4;
constexpr uint32_t COPY_RENDER = 0x8;

// How the copier hands out frames (one buffer holding a whole DV frame):
// the engine gives it to the DV module as the copy reference.
struct CopyAllocatorProperties {
    int32_t buffers;
    int32_t bufferSize;
    int32_t alignment;
    int32_t prefix;
};
static_assert(sizeof(CopyAllocatorProperties) == 16);

class CSmartCopier : public VideoExportList {
public:
    explicit CSmartCopier(IZQVideoExport* exporter);
    ~CSmartCopier() override;
    CSmartCopier(const CSmartCopier&) = delete;
    CSmartCopier& operator=(const CSmartCopier&) = delete;

    bool SetFiles(uint32_t mode, double frameDuration, const char* renderFile, const char* audioFile);
    void SetRenderFile(const char* path);
    // Mode 1: 0 with *out holding the source's frame, 1 when the frame is to
    // be rendered; mode 2: 0 after recording the frame's piece.
    HRESULT GetCopyFrame(ProjektInfo* project, PlayListEntry* object, int32_t position, int32_t rangeEnd,
                         CompressedFrameSample* out, uint32_t flags);
    void CloseReferences(ProjektInfo* project);
    bool HasFrameBuffer() const;
    // False without a frame buffer.
    bool GetAllocatorProperties(CopyAllocatorProperties** out);

    HRESULT GetCount(uint32_t listKind, uint32_t* count) override;
    HRESULT GetEntry(uint32_t listKind, uint32_t index, SourceVideoStream* entry) override;

private:
    struct FrameSource;
    bool ReadCompressedFrame(ProjektInfo* project, int32_t position, CompressedFrameSample* out);
    void ClosePiece(ProjektInfo* project);

    std::unique_ptr<FrameSource> m_source;
    std::vector<uint8_t> m_frame;
    CopyAllocatorProperties m_properties{};
    PlayListEntry* m_previous = nullptr;
    PlayListEntry* m_current = nullptr;
    int32_t m_copyState = -1;
    int32_t m_runStart = -1;
    int32_t m_lastPosition = 0;
    double m_renderStart = 0, m_renderEnd = 0;
    std::vector<SourceVideoStream> m_pieces;
    uint32_t m_mode = 0;
    std::string m_renderFile, m_audioFile;
    double m_frameDuration = 0;
};

// The visual object covering a position (the last one found) and how many do.
PlayListEntry* FindSingleVisualObjectAt(ProjektInfo* project, int32_t position, int32_t* count);
// Whether a DV export of `seconds` fits one file on the target's volume:
// 0 continue, 1 write a complete file, VID_E_EXP_USER_CANCEL.
HRESULT AskSplitDvAndReferences(uint64_t exportFlags, double seconds, const char* path);
