/*
 * Drives a capture card that delivers a finished MPEG-2 stream, so the preview has to split and
 * decode that stream while a recording takes it undecoded. The card's output feeds a demultiplexer
 * whose audio and video pins go through decoders to the renderers; for a recording, a tee ahead of
 * the demultiplexer also feeds the stream writer filter. The selected preset ties the parts
 * together: it sets the encoder's properties, the writer's format and the size announced on the
 * video pin. For the user preset the direction turns round, and the encoder's own settings are
 * read back into the preset and the writer. A preset has to be selected before a preview is built,
 * and a recording builds its own preview with the tee.
 */
#include "tvcapture/MPEG2HWEncoderController.h"

#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "export/ExportUtilities.h"
#include "monitor/VideoModeCreation.h"
#include "platform/dshow/Bda.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/Mpeg2Decoders.h"
#include "platform/dshow/PropertyFrame.h"
#include "platform/dshow/EncoderPropertySet.h"
#include "platform/dshow/SoundRenderer.h"
#include "platform/dshow/Tees.h"
#include "platform/win32/Time.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/ExportCaptureProxy.h"
#include "tvcapture/RecordItemInterface.h"
#include "tvcapture/StreamWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Bit values of the analog TV standards as IAMAnalogVideoDecoder reports them, directly comparable
// with m_videoStandard.
constexpr uint32_t kPalB = 0x10, kNtscM = 0x1;
constexpr uint32_t kEncoderRecordFlags = 0x100442;
// The preview a recording runs on: 0x100000 for the tee, 0x40 for no snapshot filters and 0x2 for
// sound, which add up to 0x100042.
constexpr uint32_t kEncoderPreviewForRecord = 0x100042;
constexpr uint32_t kPreviewTeeFlag = 0x100000, kPreviewAudioFlag = 0x2, kPreviewNoSnapshotFlag = 0x40;
constexpr uint32_t kDeviceDialogEncoderFlag = 0x40;
// The byte count passed with EncoderWriterStatus in both directions; it has to fit that record's
// layout.
constexpr uint32_t kWriterStatusBytes = 52;
// SetupRecord's answer when the stream writer filter or its control interface cannot be had.
constexpr HRESULT kEncoderNoStreamWriter = static_cast<HRESULT>(0x80080002u); // CO_E_SCM_ERROR

// Does not return, so code after a call may rely on the condition that was checked.
[[noreturn]] void ThrowEncoderFailure(HRESULT code, int line) { ThrowInfoException(code, "DSCaptureCtrl", line); }

HRESULT SetEncoderWord(IBaseFilter* filter, DWORD id, int32_t value)
{
    return SetKsProperty(filter, &PROPSETID_MPEG2_HW_ENCODER, id, nullptr, 0, &value, sizeof value);
}

// Reads one 32-bit encoder property. A success that filled other than four bytes becomes E_FAIL,
// so a caller that checks the result does not use a partly written value.
HRESULT GetEncoderWord(IBaseFilter* filter, DWORD id, int32_t* value)
{
    DWORD returned = 0;
    const HRESULT hr = GetKsProperty(filter, &PROPSETID_MPEG2_HW_ENCODER, id, nullptr, 0, value, sizeof *value,
                                     &returned);
    return SUCCEEDED(hr) && returned != sizeof *value ? E_FAIL : hr;
}

// The size of a resolution code under a standard (0 x 0 for a standard other than NTSC-M and PAL-B).
SIZE EncoderFrameSize(int32_t code, uint32_t standard)
{
    if (standard != kNtscM && standard != kPalB)
        return {0, 0};
    // Code 1 gives 480 x 576 under PAL-B and 480 x 480 under NTSC-M; code 2 halves the lines to
    // 352 x 288 or 352 x 240. Other codes give the full 720 wide picture.
    const LONG lines = standard == kPalB ? 576 : 480;
    switch (code) {
    case 1: return {480, lines};
    case 2: return {352, lines / 2};
    default: return {720, lines};
    }
}

} // namespace

// Gives the encoder's bit rate code, its resolution code and the plain bit rate for a picture
// width. The resolution codes have to agree with EncoderFrameSize, which turns them back into a
// size: 480 becomes code 1 here and code 1 becomes 480 there. An unlisted width gets the full size
// code and 6,000,000 bits per second.
EncoderFormatCodes EncoderCodesForWidth(int32_t width)
{
    switch (width) {
    case 720: return {10, 0, 6'000'000};
    case 480: return {12, 1, 2'500'000};
    case 352: return {11, 2, 1'140'000};
    default: return {0, 0, 6'000'000};
    }
}

// The inverse of the table in GetEncoderFormat: 44100 is 0, 48000 is 1 and 32000 is 2. Any other
// rate is treated as 48000.
int32_t EncoderSampleRateCode(int32_t rate) { return rate == 32000 ? 2 : rate == 44100 ? 0 : 1; }

// In units of 100 nanoseconds: 400,000 is 40 ms, or 25 pictures a second, and 333,667 is about
// 33.37 ms, or 29.97 a second. A standard other than PAL-B counts as NTSC.
int64_t EncoderFrameDuration(uint32_t standard) { return standard == kPalB ? 400'000 : 333'667; }

uint32_t WaveFormatSampleRate(const AM_MEDIA_TYPE& type)
{
    // WAVEFORMATEX takes 18 bytes, so a block of 17 or fewer is refused before the cast; 0 tells
    // the caller that there is no usable rate.
    if (type.formattype != FORMAT_WaveFormatEx || type.cbFormat <= 17 || !type.pbFormat)
        return 0;
    return reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)->nSamplesPerSec;
}

CMPEG2HWEncoderController::CMPEG2HWEncoderController(const char* name, IUnknown* outer, HRESULT* result)
    : CDirectShowController(name, outer, result)
{
    // The static initialiser registers the filter classes once per process, with the first
    // controller; later ones skip it.
    static const bool filtersEntered = (RegisterBdaClasses(), RegisterSoundRendererClass(),
                                        RegisterStreamWriterModule(), true);
    (void)filtersEntered;
    TracePrintf("CMPEG2HWEncoderController\n");
}

// Drops the references this class adds to those of its base: the audio pin first, then the
// decoders and the demultiplexer.
CMPEG2HWEncoderController::~CMPEG2HWEncoderController()
{
    SafeRelease(m_audioPreviewPin);
    SafeRelease(m_audioDecoder);
    SafeRelease(m_videoDecoder);
    SafeRelease(m_demux);
}

// ---- the device ------------------------------------------------------------------------

