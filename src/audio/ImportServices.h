// Services of the media import for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct FormatInfo;

struct ImportServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ImportServices", 8, "media import"};

    // Empty: No open project is redrawn for the sample.
    SERVICE(RefreshProjectsUsingSample, void(ProjektInfo* waveProject));

    // Closes the compressed-audio reader a preview played from.
    // Empty: No import layer opened a reader, none to close.
    SERVICE(CloseOggFile, void(void* reader));

    // Decodes the next bytes of a preview that plays from a reader (the
    // source kind of its play unit says which) into the buffer; the bytes
    // given, fewer at the file's end.
    // Empty: No import layer opened a reader, so nothing is decoded.
    SERVICE(FillPreviewFromReader, int32_t(int32_t kind, void* reader, void* buffer, int32_t bytes), 0);

    // Empty: No compressed-audio reader was attached, none to release.
    SERVICE(ReleaseCompressedAudioReader, void(SampleInfo* sample));

    // Frees the media reader's data record (pi_ReaderFrameBuffer).
    // Empty: No media reader made the data record, none to free.
    SERVICE(DeleteReaderFrameBuffer, void(ProjektInfo* project));

    // The audio of a video file extracted into a new wave project (import
    // layer): 0 or 1 with the project, any other answer a failure.
    // Empty: No import layer, so the video comes without its sound.
    SERVICE(ExtractVideoAudio, int(const char* path, ProjektInfo* arrangement, ProjektInfo** out), 2);

    // Empty: No reader is attached.
    SERVICE(AttachCompressedAudioReader, bool(ProjektInfo* project, SampleInfo* sample, const char* path), false);

    // Bytes read; 0 when empty.
    // Empty: Nothing is read, so the page reports no data.
    SERVICE(ReadCompressedAudio, int32_t(SampleInfo* sample, void* buffer, int64_t frame, int32_t bytes), 0);

    // The video reader of a source project (no new reference); null: none.
    // Empty: No reader: every source counts as one without video, so it is rendered, never copied.
    SERVICE(GetVideoReader, IUnknown*(ProjektInfo* source), nullptr);

    // The reader's stream information (FormatInfo request mask in info).
    // Empty: No reader: the stream information is unknown, so the segment is rendered.
    SERVICE(GetStreamInfo, HRESULT(ProjektInfo* source, FormatInfo* info), E_NOTIMPL);

    // Decoding through the system's media decoders (empty: the file plays
    // through a compressed-audio reader instead).
    // Empty: No decoder road, the file plays through a compressed-audio reader instead.
    SERVICE(ExtractAudioToWaveProjekt,
            int(const char* path, const char* projectName, ProjektInfo* parent, float tempo, ProjektInfo** out), 0);

    // The video reader of a loaded project: the flags word of its stream
    // information (false without a video reader), and the frame-table value
    // of the project's video information block.
    // Empty: No video reader, so no flags and nothing counted.
    SERVICE(GetVideoReaderFlags, bool(ProjektInfo* project, uint32_t* flags), false);

    // Empty: No video reader: the video counts as read without a frame table.
    SERVICE(GetVideoFrameTableSize, uint64_t(ProjektInfo* project), 0);

    // Empty: No frame table is made.
    SERVICE(CreateFrameTable, void(PlayListEntry* object));

    // Empty: No video reader: no value for the movie-project record.
    SERVICE(GetVideoInfoValue, double(ProjektInfo* media), 0.0);

    // Empty: No source record, so no playback tempo is written.
    SERVICE(GetPlaybackTempoValue, double(ProjektInfo* media), 0.0);

    // Compressed-audio readers: whether the first sample plays through one
    // (false) and its mp3t chunk (0 or an mmio code).
    // Empty: No compressed-audio reader, so the sample plays from its own file.
    SERVICE(UsesCompressedAudioReader, bool(ProjektInfo* project), false);

    // Empty: Nothing written and no error.
    SERVICE(WriteCompressedAudioChunk, int(HMMIO file, ProjektInfo* project), 0);

    // The bit mask of the sub-sampled streams of the stream table.
    // Empty: No stream table: no stream is marked sub-sampled.
    SERVICE(GetDefaultSubsampleStreamsMask, int32_t(), 0);
};

inline ImportServices& GetImportServices() { return ServiceTable<ImportServices>(); }
