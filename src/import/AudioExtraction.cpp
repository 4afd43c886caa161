#include "import/AudioExtraction.h"

#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "import/WaveProjects.h"
#include "platform/media/WaveFormat.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kBlockBytes = 131072;
constexpr DWORD kSixChannelKind = 12;

// One wave file being written: header first, data chunk sized at the end.
class WaveWriter {
public:
    bool Open(const std::string& path, const WAVEFORMATEX& format)
    {
        m_file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
        BYTE bytes[WAVEFORMATEX_BYTES];
        WriteWaveFormatBytes(format, bytes);
        return m_file && BeginRiffForm(m_file, &m_form, mmioFOURCC('W', 'A', 'V', 'E')) == MMSYSERR_NOERROR &&
               WriteChunk(m_file, mmioFOURCC('f', 'm', 't', ' '), bytes, 16) == MMSYSERR_NOERROR &&
               BeginChunk(m_file, &m_data, mmioFOURCC('d', 'a', 't', 'a')) == MMSYSERR_NOERROR;
    }
    bool Write(const BYTE* bytes, LONG size) { return mmioWrite(m_file, bytes, size) == size; }
    bool Close()
    {
        const bool ok = m_file && mmioAscend(m_file, &m_data, 0) == MMSYSERR_NOERROR &&
                        mmioAscend(m_file, &m_form, 0) == MMSYSERR_NOERROR;
        if (m_file)
            mmioClose(m_file, 0);
        m_file = nullptr;
        return ok;
    }
    ~WaveWriter()
    {
        if (m_file)
            mmioClose(m_file, 0);
    }

private:
    HMMIO m_file = nullptr;
    MMCKINFO m_form{}, m_data{};
};

IZQBasicAudioReader* AudioSideOf(IUnknown* reader)
{
    IZQBasicAudioReader* audio = nullptr;
    if (reader)
        reader->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio));
    return audio;
}

std::string WithWavExtension(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? path.substr(0, dot)
                                 : path;
    return stem + ".WAV";
}

} // namespace

void CWorkSimple::Start(int total)
{
    UiProgress progress;
    progress.title = LoadStringChecked(1548);
    progress.total = total;
    GetUiSink().ProgressBegin(progress);
    m_open = true;
    m_total = total;
}

HRESULT CWorkSimple::Step(int position)
{
    if (GetUiSink().ProgressCancelled())
        return E_FAIL;
    if (m_total > 0)
        GetUiSink().ProgressSetPercent(int(int64_t(position) * 100 / m_total));
    return S_OK;
}

HRESULT CWorkSimple::End()
{
    if (m_open)
        GetUiSink().ProgressEnd();
    m_open = false;
    return S_OK;
}