HRESULT CMPEG2HWEncoderController::SetVideoDevice(const ZQVideoDevice* device)
{
    // -1 lets the next RebuildPresetList take its argument again. It is reset even when the call
    // then fails for a null device.
    m_withMpegPresets = -1;
    if (!device)
        return E_POINTER;
    // The decoding branch hangs on the old device's output, so it goes before the base class
    // changes the device filter.
    ReleaseDecoders();
    const HRESULT hr = CDirectShowController::SetVideoDevice(device);
    if (FAILED(hr))
        return hr;
    UseCardSound();
    SetGraphSyncSource(m_graph, m_deviceFilter);
    return S_OK;
}

// Makes the video device its own sound source. The separate sound filter and its pins are given
// up, and the device name and the placeholder code take their place.
void CMPEG2HWEncoderController::UseCardSound()
{
    SafeRelease(m_audioCapturePin);
    SafeRelease(m_audioInputPin);
    // When the sound filter is the video device itself, just the extra reference is dropped;
    // removing it from the graph would take the picture source away too.
    if (m_audioCaptureFilter == m_deviceFilter)
        SafeRelease(m_audioCaptureFilter);
    else
        RemoveAndReleaseFilter(m_graph, m_audioCaptureFilter);
    m_audioDeviceName = m_deviceName;
    m_audioDeviceCode = AUDIO_OF_VIDEO_DEVICE;
}

// The requested device is ignored, since the sound arrives inside the card's MPEG stream. The
// names are reset even when E_FAIL reports that no video device is set.
HRESULT CMPEG2HWEncoderController::SetAudioDevice(const ZQVideoDevice*)
{
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    UseCardSound();
    return m_deviceFilter ? AddAudioRenderer() : E_FAIL;
}

// ---- presets ---------------------------------------------------------------------------

HRESULT CMPEG2HWEncoderController::RebuildPresetList(int32_t withMpegPresets)
{
    // The first call after SetVideoDevice decides; later calls keep that value whatever they pass.
    if (m_withMpegPresets == -1)
        m_withMpegPresets = withMpegPresets;
    // With no current preset, the next SelectPreset drops an existing writer and builds a new one
    // instead of trusting it to fit the new list.
    m_currentPreset = -1;
    m_presets.clear();
    // Without an export module the list stays empty; the selections below are then refused, and
    // the method still returns 0.
    if (IZQVideoExport* module = CreateHWEncoderExportModule()) {
        AddMpegPreset(PRESET_MPEG_SVCD, 4399, module, 0);
        AddMpegPreset(PRESET_MPEG_DVD, 4400, module, 1);
        AddMpegPreset(PRESET_MPEG_USER, 4401, module, 1);
        module->Release();
    }
    int32_t stored = -1;
    int32_t index = -1;
    // The stored preset is selected before its settings are restored, so that they apply to the
    // preset they belong to.
    if (LoadPresetSetup(&stored) == 0) {
        SelectPreset(stored);
        RestorePresetSettings();
        index = stored;
    } else {
        int32_t dvd = -1;
        // Without stored setup the DVD preset is the default, and the first entry if DVD is not in
        // the list.
        index = FindPreset(PRESET_MPEG_DVD, &dvd) == S_OK ? dvd : 0;
        SelectPreset(index);
    }
    // The index can come from stored setup or meet an empty list, hence the range check. The user
    // preset takes its format from the encoder, so this format goes to the writer before the
    // preset is selected again.
    if (index >= 0 && index < int32_t(m_presets.size()) && m_presets[size_t(index)].Number() == PRESET_MPEG_USER) {
        try {
            PassEncoderFormatToWriter();
        } catch (const CInfoException& failure) {
            failure.Trace(1, "CMPEG2HWEncoderController::RebuildPresetList failed!");
            return failure.GetResult();
        }
        // Selecting the same index again reads the size and frame rate back from the writer. A
        // writer that is kept does not get its format set anew, so the values just passed to it
        // survive.
        SelectPreset(index);
    }
    return 0;
}

// Reads the encoder's size and sample rate into the current preset and copies them to the writer's
// status record. Without a current preset it does nothing; a writer that is missing or has no
// IZQStatus raises CInfoException, which both callers turn into a result code.
void CMPEG2HWEncoderController::PassEncoderFormatToWriter()
{
    if (m_currentPreset < 0 || m_currentPreset >= int32_t(m_presets.size()))
        return;
    CCapturePresetData& preset = m_presets[size_t(m_currentPreset)];
    VideoFormatRecord format{};
    // The result is not checked: on a failure GetEncoderFormat leaves the preset alone, so its
    // earlier values are the ones passed on.
    GetEncoderFormat(&format, ENCODER_FORMAT_SIZE | 2 | ENCODER_FORMAT_SAMPLE_RATE, &preset);
    IZQStatus* status = nullptr;
    const HRESULT asked = m_writer ? m_writer->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))
                                   : E_NOINTERFACE;
    if (FAILED(asked)) {
        TracePrintf("%s(%d): CInfoException created/thrown: 0x%.8x\n", "DSCaptureCtrl", __LINE__, unsigned(asked));
        ThrowEncoderFailure(asked, __LINE__);
    }
    if (!status) {
        TracePrintf("%s(%d): CInfoException created/thrown: 0x%.8x\n", "DSCaptureCtrl", __LINE__, unsigned(E_FAIL));
        ThrowEncoderFailure(E_FAIL, __LINE__);
    }
    EncoderWriterStatus record;
    uint64_t size = kWriterStatusBytes;
    // The record is read first, so that the fields not set here go back to the writer unchanged.
    if (SUCCEEDED(status->GetStatus(&record, &size, 0))) {
        record.width = preset.width;
        record.height = preset.height;
        record.frameRate = preset.frameRate;
        record.sampleRate = preset.sampleRate;
        record.aspect = 4.0 / 3.0;
        record.channels = 2;
    }
    status->SetStatus(&record, kWriterStatusBytes, 0);
    status->Release();
}

