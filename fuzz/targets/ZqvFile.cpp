// ZQV files through the program's own reader: opened, their stream and audio
// information asked, the frame table read (rebuilt and written back when it
// is missing), frames decoded at a few times into RGB, YV12 and YUY2 with
// the field choices the first byte picks, and the sound read across its end.
#include "FuzzInput.h"

#include "import/ZQVReader.h"
#include "pictures/VideoFrameInfo.h"

#include <initializer_list>

namespace {

// The largest picture any frame header (SOF0 to SOF15 but DHT, JPG and DAC)
// in the bytes declares.
int64_t LargestDeclaredPicture(const uint8_t* data, size_t size)
{
    int64_t largest = 0;
    for (size_t i = 0; i + 8 < size; ++i) {
        const uint8_t m = data[i + 1];
        if (data[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
            largest = std::max(largest,
                               int64_t(data[i + 5] << 8 | data[i + 6]) * int64_t(data[i + 7] << 8 | data[i + 8]));
    }
    return largest;
}

template <class T>
T* Query(IUnknown* object, REFIID iid)
{
    T* part = nullptr;
    return object->QueryInterface(iid, reinterpret_cast<void**>(&part)) == S_OK ? part : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Large pictures decode within the codec's bound, but too slowly under
    // the sanitizers for the fuzzer's time-out.
    if (size < 2 || LargestDeclaredPicture(data, size) > (int64_t(1) << 20))
        return 0;
    const DWORD initFlags = DWORD(data[0] & 0xF0) | (DWORD(data[0] & 0x0E) << 8);
    const std::string path = tev::fuzz::WriteScratchFile("file.zqv", data + 1, size - 1);
    IZQVideoImportPlugIn* plugIn = CreateZqvReader();
    IZQVideoStream* video = Query<IZQVideoStream>(plugIn, IID_IZQVideoStream);
    IZQBasicAudioReader* audio = Query<IZQBasicAudioReader>(plugIn, IID_IZQBasicAudioReader);
    IZQColorFormatSupport* colours = Query<IZQColorFormatSupport>(plugIn, IID_IZQColorFormatSupport);
    DWORD reserved = 0, code = 0;
    if (video->CheckFile(path.c_str(), &reserved, &code) == S_OK &&
        video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, initFlags) == S_OK) {
        VideoStreamInfo info{};
        info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
        video->GetStreamInfo(&info);
        LONGLONG end = 0;
        video->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &end);
        if (video->BeginFrameRead(0, 0, 0) == S_OK) {
            for (const GUID& subtype : {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YV12, MEDIASUBTYPE_YUY2}) {
                colours->SetColorFormat(subtype, (data[0] & 1) ? 8 : -1, COLOR_FORMAT_SELECT_PITCH);
                for (LONGLONG at : {LONGLONG(0), end / 2 + 20, end}) {
                    BITMAPINFOHEADER* frame = nullptr;
                    video->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &at, nullptr, &frame, 0, 0);
                }
            }
            video->EndFrameRead();
        }
        if (audio->InitAudioStream(path.c_str(), nullptr, 0, nullptr) == S_OK) {
            AudioStreamInfo sound{};
            sound.asi_Size = AUDIO_STREAM_INFO_SIZE;
            if (audio->GetAudioInfo(&sound, 0) == S_OK && audio->BeginAudioRead(0, 0) == S_OK) {
                BYTE buffer[4096];
                DWORD got = 0;
                for (LONGLONG at : {LONGLONG(0), LONGLONG(sound.asi_Length) - 100})
                    audio->GetAudioBuffer(at, buffer, sizeof buffer, &got);
                audio->EndAudioRead();
            }
            audio->ExitAudioStream();
        }
        video->ExitVideoStream();
    }
    colours->Release();
    audio->Release();
    video->Release();
    plugIn->Release();
    return 0;
}