bool DecodeAudioToWaveProjects(IUnknown* videoReader, IZQBasicAudioReader* audioReader, const char* source,
                               ProjektInfo** out, int count, DWORD, const char* target, void*)
{
    if ((!videoReader && !audioReader) || !target || !source || !out || (count != 1 && count != 3))
        return false;
    IZQBasicAudioReader* audio = audioReader ? audioReader : AudioSideOf(videoReader);
    if (!audio)
        return false;
    if (audioReader)
        audio->AddRef();
    std::unique_ptr<IZQBasicAudioReader, void (*)(IZQBasicAudioReader*)> keep(audio, [](IZQBasicAudioReader* a) {
        a->EndAudioRead();
        a->Release();
    });
    AudioStreamInfo info{};
    info.asi_Size = AUDIO_STREAM_INFO_SIZE;
    if (FAILED(audio->GetAudioInfo(&info, 0))) {
        if (FAILED(audio->InitAudioStream(source, nullptr, 0, nullptr)) || FAILED(audio->GetAudioInfo(&info, 0)))
            return false;
    }
    if (FAILED(audio->BeginAudioRead(0, 0)))
        return false;
    const WAVEFORMATEX& in = info.asi_Format;
    const int bytesPerSample = in.wBitsPerSample / 8;
    if (in.nChannels == 0 || bytesPerSample == 0 || in.nChannels % count != 0 || in.nBlockAlign == 0)
        return false;
    // Each output takes its share of every source frame, in order.
    const int outChannels = in.nChannels > 1 ? in.nChannels / count : 1;
    const int piece = outChannels * bytesPerSample;
    WAVEFORMATEX format = in;
    format.nChannels = WORD(outChannels);
    format.nBlockAlign = WORD(piece);
    format.nAvgBytesPerSec = format.nSamplesPerSec * DWORD(piece);
    format.cbSize = 0;
    std::vector<std::string> paths;
    std::vector<WaveWriter> writers(count);
    const std::string stem = WithWavExtension(target);
    for (int i = 0; i < count; ++i) {
        char suffix[8] = "";
        if (count > 1)
            std::snprintf(suffix, sizeof suffix, "_%02d", i + 1);
        paths.push_back(stem.substr(0, stem.size() - 4) + suffix + ".WAV");
        if (!writers[i].Open(paths.back(), format))
            return false;
    }
    const DWORD frames = kBlockBytes / DWORD(in.nBlockAlign);
    std::vector<BYTE> block(size_t(frames) * in.nBlockAlign);
    std::vector<std::vector<BYTE>> outputs(count, std::vector<BYTE>(size_t(frames) * piece));
    CWorkSimple work;
    work.Start(int(std::min<LONGLONG>(info.asi_Length, INT32_MAX)));
    bool ok = true;
    for (LONGLONG position = 0; ok;) {
        DWORD got = 0;
        if (FAILED(audio->GetAudioBuffer(position, block.data(), DWORD(block.size()), &got)) || got == 0)
            break;
        const DWORD n = got / in.nBlockAlign;
        for (DWORD f = 0; f < n; ++f)
            for (int i = 0; i < count; ++i)
                std::memcpy(outputs[i].data() + size_t(f) * piece,
                            block.data() + size_t(f) * in.nBlockAlign + i * piece, size_t(piece));
        for (int i = 0; i < count && ok; ++i)
            ok = writers[i].Write(outputs[i].data(), LONG(n) * piece);
        position += n;
        ok = ok && work.Step(int(std::min<LONGLONG>(position, INT32_MAX))) == S_OK;
        if (n < frames)
            break;
    }
    work.End();
    for (WaveWriter& w : writers)
        ok = w.Close() && ok;
    for (int i = 0; i < count && ok; ++i) {
        out[i] = LoadWaveProjectQuick(paths[i].c_str(), false, false, nullptr);
        ok = out[i] != nullptr;
    }
    if (!ok)
        for (const std::string& p : paths)
            std::remove(p.c_str());
    return ok;
}

int ExtractProjectAudio(const char* source, ProjektInfo* videoProject, ProjektInfo** waveProject, DWORD flags,
                        const char* target)
{
    auto* reader = videoProject ? static_cast<IUnknown*>(videoProject->pi_VideoReader) : nullptr;
    if (!reader || !source)
        return 0;
    const std::string wave = WithWavExtension(target && *target ? target : source);
    IZQBasicAudioReader* audio = AudioSideOf(reader);
    AudioStreamInfo info{};
    info.asi_Size = AUDIO_STREAM_INFO_SIZE;
    const bool sixChannels = audio &&
                             (SUCCEEDED(audio->GetAudioInfo(&info, 0)) ||
                              (SUCCEEDED(audio->InitAudioStream(source, nullptr, 0, nullptr)) &&
                               SUCCEEDED(audio->GetAudioInfo(&info, 0)))) &&
                             info.asi_Kind == kSixChannelKind && info.asi_Format.nChannels == 6;
    SafeRelease(audio);
    if (sixChannels) {
        ProjektInfo* three[3] = {};
        if (!DecodeAudioToWaveProjects(reader, nullptr, source, three, 3, flags, wave.c_str(), nullptr))
            return -1;
        if (waveProject)
            *waveProject = three[0];
        return 3;
    }
    ProjektInfo* made = nullptr;
    if (!DecodeAudioToWaveProjects(reader, nullptr, source, &made, 1, flags, wave.c_str(), nullptr))
        return 0;
    if (waveProject)
        *waveProject = made;
    // The video project names the wave file that holds its sound.
    std::snprintf(videoProject->pi_RecordedAudioFilePath, sizeof videoProject->pi_RecordedAudioFilePath, "%s",
                  wave.c_str());
    videoProject->pi_Flags |= PI_FLAG_RECORDED_AUDIO;
    return 1;
}