// Makes a preset current: fits the writer to it, takes the writer's real size and frame rate into
// the preset, tears the preview down and applies the preset. An index outside the list is refused
// before anything changes.
HRESULT CMPEG2HWEncoderController::SelectPreset(int32_t index)
{
    if (index < 0 || index >= int32_t(m_presets.size()))
        return E_INVALIDARG;
    const CCapturePresetData& chosen = m_presets[size_t(index)];
    auto askCaps = [this](FormatInfo* info) {
        *info = MakeFormatInfo(93);
        return Writer() ? Writer()->GetFormatInfo(info, nullptr) : E_FAIL;
    };
    if (m_writer) {
        FormatInfo caps{};
        // The writer is kept if a preset was current, it answers and its export kind equals the
        // new preset's type. Otherwise it is released here and the next block makes another.
        if (m_currentPreset < 0 || FAILED(askCaps(&caps)) || int32_t(caps.vsi_ExportKind) != chosen.type)
            SafeRelease(m_writer);
    }
    if (!m_writer) {
        IUnknown* proxy = CreateExportCaptureProxy();
        auto* control = proxy ? QueryExportInterface<IZQCaptureVideoExportProxy>(proxy, IID_IZQCaptureVideoExportProxy)
                              : nullptr;
        if (control) {
            if (IZQVideoExport* module = CreateHWEncoderExportModule()) {
                control->SetExporter(module, 0);
                module->Release();
            }
            control->Release();
        }
        // m_writer takes over the reference from the creation, so the proxy is not released here.
        // A null proxy leaves the controller without a writer, which the query below then detects.
        m_writer = proxy;
        SetWriterFormat(&chosen);
    } else if (index != m_currentPreset) {
        // Sent when the index changes; a new selection of the same preset leaves the kept writer's
        // settings alone.
        SetWriterFormat(&chosen);
    }
    m_currentPreset = index;
    FormatInfo caps{};
    // A writer that cannot describe its format is dropped, but the preset stays current and is
    // still applied.
    if (FAILED(askCaps(&caps))) {
        SafeRelease(m_writer);
    } else {
        CCapturePresetData& preset = m_presets[size_t(index)];
        preset.frameRate = caps.vsi_FrameRate;
        preset.width = caps.vsi_Rect.right - caps.vsi_Rect.left;
        preset.height = caps.vsi_Rect.bottom - caps.vsi_Rect.top;
    }
    // The demultiplexer's video pin was announced with the former preset's size, so the old
    // preview must go before the new preset is applied.
    StopGraph();
    StopPreview();
    return ApplyCurrentPreset();
}

// The base class's result is dropped; callers see S_OK in every case.
HRESULT CMPEG2HWEncoderController::SetWriterFormat(const void* preset)
{
    CDirectShowController::SetWriterFormat(preset);
    return S_OK;
}

// Changes nothing: 0 says that a writer exists and the user preset is current, 1 stands for
// everything else.
HRESULT CMPEG2HWEncoderController::UpdateWriterBitrateInfo()
{
    const CCapturePresetData* preset = CurrentPresetData();
    return m_writer && preset && preset->Number() == PRESET_MPEG_USER ? 0 : 1;
}

// Offers YUY2 as the one colour format. Without a writer the list is empty, and SetupPreview,
// which loops over it, then connects nothing and fails.
int CMPEG2HWEncoderController::GetWriterColorFormats(std::vector<GUID>* colours, uint32_t)
{
    if (!colours)
        return 0;
    colours->clear();
    if (m_writer)
        colours->push_back(MEDIASUBTYPE_YUY2);
    return int(colours->size());
}

// ---- the encoder -----------------------------------------------------------------------

HRESULT CMPEG2HWEncoderController::SetVideoFormat(REFGUID, int32_t, int32_t, VideoFormatRecord)
{
    // The arguments are unnamed and unused: what is sent to the encoder comes from the current
    // preset.
    if (!m_deviceFilter)
        return E_FAIL;
    StopGraph();
    const CCapturePresetData* preset = CurrentPresetData();
    if (!preset)
        return E_FAIL;
    // The user preset's values are set on the encoder's own pages, so writing preset values here
    // would overwrite the user's choice.
    if (preset->Number() == PRESET_MPEG_USER)
        return S_OK;
    // The results of this and the next properties are not looked at; the method returns that of
    // the last one, the bit rate.
    SetEncoderWord(m_deviceFilter, ENCODER_PROP_SAMPLE_RATE, EncoderSampleRateCode(preset->sampleRate));
    // This property is a single byte, so it cannot go through SetEncoderWord, which sends four.
    BYTE mode = 10;
    SetKsProperty(m_deviceFilter, &PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_MODE, nullptr, 0, &mode, 1);
    const EncoderFormatCodes codes = EncoderCodesForWidth(preset->width);
    SetEncoderWord(m_deviceFilter, ENCODER_PROP_RESOLUTION, codes.resolutionCode);
    SetEncoderWord(m_deviceFilter, ENCODER_PROP_BITRATE_CODE, codes.bitRateCode);
    int32_t gop[2] = {15, 3};
    SetKsProperty(m_deviceFilter, &PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_GOP, nullptr, 0, gop, sizeof gop);
    // The rate follows from the code: a width of 480 gives code 12 and 2,500,000, while 720 and
    // unlisted widths give 6,000,000.
    const int32_t bitRate = codes.bitRateCode == 11 ? 1'140'000 : codes.bitRateCode == 12 ? 2'500'000 : 6'000'000;
    TracePrintf("set video format MBits : %d\n", bitRate);
    // The rate travels in units of 2700 bits, cut to a whole number: 6,000,000 gives 2222,
    // 2,500,000 gives 925 and 1,140,000 gives 422. The number is stored twice, as 16 bits at
    // offset 4 and as 32 bits at offset 6, while the first four bytes stay zero.
    BYTE record[10] = {};
    const uint16_t units16 = uint16_t(bitRate / 2700);
    const uint32_t units32 = uint32_t(bitRate / 2700);
    std::memcpy(record + 4, &units16, 2);
    std::memcpy(record + 6, &units32, 4);
    return SetKsProperty(m_deviceFilter, &PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_BITRATE, nullptr, 0, record,
                         sizeof record);
}

