// Video files through the FFmpeg reader of the module table: the file test,
// opening, frames forwards, backwards and at key frames, the stream
// information and the sound.
#include "FuzzInput.h"

#include "import/ImportInterfaces.h"
#include "import/MediaFileReader.h"

#include <vector>

namespace {

void ReadVideo(IZQVideoImportPlugIn* reader, const char* path)
{
    IZQVideoStream* stream = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))))
        return;
    DWORD code = 0;
    stream->CheckFile(path, nullptr, &code);
    if (stream->InitVideoStream(path, MEDIASUBTYPE_RGB24, 0) == S_OK && stream->BeginFrameRead(0, 0, 0) == S_OK) {
        VideoStreamInfo info{};
        info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
        stream->GetStreamInfo(&info);
        for (LONGLONG t : {LONGLONG(0), LONGLONG(400), LONGLONG(120), LONGLONG(5000)}) {
            BITMAPINFOHEADER* frame = nullptr;
            stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &t, nullptr, &frame, 0, t == 120 ? 0x4 : 0);
        }
    }
    stream->Release();
    IZQBasicAudioReader* audio = nullptr;
    if (SUCCEEDED(reader->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio)))) {
        if (audio->InitAudioStream(path, nullptr, 0, nullptr) == S_OK && audio->BeginAudioRead(0, 0) == S_OK) {
            std::vector<char> buffer(4096);
            DWORD got = 0;
            audio->GetAudioBuffer(100, buffer.data(), DWORD(buffer.size()), &got);
            // On from the start, far enough for damaged frames to change the format.
            AudioStreamInfo info{};
            const int64_t frameBytes = audio->GetAudioInfo(&info, 0) == S_OK && info.asi_Format.nBlockAlign
                                           ? info.asi_Format.nBlockAlign
                                           : 4;
            for (int64_t at = 0, n = 0; n < 256; ++n, at += got / frameBytes)
                if (audio->GetAudioBuffer(at, buffer.data(), DWORD(buffer.size()), &got) != S_OK || got == 0)
                    break;
        }
        audio->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One reader module per input (by its length), so that an input costs
    // one set of opens.
    static IZQVideoImportPlugIn* (*const creators[])() = {CreateAviDSStream, CreateMpeg2ReaderModule,
                                                          CreateAviStreamReader};
    const std::string path = tev::fuzz::WriteScratchFile("clip.bin", data, size);
    IZQVideoImportPlugIn* reader = creators[size % 3]();
    ReadVideo(reader, path.c_str());
    if (reader)
        reader->Release();
    return 0;
}