// Reads the parts of the format named in the flags from the encoder and, if a preset is given,
// copies size, frame rate and sample rate into it. It also refreshes m_videoStandard from the
// device, even when a property could not be read.
HRESULT CMPEG2HWEncoderController::GetEncoderFormat(VideoFormatRecord* format, uint32_t flags,
                                                    CCapturePresetData* preset)
{
    if (!format)
        return E_POINTER;
    // The frame size is worked out with the standard known before the call. The device is asked
    // for its standard further down, and the durations and full size follow that answer.
    const uint32_t standardBefore = m_videoStandard;
    SIZE size{0, 0};
    int32_t bitRate = 0, sampleCode = -1;
    // Failures are collected instead of returned at once, so that the standard is still refreshed
    // and the output cleared.
    bool failed = false;
    if (flags & ENCODER_FORMAT_SIZE) {
        int32_t code = 0;
        if (FAILED(GetEncoderWord(m_deviceFilter, ENCODER_PROP_RESOLUTION, &code))) {
            failed = true;
        } else {
            // An unknown code stands for the full size; the encoder is asked once more.
            size = EncoderFrameSize(code, standardBefore);
            if (code < 0 || code > 2)
                GetEncoderWord(m_deviceFilter, ENCODER_PROP_RESOLUTION, &code);
        }
    }
    if (flags & ENCODER_FORMAT_BITRATE) {
        BYTE record[10] = {};
        DWORD returned = 0;
        if (FAILED(GetKsProperty(m_deviceFilter, &PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_BITRATE, nullptr, 0, record,
                                 sizeof record, &returned))) {
            failed = true;
        } else {
            // Reads back the 16-bit count at offset 4. The division's remainder is lost, so a rate
            // set as 6,000,000 returns as 2222 * 2700 = 5,999,400.
            uint16_t units = 0;
            std::memcpy(&units, record + 4, 2);
            bitRate = int32_t(units) * 2700;
        }
    }
    if ((flags & ENCODER_FORMAT_SAMPLE_RATE) &&
        FAILED(GetEncoderWord(m_deviceFilter, ENCODER_PROP_SAMPLE_RATE, &sampleCode)))
        failed = true;
    IAMAnalogVideoDecoder* decoder = nullptr;
    if (m_deviceFilter &&
        SUCCEEDED(m_deviceFilter->QueryInterface(IID_IAMAnalogVideoDecoder, reinterpret_cast<void**>(&decoder)))) {
        LONG standard = 0;
        if (SUCCEEDED(decoder->get_TVFormat(&standard)))
            m_videoStandard = uint32_t(standard);
        decoder->Release();
    }
    *format = {};
    // The output has been zeroed by now, so a caller that ignores the result sees a size of 0 x 0;
    // the preset is untouched.
    if (failed)
        return E_FAIL;
    format->info.dwBitRate = DWORD(bitRate);
    format->info.AvgTimePerFrame = EncoderFrameDuration(m_videoStandard);
    format->info.bmiHeader.biWidth = size.cx;
    format->info.bmiHeader.biHeight = size.cy;
    // The full picture size, 720 x 576 or 720 x 480, is written by byte offset. The layout of
    // VideoFormatRecord has to keep two 32-bit values at offsets 108 and 112.
    const int32_t full[2] = {720, m_videoStandard == kPalB ? 576 : 480};
    std::memcpy(reinterpret_cast<BYTE*>(format) + 108, &full[0], 4);
    std::memcpy(reinterpret_cast<BYTE*>(format) + 112, &full[1], 4);
    if (preset) {
        // The code is still -1 when the sample rate was not asked for, and the preset then keeps
        // its rate.
        if (sampleCode >= 0 && sampleCode <= 2)
            preset->sampleRate = sampleCode == 0 ? 44100 : sampleCode == 1 ? 48000 : 32000;
        preset->width = size.cx;
        preset->height = size.cy;
        preset->frameRate = m_videoStandard == kPalB ? 25.0 : 30000.0 / 1001.0;
    }
    return S_OK;
}

// For the capture pin the size comes from the encoder itself, because the pin's type merely
// repeats the preset. Other kinds, and a call without a capture pin, go to the base class.
VideoFormatRecord* CMPEG2HWEncoderController::GetVideoFormat(VideoFormatRecord* format, int32_t kind)
{
    if (format && kind == VIDEO_FORMAT_CAPTURE_PIN && m_capturePin) {
        GetEncoderFormat(format, ENCODER_FORMAT_SIZE, nullptr);
        return format;
    }
    return CDirectShowController::GetVideoFormat(format, kind);
}

// ---- pages -----------------------------------------------------------------------------

std::vector<GUID> CMPEG2HWEncoderController::PickEncoderPages(const GUID* pages, size_t count, uint32_t pageSet)
{
    // Keeps the device's order, except that CLSID_EncoderPage4 goes to the front: offered pages 1,
    // 4, 2 come out as 4, 1, 2. A page of the other set or an unknown one is dropped, so the
    // result can be empty.
    std::vector<GUID> picked;
    for (size_t i = 0; i < count; ++i) {
        const GUID& page = pages[i];
        if (pageSet == ENCODER_PAGES_FORMAT && (page == CLSID_EncoderFormatPage1 || page == CLSID_EncoderFormatPage2))
            picked.push_back(page);
        else if (pageSet == ENCODER_PAGES_ENCODER && page == CLSID_EncoderPage4)
            picked.insert(picked.begin(), page);
        else if (pageSet == ENCODER_PAGES_ENCODER &&
                 (page == CLSID_EncoderPage1 || page == CLSID_EncoderPage2 || page == CLSID_EncoderPage3))
            picked.push_back(page);
    }
    return picked;
}

HRESULT CMPEG2HWEncoderController::ShowEncoderPropertyPage(HWND parent, uint32_t pageSet)
{
    if (!m_deviceFilter || !parent || !m_builder)
        return E_FAIL;
    ISpecifyPropertyPages* specify = nullptr;
    HRESULT hr = m_deviceFilter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify));
    if (FAILED(hr))
        return hr;
    CAUUID pages{};
    hr = specify->GetPages(&pages);
    specify->Release();
    if (FAILED(hr))
        return hr;
    // For a device not known as a hardware encoder, or one with no page of the wanted set, no
    // frame opens and the success of GetPages is returned.
    if (IsHardwareEncoderCard(m_deviceMoniker)) {
        const std::vector<GUID> picked = PickEncoderPages(pages.pElems, pages.cElems, pageSet);
        if (!picked.empty()) {
            IUnknown* object = nullptr;
            m_deviceFilter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&object));
            const std::u16string caption = Utf8ToUtf16(m_deviceName.c_str());
            hr = OleCreatePropertyFrame(parent, kPropertyFrameX, kPropertyFrameY, caption.c_str(), 1, &object,
                                        ULONG(picked.size()), picked.data(), 0, 0, nullptr);
            SafeRelease(object);
        }
    }
    // GetPages hands the array over to the caller, so it is freed here on the path with and
    // without a frame.
    CoTaskMemFree(pages.pElems);
    return hr;
}

HRESULT CMPEG2HWEncoderController::ShowDeviceDialog(HWND parent, uint32_t flags)
{
    // Without the encoder flag the format pages are shown and their result is returned; with it
    // the encoder's own pages follow below.
    if (!(flags & kDeviceDialogEncoderFlag))
        return ShowEncoderPropertyPage(parent, ENCODER_PAGES_FORMAT);
    const CCapturePresetData* preset = CurrentPresetData();
    const bool user = preset && preset->Number() == PRESET_MPEG_USER;
    if (FAILED(ShowEncoderPropertyPage(parent, ENCODER_PAGES_ENCODER)))
        return 0;
    // The pages may have changed the encoder behind the user preset, so its format is read back
    // and passed to the writer. Other presets have fixed values and need nothing.
    if (user) {
        try {
            PassEncoderFormatToWriter();
        } catch (const CInfoException& failure) {
            failure.Trace(1, "CMPEG2HWEncoderController::ShowDeviceDialog failed!");
            return failure.GetResult();
        }
        // Takes the writer's format into the preset again, stops the preview made for the old size
        // and applies the preset.
        SelectPreset(m_currentPreset);
    }
    return 0;
}

// ---- preview ---------------------------------------------------------------------------

void CMPEG2HWEncoderController::ReleaseDecoders()
{
    // Goes against the flow of data, decoders before the demultiplexer. The video pin in
    // m_capturePin is not touched here; BuildEncoderBranch releases it when it makes a new one.
    RemoveAndReleaseFilter(m_graph, m_audioDecoder);
    RemoveAndReleaseFilter(m_graph, m_videoDecoder);
    RemoveAndReleaseFilter(m_graph, m_demux);
    SafeRelease(m_audioPreviewPin);
}

HRESULT CMPEG2HWEncoderController::BuildEncoderBranch(bool insertTee)
{
    // The video type is made from the current preset's size: without one there is nothing to announce.
    if (!m_graph || !CurrentPresetData())
        return E_FAIL;
    // The members below are filled afresh, so a branch left from an earlier attempt must be taken
    // out of the graph first.
    ReleaseDecoders();
    HRESULT hr = AddFilterByCLSID(m_graph, CLSID_MPEG2Demultiplexer, &m_demux, u"Demux", nullptr, IID_IUnknown);
    if (FAILED(hr))
        return hr;
    IPin* captureOutput = nullptr;
    IPin* demuxInput = nullptr;
    GetOutputPin(m_deviceFilter, &captureOutput);
    GetInputPin(m_demux, &demuxInput, TRUE);
    if (captureOutput && demuxInput) {
        // The tee is put in for a recording: SetupRecord later connects the stream writer to
        // m_smartTee, beside the demultiplexer.
        if (!insertTee) {
            m_graph->ConnectDirect(captureOutput, demuxInput, nullptr);
        } else {
            RemoveAndReleaseFilter(m_graph, m_smartTee);
            hr = AddFilterByCLSID(m_graph, CLSID_InfTee, &m_smartTee, u"InfinitePinTee Record", nullptr, IID_IUnknown);
            IPin* teeInput = nullptr;
            if (SUCCEEDED(hr))
                GetInputPin(m_smartTee, &teeInput, TRUE);
            if (SUCCEEDED(hr) && teeInput) {
                // Three attempts, from strict to loose: a direct connection, then Connect, which
                // may put other filters between the pins, then the helper that works on whole
                // filters.
                hr = m_graph->ConnectDirect(captureOutput, teeInput, nullptr);
                if (FAILED(hr))
                    hr = m_graph->Connect(captureOutput, teeInput);
                if (FAILED(hr))
                    hr = ConnectFilters(m_graph, m_deviceFilter, m_smartTee, nullptr, TRUE);
            } else if (SUCCEEDED(hr)) {
                hr = E_FAIL;
            }
            SafeRelease(teeInput);
            IPin* teeOutput = nullptr;
            // A pin named Preview is preferred; a tee without one gives its output through
            // GetOutputPin.
            if (SUCCEEDED(hr) && FindPinByName(m_smartTee, &teeOutput, u"Preview") != S_OK)
                hr = GetOutputPin(m_smartTee, &teeOutput);
            if (SUCCEEDED(hr) && teeOutput) {
                hr = m_graph->ConnectDirect(teeOutput, demuxInput, nullptr);
                if (FAILED(hr))
                    hr = m_graph->Connect(teeOutput, demuxInput);
                if (FAILED(hr))
                    hr = ConnectFilters(m_graph, m_smartTee, m_demux, nullptr, TRUE);
            } else if (SUCCEEDED(hr)) {
                hr = E_FAIL;
            }
            SafeRelease(teeOutput);
            // The tee is removed so that no half connected one stays in m_smartTee. The
            // demultiplexer stays until the next ReleaseDecoders.
            if (FAILED(hr)) {
                RemoveAndReleaseFilter(m_graph, m_smartTee);
                SafeRelease(captureOutput);
                SafeRelease(demuxInput);
                return hr;
            }
        }
    }
    SafeRelease(captureOutput);
    SafeRelease(demuxInput);

    IMpeg2Demultiplexer* demux = nullptr;
    if (FAILED(m_demux->QueryInterface(IID_IMpeg2Demultiplexer, reinterpret_cast<void**>(&demux))) || !demux)
        return E_POINTER;
    AM_MEDIA_TYPE audio{};
    audio.majortype = MEDIATYPE_Audio;
    audio.subtype = MEDIASUBTYPE_MPEG1Payload;
    audio.formattype = FORMAT_WaveFormatEx;
    SafeRelease(m_audioPreviewPin);
    hr = demux->CreateOutputPin(&audio, "AudioPin", &m_audioPreviewPin);

    // The video type announces the current preset's size and the bit rate of its width.
    const CCapturePresetData* preset = CurrentPresetData();
    const LONG width = preset->width, height = preset->height;
    AM_MEDIA_TYPE video{};
    video.majortype = MEDIATYPE_Video;
    video.subtype = MEDIASUBTYPE_MPEG2_VIDEO;
    video.formattype = FORMAT_MPEG2Video;
    video.cbFormat = sizeof(MPEG2VIDEOINFO);
    // The block must come from CoTaskMemAlloc, because FreeMediaType gives it back to that
    // allocator.
    video.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(MPEG2VIDEOINFO)));
    if (!video.pbFormat) {
        demux->Release();
        return E_OUTOFMEMORY;
    }
    MPEG2VIDEOINFO info{};
    info.hdr.rcSource = {0, 0, width, height};
    // The announced rate depends on the width alone: 352 gives 1,140,000, 480 gives 2,500,000, and
    // 720 or an unlisted width 6,000,000.
    info.hdr.dwBitRate = DWORD(EncoderCodesForWidth(width).bitRate);
    TracePrintf("load demux - set default bitrate: %d\n", int(info.hdr.dwBitRate));
    info.hdr.AvgTimePerFrame = EncoderFrameDuration(m_videoStandard);
    info.hdr.dwPictAspectRatioX = 4;
    info.hdr.dwPictAspectRatioY = 3;
    info.hdr.bmiHeader.biSize = 40;
    info.hdr.bmiHeader.biWidth = width;
    info.hdr.bmiHeader.biHeight = height;
    info.dwProfile = 2;
    info.dwLevel = 2;
    std::memcpy(video.pbFormat, &info, sizeof info);
    // CreateOutputPin overwrites the pointer, so the reference to the former pin has to be given
    // up first.
    SafeRelease(m_capturePin);
    if (SUCCEEDED(hr))
        hr = demux->CreateOutputPin(&video, "VideoPin", &m_capturePin);
    if (SUCCEEDED(hr))
        hr = demux->SetOutputPinMediaType("VideoPin", &video);
    if (SUCCEEDED(hr))
        hr = demux->SetOutputPinMediaType("AudioPin", &audio);
    // The demultiplexer keeps copies of both types.
    FreeMediaType(video);
    demux->Release();
    if (FAILED(hr))
        return hr;

    // Routes one elementary stream of the program stream to a pin. A missing pin gives E_POINTER,
    // and the interface is released on success and failure of the mapping alike.
    auto mapStream = [](IPin* pin, ULONG id) {
        IMPEG2StreamIdMap* map = nullptr;
        HRESULT mapped = pin ? pin->QueryInterface(IID_IMPEG2StreamIdMap, reinterpret_cast<void**>(&map)) : E_POINTER;
        if (SUCCEEDED(mapped)) {
            mapped = map->MapStreamId(id, MPEG2_PROGRAM_ELEMENTARY_STREAM, 0, 0);
            map->Release();
        }
        return mapped;
    };
    // In an MPEG program stream 0xC0 is the id of the first audio stream and 0xE0 that of the
    // first video stream. A demultiplexer pin with no stream mapped to it delivers no data.
    hr = mapStream(m_audioPreviewPin, 0xC0);
    if (SUCCEEDED(hr))
        hr = mapStream(m_capturePin, 0xE0);
    // The pins again as the demultiplexer lists them: audio first, then video.
    SafeRelease(m_audioPreviewPin);
    SafeRelease(m_capturePin);
    int outputs = 0;
    IPin* pin = nullptr;
    // GetPin returns a counted reference. The first two output pins keep theirs in the members,
    // which is why the loop skips the release for them; inputs and further outputs are released.
    // Creating the audio pin before the video pin above is what makes this order hold.
    for (int i = 0; m_demux->GetPin(i, &pin) == S_OK; ++i) {
        PIN_DIRECTION direction{};
        pin->QueryDirection(&direction);
        if (direction == PINDIR_OUTPUT && ++outputs <= 2) {
            (outputs == 1 ? m_audioPreviewPin : m_capturePin) = pin;
            continue;
        }
        pin->Release();
    }
    return hr;
}

// Needs the two pins that BuildEncoderBranch leaves behind. Both decoders must connect, sound
// first, for a success; after a failure the filters stay in the members until ReleaseDecoders
// removes them.
HRESULT CMPEG2HWEncoderController::AddDecoders()
{
    if (!m_graph)
        return E_FAIL;
    HRESULT hr = AddFilterByCLSID(m_graph, CLSID_McVideoDecoder, &m_videoDecoder, u"MC Video", nullptr, IID_IUnknown);
    if (SUCCEEDED(hr))
        hr = AddFilterByCLSID(m_graph, CLSID_McAudioDecoder, &m_audioDecoder, u"MC Audio", nullptr, IID_IUnknown);
    if (FAILED(hr))
        return hr;
    IPin* input = nullptr;
    GetInputPin(m_audioDecoder, &input, TRUE);
    hr = m_audioPreviewPin && input ? m_graph->ConnectDirect(m_audioPreviewPin, input, nullptr) : E_FAIL;
    SafeRelease(input);
    if (SUCCEEDED(hr)) {
        GetInputPin(m_videoDecoder, &input, TRUE);
        hr = m_capturePin && input ? m_graph->ConnectDirect(m_capturePin, input, nullptr) : E_FAIL;
        SafeRelease(input);
    }
    return hr;
}

// Creates a video mode with its renderer and connects the decoder's pin to it. On success the
// caller owns the mode in videoMode; on failure the renderer is taken out of the graph and
// videoMode is left as it was.
HRESULT CMPEG2HWEncoderController::ConnectVideoRenderer(IUnknown** videoMode, int32_t modeId, IGraphBuilder* graph,
                                                        IPin* pin, const GUID* subtype, const RECT* frame,
                                                        double aspect, int matchType)
{
    if (!videoMode || !graph || !pin || !subtype)
        return E_POINTER;
    // Any subtype other than overlay is shown as YUY2.
    const GUID chosen = *subtype == MEDIASUBTYPE_Overlay ? MEDIASUBTYPE_Overlay : MEDIASUBTYPE_YUY2;
    IZqVideoMode* mode = nullptr;
    HRESULT hr = CreateCaptureVideoModeEx(&mode, graph, frame, 0, aspect, &chosen, modeId, nullptr, 0);
    if (FAILED(hr) || !mode)
        return FAILED(hr) ? hr : E_FAIL;
    IPin* input = nullptr;
    hr = GetVideoModeRendererInputPin(mode, &input, TRUE);
    if (hr != S_OK || !input) {
        hr = E_FAIL;
    } else if (matchType) {
        // A pin without a type of the chosen subtype connects nothing: that is a failure,
        // so that the caller goes on with the next mode or colour.
        hr = VFW_E_NO_ACCEPTABLE_TYPES;
        AM_MEDIA_TYPE type{};
        // Walks the types the pin offers and tries the first with the chosen subtype. If the
        // renderer refuses that one, the search ends with its error; the type is freed and cleared
        // in every round.
        for (int i = 0; pin->GetMediaType(i, &type) == S_OK; ++i) {
            TracePrintf("demux_audio_out mediatype found\n");
            const bool match = type.subtype == chosen;
            if (match)
                hr = graph->ConnectDirect(pin, input, &type);
            FreeMediaType(type);
            type = {};
            if (match)
                break;
        }
    } else {
        // Without type matching the graph may choose the type and insert converting filters.
        hr = graph->Connect(pin, input);
    }
    SafeRelease(input);
    if (SUCCEEDED(hr)) {
        IZqDShowVideoMode* dshow = nullptr;
        if (SUCCEEDED(mode->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&dshow)))) {
            // The mode must accept the connection too, or the whole attempt fails. A mode without
            // this interface counts as connected.
            hr = dshow->Connect(0);
            dshow->Release();
        }
    }
    if (FAILED(hr)) {
        CountRendererConnectionError(modeId);
        RemoveVideoModeRenderer(graph, mode);
        mode->Release();
        return hr;
    }
    *videoMode = mode;
    return hr;
}

HRESULT CMPEG2HWEncoderController::SetupAudioPreview()
{
    if (!m_audioCaptureFilter && !m_audioCapturePin && !m_audioPreviewPin)
        return E_FAIL;
    // An existing sound renderer is used again; a new one is added just when there is none.
    if (!m_audioRenderer) {
        const HRESULT hr = AddFilterByCLSID(m_graph, CLSID_DSoundRender, &m_audioRenderer, u"AudioRender", nullptr,
                                            IID_IUnknown);
        if (FAILED(hr))
            return hr;
    }
    return ConnectFilters(m_graph, m_audioDecoder, m_audioRenderer, nullptr, FALSE);
}

// Builds the branch and tries renderers until one connects. The writer's colours and the permitted
// video modes are tried first with exact types and then with free connections; the rest is set up
// on the connected graph.
HRESULT CMPEG2HWEncoderController::SetupPreview(uint32_t flags, uint32_t)
{
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    SaveGraphFile(m_graph, u"DShow_Preview_Graph.grf");
    std::vector<GUID> colours;
    GetWriterColorFormats(&colours, 0);
    std::vector<int32_t> modes;
    GetPreviewVideoModes(&modes);
    HRESULT result = E_FAIL;
    bool connected = false;
    // Pass 0 asks for the exact subtype, pass 1 lets the graph negotiate. The branch is built anew
    // per pass and colour, so the single YUY2 entry means two builds at most.
    for (int pass = 0; pass < 2 && !connected; ++pass) {
        const int match = pass == 0 ? 1 : 0;
        for (size_t c = 0; c < colours.size() && !connected; ++c) {
            if (HRESULT hr = BuildEncoderBranch((flags & kPreviewTeeFlag) != 0); FAILED(hr))
                return hr;
            if (HRESULT hr = AddDecoders(); FAILED(hr))
                return hr;
            VideoFormatRecord format{};
            GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
            // A bitmap height may be negative for a picture stored top down, so the rectangle
            // takes its absolute value.
            const RECT frame{0, 0, format.info.bmiHeader.biWidth, std::abs(format.info.bmiHeader.biHeight)};
            if (!m_graph || !m_capturePin || !m_builder || !m_deviceFilter)
                return E_FAIL;
            // The result is ignored: if the sound cannot be connected, the picture is still shown.
            if (flags & kPreviewAudioFlag)
                SetupAudioPreview();
            IPin* pin = nullptr;
            GetOutputPin(m_videoDecoder, &pin);
            // The modes are tried in the order of the list, and the first that connects is kept.
            for (const int32_t mode : modes) {
                result = ConnectVideoRenderer(&m_previewRenderer, mode, m_graph, pin, &colours[c], &frame, 4.0 / 3.0,
                                              match);
                if (SUCCEEDED(result)) {
                    connected = true;
                    break;
                }
            }
            // The next round starts from a disconnected graph, since it connects the same device
            // output again.
            if (!connected)
                DisconnectGraph();
            SafeRelease(pin);
        }
    }
    if (!connected)
        return E_FAIL;
    if (PinOffersDv(m_capturePin) == S_OK) {
        ReadCapturePinCaps();
        ReadPreviewPinCaps();
    }
    // Stills are grabbed from the decoded pictures.
    if (!(flags & kPreviewNoSnapshotFlag)) {
        IPin* decoded = nullptr;
        if (GetOutputPin(m_videoDecoder, &decoded) == S_OK)
            SetupSnapshotFilters(decoded, true);
        SafeRelease(decoded);
    }
    SetupMediaEvents();
    SaveGraphFile(m_graph, u"DShow_Preview_Graph.grf");
    LogPrintf(1, "Preview Graph O.K.");
    // Tell the renderer that its pictures come from a hardware encoder.
    IZqDShowVideoMode* mode = nullptr;
    if (m_previewRenderer &&
        SUCCEEDED(m_previewRenderer->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&mode)))) {
        IUnknown* renderer = nullptr;
        if (SUCCEEDED(mode->GetRendererFilter(&renderer)) && renderer) {
            IZQStatus* status = nullptr;
            if (SUCCEEDED(renderer->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) && status) {
                uint32_t value = 0;
                uint64_t size = sizeof value;
                if (SUCCEEDED(status->GetStatus(&value, &size, 2))) {
                    // The value is read first and one bit added, so that the renderer's other bits
                    // stay as they are.
                    value |= 2;
                    status->SetStatus(&value, sizeof value, 2);
                }
                m_rendererStatusSet = true;
                status->Release();
            }
            renderer->Release();
        }
        mode->Release();
    }
    return result;
}

HRESULT CMPEG2HWEncoderController::StopPreview()
{
    // A new preview has a new renderer that has not been told yet, so the mark is cleared. The
    // decoders of this class go before the base class stops the rest.
    m_rendererStatusSet = false;
    ReleaseDecoders();
    return CDirectShowController::StopPreview();
}

// ---- recording -------------------------------------------------------------------------

HRESULT CMPEG2HWEncoderController::SetupRecord(IZQRecordItem* item, uint32_t, uint32_t)
{
    if (!item)
        return E_POINTER;
    // SetupPreview takes the controller's lock itself, so it runs before the lock is taken here.
    // Its flags put in the tee that the stream writer is connected to below.
    if (HRESULT hr = SetupPreview(kEncoderPreviewForRecord, 0); FAILED(hr)) {
        TracePrintf("CMPEG2HWEncoderController::SetupPreview fails\n");
        return hr;
    }
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    m_splitSize = 0;
    // Cleared so that ApplyRendererFrameOffset works once more for the new recording.
    m_startAdjusted = false;
    m_insertedStartFrames = 0;
    RecordItemBaseInfo* info = nullptr;
    if (FAILED(item->GetBaseInfo(&info)) || !info) {
        TracePrintf("pItem->GetBaseInfoPtr fails\n");
        return E_FAIL;
    }
    if (FAILED(item->SetFlag4())) {
        TracePrintf("pItem->StartRecording fails\n");
        return E_FAIL;
    }
    // The filter of an earlier recording and its control interface are replaced, not reused.
    RemoveAndReleaseFilter(m_graph, m_dsCapture);
    SafeRelease(m_dsCaptureControl);
    if (FAILED(AddFilterByCLSIDRegistering(m_graph, "Streamwriter", CLSID_StreamWriter, &m_dsCapture, u"Streamwriter",
                                           reinterpret_cast<void**>(&m_dsCaptureControl), IID_IDSCaptureControl)) ||
        !m_dsCaptureControl) {
        TracePrintf("no m_pInvite\n");
        return kEncoderNoStreamWriter;
    }
    // The new filter does not know the callback yet, so it is handed over before the recording is
    // set up further.
    if (m_statusCallback) {
        IZQStatus* status = nullptr;
        if (SUCCEEDED(m_dsCaptureControl->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)))) {
            StatusContext context{};
            context.sc_Callback = m_statusCallback;
            status->SetStatusContext(&context);
            status->Release();
        }
    }
    m_dsCaptureControl->SetWriter(Writer());
    const HRESULT connected = ConnectFilters(m_graph, m_smartTee, m_dsCapture, nullptr, TRUE);
    FormatInfo exportInfo = MakeFormatInfo(VSI_ALL);
    if (!Writer() || FAILED(Writer()->GetFormatInfo(&exportInfo, nullptr))) {
        TracePrintf("m_pVideoExporteur->GetExportInfo fails\n");
        return connected;
    }
    // The length is bounded by the field's size, so a path that fills it without a terminating
    // zero is not read past its end.
    const std::string name(info->filePath, strnlen(info->filePath, sizeof info->filePath));
    m_recordFileName = SetFileExtensionString(name.c_str(), exportInfo.vsi_Extension);
    // The limit is looked up for the path of the recording and kept in m_splitSize; an exporter
    // without the splitter interface simply does not receive it.
    m_splitSize = GetMaxFileSizeForPath(m_recordFileName.c_str());
    if (auto* splitter = QueryExportInterface<IZQExportFileSplitter>(m_writer, IID_IZQExportFileSplitter)) {
        splitter->SetMaxFileSize(m_splitSize, 0);
        splitter->Release();
    }
    try {
        BITMAPINFOHEADER header{};
        // Sound samples per picture, cut to a whole number: 48000 at 25 pictures a second gives
        // 1920. A frame rate of 0 gives 0 instead of a division by zero.
        const int64_t samplesPerFrame = exportInfo.vsi_FrameRate > 0
                                            ? int64_t(exportInfo.vsi_nSamplesPerSec / exportInfo.vsi_FrameRate)
                                            : 0;
        if (HRESULT hr = Writer()->InitWriter(m_recordFileName.c_str(), &header, samplesPerFrame, nullptr,
                                              kEncoderRecordFlags);
            FAILED(hr)) {
            TracePrintf("%s(%d): CInfoException created/thrown: 0x%.8x\n", "DSCaptureCtrl", __LINE__, unsigned(hr));
            ThrowEncoderFailure(hr, __LINE__);
        }
    } catch (const CInfoException& failure) {
        // The exception ends here: callers of SetupRecord receive its code as a plain result.
        return failure.GetResult();
    }
    SaveGraphFile(m_graph, u"DShow_Record_Graph.grf");
    // The new item is referenced before the old one is released, so passing the same item again
    // cannot destroy it in between.
    item->AddRef();
    SafeRelease(m_recordItem);
    m_recordItem = item;
    info->flags = 4;
    // Milliseconds since system start; GetVideoStatistics measures the recording's length from
    // this value.
    info->start = GetTickCount();
    return S_OK;
}

HRESULT CMPEG2HWEncoderController::StopRecord()
{
    // The preview goes first, with this class's decoders and demultiplexer, and then the base
    // class ends the recording.
    StopPreview();
    return CDirectShowController::StopRecord();
}

// Estimates position and frame count from the time since the start; no recorded pictures are
// counted. Without a recording both are 0, and a null argument is accepted with S_OK.
HRESULT CMPEG2HWEncoderController::GetVideoStatistics(CaptureStatistics* statistics)
{
    if (!statistics)
        return S_OK;
    RecordItemBaseInfo* info = nullptr;
    const uint32_t start = m_recordItem && SUCCEEDED(m_recordItem->GetBaseInfo(&info)) && info ? info->start : 0;
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100
    // gives 512 ms.
    const int64_t elapsed = start ? int64_t(GetTickCount() - start) : 0;
    // Milliseconds to units of 100 nanoseconds: 2000 ms become 20,000,000. The same time gives 50
    // frames under PAL-B and 59 otherwise, as the fraction is cut off.
    const int64_t position = elapsed * 10'000;
    const double perSecond = m_videoStandard == kPalB ? 25.0 : 29.97002997;
    const auto frames = int64_t(double(elapsed) * perSecond * 0.001);
    std::memcpy(&statistics->words[0], &position, 8);
    std::memcpy(&statistics->words[4], &frames, 8);
    return S_OK;
}

// ---- the start of the video against the sound ---------------------------------------------

namespace {

// The 24-byte rates record of a statistics filter; false when it has none.
bool ReadEncoderRecordStatistics(IBaseFilter* filter, uint32_t record[6])
{
    auto* statistics = filter ? QueryExportInterface<IJYRecordStatistics>(filter, IID_IJYRecordStatistics) : nullptr;
    if (!statistics)
        return false;
    // Cleared first, so that a filter which fills in nothing leaves zeros, and AdjustVideoStart
    // takes a zero start time as missing.
    std::memset(record, 0, 24);
    statistics->GetRecordStatistics(record);
    statistics->Release();
    return true;
}

// The sample rate of a pin's connection, 0 when it carries no wave format.
uint32_t ConnectionSampleRate(IPin* pin)
{
    AM_MEDIA_TYPE type{};
    if (!pin || FAILED(pin->ConnectionMediaType(&type)))
        return 0;
    const uint32_t rate = WaveFormatSampleRate(type);
    // ConnectionMediaType hands over a format block that belongs to the caller, so it is freed
    // once the rate has been read.
    FreeMediaType(type);
    return rate;
}

} // namespace

// Works out by how many pictures video and sound started apart. S_FALSE means there is nothing to
// correct or not enough data, and m_startAdjusted then stays as it was.
HRESULT CMPEG2HWEncoderController::AdjustVideoStart()
{
    if (!IsGrabsterAV400(m_deviceMoniker))
        return S_FALSE;
    m_insertedStartFrames = 0;
    // The rate is taken from the sound pin's connection while there is no stream writer filter,
    // and once found it is kept.
    if (!m_dsCapture && m_audioRecordFrequency == 0) {
        m_audioRecordFrequency = ConnectionSampleRate(m_audioCapturePin ? m_audioCapturePin : m_audioPreviewPin);
        LogPrintf(1, "m_AudioRecordFrequency = %d\n", int(m_audioRecordFrequency));
    }
    uint32_t audio[6], video[6];
    if (!ReadEncoderRecordStatistics(m_audioStatistics, audio) ||
        !ReadEncoderRecordStatistics(m_videoStatistics, video))
        return S_FALSE;
    // Without a sample rate the sound's own start cannot be corrected.
    if (!audio[5] || !video[5] || !audio[2] || !m_audioRecordFrequency)
        return S_FALSE;
    LogPrintf(1, "AdjustVideoStart: StartTime Audio %d StartTime Video %d\n", int(audio[5]), int(video[5]));
    // The calculation needs a picture duration, so a missing one is filled in from the video
    // standard and stays in m_currentFormat.
    if (m_currentFormat.info.AvgTimePerFrame == 0)
        m_currentFormat.info.AvgTimePerFrame = EncoderFrameDuration(m_videoStandard);
    const int64_t inserted = StartFramesToInsert(audio, video, m_audioRecordFrequency,
                                                 m_currentFormat.info.AvgTimePerFrame);
    m_startAdjusted = true;
    // Just the size of the difference is stored: -3 and 3 both become 3.
    m_insertedStartFrames = int32_t(inserted < 0 ? -inserted : inserted);
    return S_OK;
}

// Sends the start offset to the preview renderer once per recording. While the offset is not yet
// due it returns S_OK with nothing changed, so a later call can still do the work.
HRESULT CMPEG2HWEncoderController::ApplyRendererFrameOffset()
{
    if (m_startAdjusted)
        return S_OK;
    if (!m_previewRenderer)
        return E_POINTER;
    if (!RendererOffsetDue())
        return S_OK;
    // The result is not checked: S_FALSE, as for a card other than the Grabster AV 400, does not
    // keep the offset from being sent.
    AdjustVideoStart();
    if (const HRESULT hr = SendRendererOffset(); FAILED(hr))
        return hr;
    m_rendererOffsetTimer = 0;
    m_startAdjusted = true;
    return S_OK;
}
