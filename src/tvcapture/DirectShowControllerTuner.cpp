// The analog side of the controller: routing the crossbar's video and audio
// inputs, stepping through tuner channels and inputs, the video standard,
// tuning channel entries, the channel scan (one channel per timer call,
// with fine tuning by frequency), the device's entries in the channel store
// and the channel archive.
#include "tvcapture/DirectShowController.h"

#include "core/LogChannels.h"
#include "core/Messages.h"
#include "listeners/TvRecorderServices.h"
#include "platform/user/Timer.h"
#include "tvcapture/AnalogChannelArchive.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DShowHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Entry numbers of the video inputs count up from these bases, and TuneEntry recovers the input
// from the low byte: 10002 & 0xFF is 18, less 17 gives input 1, and 10012 & 0xFF is 28, less 27
// gives input 1. A changed base needs those subtractions changed too. The bases lie ten apart, so
// an eleventh S-Video input would take the first composite number.
constexpr int32_t kSvideoInputBase = 10002, kCompositeInputBase = 10012;
constexpr DWORD kTunerSettleMs = 500, kNeighbourSettleMs = 200, kRoutingRetryMs = 100;
// Limits the search on either side of a channel's frequency. Seven steps each way make at most 14
// probes, which at 200 ms each is 2.8 s in one timer call.
constexpr int32_t kNeighbourStepsMax = 7;

CLoggerRegistryItem& ControllerTunerLog()
{
    static CLoggerRegistryItem channel("Capture: CDirectShowController", 1);
    return channel;
}

// Asks the builder for one interface near a filter. A missing builder or filter, or a failed
// search, gives null, so callers test just the pointer. A found interface carries a reference the
// caller must release.
template <class T>
T* FindBuilderInterface(IZqCaptureGraphBuilder2* builder, const GUID* category, IBaseFilter* filter, REFIID iid)
{
    T* found = nullptr;
    if (!builder || !filter ||
        FAILED(builder->FindInterface(category, nullptr, filter, iid, reinterpret_cast<void**>(&found))))
        return nullptr;
    return found;
}

// An interface of the capture filter: by its capture pin, its video pin, then anywhere.
template <class T>
T* FindCaptureFilterInterface(IZqCaptureGraphBuilder2* builder, IBaseFilter* filter, REFIID iid)
{
    // The cast on the null category is needed because the braced list must deduce a single element
    // type. Null stands for no category, which makes it the widest search and therefore the last.
    for (const GUID* category : {&PIN_CATEGORY_CAPTURE, &KSCATEGORY_VIDEO, static_cast<const GUID*>(nullptr)})
        if (T* found = FindBuilderInterface<T>(builder, category, filter, iid))
            return found;
    return nullptr;
}

// The input routed to an output of that type, -1 for none; a failed or
// empty answer is asked once more after a pause.
LONG RoutedInputTypeOn(IAMCrossbar* crossbar, LONG outputType)
{
    LONG outputs = 0, inputs = 0;
    if (!crossbar || FAILED(crossbar->get_PinCounts(&outputs, &inputs)))
        return -1;
    // With several outputs of the type, the last one that has a readable route decides. An output
    // without a route leaves an earlier answer in place.
    LONG routedType = -1;
    for (LONG o = 0; o < outputs; ++o) {
        LONG related = 0, type = 0;
        if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, o, &related, &type)) || type != outputType)
            continue;
        LONG input = -1;
        HRESULT hr = crossbar->get_IsRoutedTo(o, &input);
        if (FAILED(hr) || input == -1) {
            SleepOnUserClock(kRoutingRetryMs);
            hr = crossbar->get_IsRoutedTo(o, &input);
        }
        // The variable type is reused here: before this call it held the output's type, after it
        // the type of the routed input.
        if (SUCCEEDED(hr) && input >= 0 && SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, input, &related, &type)))
            routedType = type;
    }
    return routedType;
}

// Routes every output of the audio decoder to the last input of the type; false when none was routed.
bool RouteAudioOn(IAMCrossbar* crossbar, LONG inputType, HRESULT* last)
{
    LONG outputs = 0, inputs = 0;
    if (!crossbar || FAILED(crossbar->get_PinCounts(&outputs, &inputs)))
        return false;
    // The loop has no early exit, so a later input of the same type replaces an earlier one.
    // SetVideoSource, by contrast, falls back to the first.
    LONG chosen = -1;
    for (LONG i = 0; i < inputs; ++i) {
        LONG related = 0, type = 0;
        if (SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, i, &related, &type)) && type == inputType)
            chosen = i;
    }
    if (chosen < 0)
        return false;
    bool routed = false;
    for (LONG o = 0; o < outputs; ++o) {
        LONG related = 0, type = 0;
        // The result of each route goes to the caller's variable, which stays untouched when this
        // crossbar routes nothing. SetAudioSource relies on that to keep the first crossbar's
        // result after trying the second.
        if (SUCCEEDED(crossbar->get_CrossbarPinInfo(FALSE, o, &related, &type)) &&
            type == PhysConn_Audio_AudioDecoder) {
            *last = crossbar->Route(o, chosen);
            routed = true;
        }
    }
    return routed;
}

// Compares as unsigned 32-bit values. An unknown frequency of -1 becomes 4294967295 and so falls
// outside a tuner's ordinary range, while a frequency above 2147483647 that was stored in a signed
// field is compared by its real value.
bool WithinTunerRange(const KSPROPERTY_TUNER_MODE_CAPS_S& caps, int64_t frequency)
{
    return uint32_t(frequency) >= caps.MinFrequency && uint32_t(frequency) <= caps.MaxFrequency;
}

HRESULT SetTunerFrequencyFor(IUnknown* tuner, const KSPROPERTY_TUNER_MODE_CAPS_S& caps, int64_t frequency)
{
    KSPROPERTY_TUNER_FREQUENCY_S request{};
    request.Frequency = ULONG(frequency);
    // A driver that does its own tuning is asked to fine-tune around the frequency. Tuners of the
    // other strategies are told to take exactly the given one.
    request.TuningFlags = caps.Strategy == KS_TUNER_STRATEGY_DRIVER_TUNES ? KS_TUNER_TUNING_FINE
                                                                          : KS_TUNER_TUNING_EXACT;
    return SetTunerFrequency(tuner, &request);
}

HRESULT ReadTunerModeCaps(IUnknown* tuner, KSPROPERTY_TUNER_MODE_CAPS_S* caps)
{
    *caps = {};
    // The mode is an input of the query: the driver answers with the range, granularity and
    // strategy of that mode, here television.
    caps->Mode = KSPROPERTY_TUNER_MODE_TV;
    return GetTunerModeCaps(tuner, caps);
}

// The status's signal value: the PLL offset for tuners of that strategy, else the strength.
bool ReadTunerSignal(IUnknown* tuner, const KSPROPERTY_TUNER_MODE_CAPS_S& caps, LONG* value)
{
    // False means that the status could not be read. A readable status without a signal is true
    // with a value of 0, and FineTuneScannedChannel treats those two cases differently: it gives
    // up on the first and searches on after the second.
    KSPROPERTY_TUNER_STATUS_S status{};
    if (FAILED(GetTunerStatus(tuner, &status)))
        return false;
    *value = LONG(caps.Strategy == KS_TUNER_STRATEGY_PLL ? status.PLLOffset : status.SignalStrength);
    return true;
}

} // namespace

// ---- crossbar ------------------------------------------------------------------------------

IAMCrossbar* CDirectShowController::FindCrossbar()
{
    // The result carries a reference that the caller releases. When the capture filter offers no
    // crossbar, the fallback searches the graph and then the system's crossbar devices, and it may
    // add a filter to the graph as a side effect.
    IAMCrossbar* crossbar = FindCaptureFilterInterface<IAMCrossbar>(m_builder, m_deviceFilter, IID_IAMCrossbar);
    if (!crossbar && m_deviceFilter)
        FindGrabsterCrossbar(&crossbar);
    return crossbar;
}

IAMCrossbar* CDirectShowController::FindUpstreamCrossbar()
{
    // Looks for a second crossbar that feeds the first one. The Grabster fallback of FindCrossbar
    // is not used here, so a device served by that fallback has no upstream crossbar.
    IAMCrossbar* first = FindCaptureFilterInterface<IAMCrossbar>(m_builder, m_deviceFilter, IID_IAMCrossbar);
    if (!first)
        return nullptr;
    IBaseFilter* filter = nullptr;
    IAMCrossbar* second = nullptr;
    // The builder searches from a filter, not from an interface, so the first crossbar is asked
    // for its filter. If that fails, filter stays null and no search takes place.
    if (SUCCEEDED(first->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
        second = FindBuilderInterface<IAMCrossbar>(m_builder, &LOOK_UPSTREAM_ONLY, filter, IID_IAMCrossbar);
    SafeRelease(filter);
    // A device whose crossbar is its only one answers with that one again.
    if (second && IsSameComObject(first, second))
        SafeRelease(second);
    first->Release();
    return second;
}

// Returns the connector type routed to the video decoder output. Without a usable crossbar the
// answer is 0, which equals none of the connector types the callers compare with. When no decoder
// output has a readable route, the type of the last output read is returned instead.
LONG CDirectShowController::GetRoutedVideoInputType()
{
    IAMCrossbar* crossbar = FindCrossbar();
    LONG outputs = 0, inputs = 0;
    if (!crossbar || FAILED(crossbar->get_PinCounts(&outputs, &inputs))) {
        SafeRelease(crossbar);
        return 0;
    }
    LONG lastOutputType = -1, routedType = -1;
    for (LONG o = 0; o < outputs; ++o) {
        LONG related = 0, type = -1, input = -1;
        if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, o, &related, &type)))
            continue;
        lastOutputType = type;
        if (type == PhysConn_Video_VideoDecoder && SUCCEEDED(crossbar->get_IsRoutedTo(o, &input)) && input >= 0 &&
            SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, input, &related, &type)))
            routedType = type;
    }
    crossbar->Release();
    return routedType != -1 ? routedType : lastOutputType;
}

bool CDirectShowController::IsScartInput() { return GetRoutedVideoInputType() == PhysConn_Video_SCART; }

// Asks the device's own crossbar first and the upstream one only when the first names no input, so
// the nearer crossbar wins. The caller chooses what an unknown route looks like through the
// fallback.
LONG CDirectShowController::GetRoutedAudioInputType(LONG fallback)
{
    LONG type = -1;
    if (IAMCrossbar* crossbar = FindCrossbar()) {
        type = RoutedInputTypeOn(crossbar, PhysConn_Audio_AudioDecoder);
        crossbar->Release();
    }
    if (type == -1)
        if (IAMCrossbar* upstream = FindUpstreamCrossbar()) {
            type = RoutedInputTypeOn(upstream, PhysConn_Audio_AudioDecoder);
            upstream->Release();
        }
    return type == -1 ? fallback : type;
}

// Moves the route by the given number of video inputs, wrapping at both ends. It works on pin
// positions, so two inputs of the same type are separate stops.
bool CDirectShowController::StepVideoInput(int step)
{
    IAMCrossbar* crossbar = FindCrossbar();
    LONG outputs = 0, inputs = 0;
    if (!crossbar || FAILED(crossbar->get_PinCounts(&outputs, &inputs))) {
        SafeRelease(crossbar);
        return false;
    }
    std::vector<LONG> videoInputs;
    for (LONG i = 0; i < inputs; ++i) {
        LONG related = 0, type = 0;
        // DirectShow numbers the video connector types below the audio ones, and
        // PhysConn_Audio_Tuner is the first audio type, so this comparison keeps video inputs
        // only.
        if (SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, i, &related, &type)) && type < PhysConn_Audio_Tuner)
            videoInputs.push_back(i);
    }
    bool routed = false;
    for (LONG o = 0; o < outputs && !routed && !videoInputs.empty(); ++o) {
        LONG outRelated = -1, outType = 0, current = -1;
        if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, o, &outRelated, &outType)) ||
            outType != PhysConn_Video_VideoDecoder)
            continue;
        crossbar->get_IsRoutedTo(o, &current);
        const auto at = std::find(videoInputs.begin(), videoInputs.end(), current);
        const auto count = long(videoInputs.size());
        // An unrouted output, or one routed to a pin outside the list, starts just before the list
        // for a step up and at its first entry for a step down. A step of 1 then gives position 0,
        // and a step of -1 gives the last one.
        const long position = at == videoInputs.end() ? (step > 0 ? -1 : 0) : long(at - videoInputs.begin());
        // In C++ the remainder of a negative number is negative or zero, so the count is added and
        // the remainder taken again. With three inputs at position 0, a step of -1 gives -1, then
        // 2, then 2: the last input.
        const LONG next = videoInputs[size_t(((position + step) % count + count) % count)];
        if (FAILED(crossbar->Route(o, next)))
            continue;
        LONG inRelated = -1, inType = 0;
        // The sound that belongs to the picture follows it when both pins name a related pin. The
        // result is ignored, so a step counts as done once the video is routed.
        if (outRelated >= 0 && SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, next, &inRelated, &inType)) &&
            inRelated >= 0)
            crossbar->Route(outRelated, inRelated);
        routed = true;
    }
    crossbar->Release();
    return routed;
}

// Counts the inputs of one connector type. AddVideoInputEntries builds one channel entry for each
// input counted here.
uint8_t CDirectShowController::GetVideoSourceCount(int32_t connectorType)
{
    IAMCrossbar* crossbar = FindCrossbar();
    LONG outputs = 0, inputs = 0;
    if (!crossbar || FAILED(crossbar->get_PinCounts(&outputs, &inputs))) {
        SafeRelease(crossbar);
        return 0;
    }
    uint8_t count = 0;
    HRESULT hr = S_OK;
    for (LONG i = 0; i < inputs; ++i) {
        LONG related = 0, type = 0;
        hr = crossbar->get_CrossbarPinInfo(TRUE, i, &related, &type);
        if (SUCCEEDED(hr) && type == connectorType)
            ++count;
    }
    crossbar->Release();
    return SUCCEEDED(hr) ? count : 0;
}

// Routes the video decoder to the input with the given one-based number among those of the type,
// and the related pins with it. A number of 0, or one above the count, takes the first input of
// the type. The return value is 1 for success and 0 for failure, not an HRESULT.
int CDirectShowController::SetVideoSource(int32_t connectorType, uint8_t number)
{
    const int level = ControllerTunerLog().GetLevel();
    LogPrintfEx(level, 0, "CDirectShowController::SetVideoSource (%d, %d)\n", int(connectorType), int(number));
    IAMCrossbar* crossbar = FindCrossbar();
    LONG outputs = 0, inputs = 0;
    if (!crossbar || FAILED(crossbar->get_PinCounts(&outputs, &inputs))) {
        SafeRelease(crossbar);
        return 0;
    }
    LONG chosen = -1, firstOfType = -1, inRelated = -1, type = 0;
    for (LONG i = 0; i < inputs && chosen < 0; ++i) {
        const HRESULT hr = crossbar->get_CrossbarPinInfo(TRUE, i, &inRelated, &type);
        LogPrintfEx(level, 0,
                    "pCrossbar->get_CrossbarPinInfo(input) -> pin = %d, relatedIDX = %d, physType = %d -> result = "
                    "0x%X\n",
                    int(i), int(inRelated), int(type), unsigned(hr));
        if (FAILED(hr) || type != connectorType)
            continue;
        LogPrintfEx(level, 0, "input==physType -> Number--(%d) == 1\n", int(number));
        // The number is counted down at each input of the type. With composite inputs on pins 1
        // and 3 and number 2, pin 1 is remembered as the first and lowers the number to 1, and pin
        // 3 is then chosen. A number of 0 wraps to 255 on the first match and so ends in the
        // fallback.
        if (number == 1)
            chosen = i;
        else {
            if (firstOfType < 0)
                firstOfType = i;
            --number;
        }
    }
    if (chosen < 0) {
        LogPrintfEx(level, 0, "in (%d) = inFB (%d)\n", -1, int(firstOfType));
        chosen = firstOfType;
        // The loop has run to the last pin by now, so inRelated belongs to that pin. It is read
        // again for the fallback input, otherwise the wrong audio pin would be routed below.
        if (chosen >= 0)
            crossbar->get_CrossbarPinInfo(TRUE, chosen, &inRelated, &type);
    }
    HRESULT last = E_FAIL;
    bool attempted = false;
    // When the device has no input of the type, chosen is still -1, nothing is routed and the
    // method returns 0.
    for (LONG o = 0; o < outputs && chosen >= 0; ++o) {
        LONG outRelated = -1, outType = 0;
        if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, o, &outRelated, &outType)) ||
            outType != PhysConn_Video_VideoDecoder)
            continue;
        LogPrintfEx(level, 0, "try to route videosource (i=%d <- in=%d)\n", int(o), int(chosen));
        attempted = true;
        last = crossbar->Route(o, chosen);
        if (FAILED(last))
            continue;
        LogPrintfEx(level, 0,
                    "succeeded (0x%X) try to route related streams (relatedPinIndex_Output=%d <- "
                    "relatedPinIndex_Input=%d)\n",
                    unsigned(last), int(outRelated), int(inRelated));
        // The outcome of the related route replaces that of the video route, so 1 means that both
        // went through.
        last = crossbar->Route(outRelated, inRelated);
        LogPrintfEx(level, 0, "hr2 = 0x%X\n", unsigned(last));
        break;
    }
    crossbar->Release();
    return attempted && SUCCEEDED(last) ? 1 : 0;
}

// Routes the audio decoder on the device's crossbar and on an upstream one, where there is one. It
// succeeds when at least one of them routed something and the latest route made did not fail.
int CDirectShowController::SetAudioSource(int32_t connectorType)
{
    HRESULT last = E_FAIL;
    bool routed = false;
    if (IAMCrossbar* crossbar = FindCrossbar()) {
        routed = RouteAudioOn(crossbar, connectorType, &last);
        crossbar->Release();
    }
    if (IAMCrossbar* upstream = FindUpstreamCrossbar()) {
        routed = RouteAudioOn(upstream, connectorType, &last) || routed;
        upstream->Release();
    }
    // A tuner also has a sound mode. Stereo is set where the device offers it, mono otherwise, and
    // a device without the TV audio interface is left as it is. The results do not count towards
    // the method's answer.
    if (connectorType == PhysConn_Audio_Tuner)
        if (auto* audio = FindCaptureFilterInterface<IAMTVAudio>(m_builder, m_deviceFilter, IID_IAMTVAudio)) {
            LONG modes = 0;
            audio->GetAvailableTVAudioModes(&modes);
            audio->put_TVAudioMode(modes & AMTVAUDIO_MODE_STEREO ? AMTVAUDIO_MODE_STEREO : AMTVAUDIO_MODE_MONO);
            audio->Release();
        }
    if (!routed || FAILED(last))
        return 0;
    // The video type in use is routed once more, which also routes the related pins of its input.
    // Number 0 stands for the first input of that type.
    SetVideoSource(GetRoutedVideoInputType(), 0);
    return 1;
}

// ---- tuner ---------------------------------------------------------------------------------

IAMTVTuner* CDirectShowController::GetTVTuner()
{
    // The tuner sits before the capture filter, so the search goes upstream only. The caller owns
    // the returned reference, and null means that there is no builder, no device or no tuner.
    return FindBuilderInterface<IAMTVTuner>(m_builder, &LOOK_UPSTREAM_ONLY, m_deviceFilter, IID_IAMTVTuner);
}

HRESULT CDirectShowController::SetTunerChannel(int32_t channel)
{
    // Channel 0 is refused before the tuner is looked up. It gives the same E_FAIL as a device
    // without a tuner.
    IAMTVTuner* tuner = channel ? GetTVTuner() : nullptr;
    if (!tuner)
        return E_FAIL;
    // The value -1 selects the default video and audio subchannels.
    const HRESULT hr = tuner->put_Channel(channel, -1, -1);
    tuner->Release();
    return hr;
}

HRESULT CDirectShowController::SetTunerModeTV()
{
    IAMTVTuner* tuner = GetTVTuner();
    if (!tuner)
        return E_FAIL;
    AMTunerModeType mode = AMTUNER_MODE_DEFAULT;
    HRESULT hr = tuner->get_Mode(&mode);
    // The mode is written only when it differs or cannot be read, so a tuner already in TV mode is
    // not disturbed.
    if (FAILED(hr) || mode != AMTUNER_MODE_TV)
        hr = tuner->put_Mode(AMTUNER_MODE_TV);
    tuner->Release();
    return hr;
}

HRESULT CDirectShowController::GetChannelRange(LONG* minimum, LONG* maximum)
{
    if (!minimum || !maximum)
        return E_FAIL;
    // StartChannelScan stores the range, and from then on it is answered from memory, whatever
    // input is routed. ShowChannelPage sets both values back to -1, which makes the next call ask
    // the tuner again.
    if (m_rangeMinimum != -1 && m_rangeMaximum != -1) {
        *minimum = m_rangeMinimum, *maximum = m_rangeMaximum;
        return S_OK;
    }
    if (GetRoutedVideoInputType() != PhysConn_Video_Tuner)
        return E_FAIL;
    // The mode is set before the limits are read because a tuner's channel limits depend on the
    // mode it is in.
    SetTunerModeTV();
    IAMTVTuner* tuner = GetTVTuner();
    if (!tuner)
        return E_FAIL;
    const HRESULT hr = tuner->ChannelMinMax(minimum, maximum);
    tuner->Release();
    return hr;
}

HRESULT CDirectShowController::GetCurrentChannel(LONG* channel)
{
    // The channel is only meaningful while the tuner feeds the video decoder, so with any other
    // input routed the call fails and leaves the output alone.
    if (!channel || GetRoutedVideoInputType() != PhysConn_Video_Tuner)
        return E_FAIL;
    IAMTVTuner* tuner = GetTVTuner();
    if (!tuner)
        return E_FAIL;
    LONG video = 0, audio = 0;
    const HRESULT hr = tuner->get_Channel(channel, &video, &audio);
    tuner->Release();
    return hr;
}

namespace {

// One call on the tuner, which is released afterwards; E_FAIL without one.
template <class Call>
HRESULT WithControllerTuner(IAMTVTuner* tuner, Call call)
{
    // The helper takes over the reference that GetTVTuner returned, so the call passed in must
    // neither release the tuner nor keep it.
    if (!tuner)
        return E_FAIL;
    const HRESULT hr = call(tuner);
    tuner->Release();
    return hr;
}

} // namespace

HRESULT CDirectShowController::GetTunerCountryCode(LONG* code)
{
    if (!code || GetRoutedVideoInputType() != PhysConn_Video_Tuner)
        return E_FAIL;
    return WithControllerTuner(GetTVTuner(), [code](IAMTVTuner* t) { return t->get_CountryCode(code); });
}

HRESULT CDirectShowController::SetTunerCountryCode(LONG code)
{
    GetRoutedVideoInputType();
    if (!code)
        return E_FAIL;
    return WithControllerTuner(GetTVTuner(), [code](IAMTVTuner* t) { return t->put_CountryCode(code); });
}

HRESULT CDirectShowController::GetTunerTuningSpace(LONG* space)
{
    if (!space || GetRoutedVideoInputType() != PhysConn_Video_Tuner)
        return E_FAIL;
    return WithControllerTuner(GetTVTuner(), [space](IAMTVTuner* t) { return t->get_TuningSpace(space); });
}

HRESULT CDirectShowController::SetTunerTuningSpace(LONG space)
{
    GetRoutedVideoInputType();
    if (!space)
        return E_FAIL;
    return WithControllerTuner(GetTVTuner(), [space](IAMTVTuner* t) { return t->put_TuningSpace(space); });
}

HRESULT CDirectShowController::GetTunerInputType(TunerInputType* type)
{
    if (!type)
        return E_FAIL;
    // Input index 0 is used here and in SetTunerInputType, so both refer to the same antenna or
    // cable setting.
    return WithControllerTuner(GetTVTuner(), [type](IAMTVTuner* t) { return t->get_InputType(0, type); });
}

HRESULT CDirectShowController::SetTunerInputType(TunerInputType type)
{
    GetRoutedVideoInputType();
    SetTunerModeTV();
    return WithControllerTuner(GetTVTuner(), [type](IAMTVTuner* t) { return t->put_InputType(0, type); });
}

// The Grabster AV 350 whose switch is set steps to composite either way.
bool CDirectShowController::StepsToCompositeOnly(LONG routed)
{
    // The model is tested first, and the order matters: TestGrabsterStatusRegister writes to a
    // device register and must not run on other devices.
    if (!IsGrabsterAV350(m_deviceMoniker) || !TestGrabsterStatusRegister())
        return false;
    // The input is switched only when it is not composite already. Either way the step counts as
    // handled, and StepChannel goes no further.
    if (routed != PhysConn_Video_Composite)
        SetVideoSource(PhysConn_Video_Composite, 0);
    return true;
}

bool CDirectShowController::RouteInputWithLine(LONG type)
{
    // The answer tells only whether the video was routed. A device without a line input still
    // counts as switched.
    const bool routed = SetVideoSource(type, 0);
    SetAudioSource(PhysConn_Audio_Line);
    return routed;
}

bool CDirectShowController::TuneWithSound(LONG channel)
{
    // As with the other inputs, the sound is routed even when tuning failed, and the answer covers
    // the tuning alone.
    const bool tuned = SUCCEEDED(SetTunerChannel(channel));
    SetAudioSource(PhysConn_Audio_Tuner);
    return tuned;
}

// The tuner routed and on its first or last channel; composite without a tuner.
bool CDirectShowController::RouteTunerAt(bool ranged, LONG channel)
{
    if (!SetVideoSource(PhysConn_Video_Tuner, 0))
        return false;
    return ranged ? TuneWithSound(channel) : RouteInputWithLine(PhysConn_Video_Composite);
}

// Tuner channels, composite and S-Video form a ring. With channels 1 to 3, stepping up from 3
// gives composite, then S-Video, then channel 1, and stepping down runs through the same ring
// backwards. A device without a usable tuner range steps between the two inputs only.
bool CDirectShowController::StepChannel(bool up)
{
    const LONG routed = GetRoutedVideoInputType();
    if (StepsToCompositeOnly(routed))
        return true;
    IAMTVTuner* tuner = GetTVTuner();
    LONG minimum = 0, maximum = 0, channel = 0;
    // The limits are read from the tuner itself, not through GetChannelRange, because that one
    // fails while another input is routed and the way back from composite or S-Video needs them.
    const bool ranged = tuner && SUCCEEDED(tuner->ChannelMinMax(&minimum, &maximum));
    SafeRelease(tuner);
    switch (routed) {
    case PhysConn_Video_Tuner:
        // Only a step that stays inside the range tunes. At the edge, or when the current channel
        // cannot be read, the step leaves the tuner for the neighbouring input.
        if (ranged && SUCCEEDED(GetCurrentChannel(&channel)) && (up ? channel < maximum : channel > minimum))
            return TuneWithSound(up ? channel + 1 : channel - 1);
        return RouteInputWithLine(up ? PhysConn_Video_Composite : PhysConn_Video_SVideo);
    case PhysConn_Video_Composite:
        // Stepping down enters the tuner at its highest channel, while stepping up from S-Video
        // enters at the lowest. This keeps the two directions mirror images of each other.
        return up ? RouteInputWithLine(PhysConn_Video_SVideo) : RouteTunerAt(ranged, maximum);
    case PhysConn_Video_SVideo:
        return up ? RouteTunerAt(ranged, minimum) : RouteInputWithLine(PhysConn_Video_Composite);
    default:
        // For any other input, or when no crossbar answered, a step down is refused and a step up
        // asks for the line sound only, leaving the video route's type alone.
        if (!up)
            return false;
        SetAudioSource(PhysConn_Audio_Line);
        return true;
    }
}

bool CDirectShowController::ChannelUp() { return StepChannel(true); }
bool CDirectShowController::ChannelDown() { return StepChannel(false); }

// ---- video standard ------------------------------------------------------------------------

HRESULT CDirectShowController::SetVideoStandard(uint32_t standard)
{
    // Sets the standard on the decoder and adapts the capture format's frame time and height to
    // it. A standard of 0 asks for the country's own, which is how SetUpOpenedDevice calls it.
    uint32_t countryStandard = 0;
    int32_t countryCode = 0;
    const bool countryNtsc = GetCountryVideoStandard(&countryStandard, &countryCode, nullptr);
    if (standard == 0) {
        standard = countryStandard;
        ShowTvSystemWarning(nullptr);
    }
    // When the country lookup and IsNTSCCountry disagree, the latter wins and replaces even a
    // standard the caller named. A true answer gives NTSC M with country code 1, a false one PAL B
    // with code 49.
    if (countryNtsc != IsNTSCCountry()) {
        const bool ntsc = IsNTSCCountry();
        standard = ntsc ? AnalogVideo_NTSC_M : AnalogVideo_PAL_B;
        countryCode = ntsc ? 1 : 49;
    }
    // The tuner's country is set ahead of the device test and its result is not used, as a device
    // need not have a tuner.
    SetTunerCountryCode(countryCode);
    if (!m_deviceFilter)
        return E_POINTER;
    HRESULT hr = S_OK;
    // Only devices of this kind are asked for a decoder, and for them a missing decoder is a
    // failure. For the others hr stays S_OK, and only the format below changes.
    if ((m_deviceKind & 0xF) == DEVICE_KIND_PNP) {
        auto* decoder = FindCaptureFilterInterface<IAMAnalogVideoDecoder>(m_builder, m_deviceFilter,
                                                                          IID_IAMAnalogVideoDecoder);
        hr = decoder ? decoder->put_TVFormat(LONG(standard)) : E_NOINTERFACE;
        SafeRelease(decoder);
    }
    VideoFormatRecord format;
    GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    BITMAPINFOHEADER& bitmap = format.info.bmiHeader;
    const bool sixtyHz = standard & (AnalogVideo_NTSC_M | AnalogVideo_NTSC_M_J | AnalogVideo_NTSC_433 | 0x800);
    // Frame times are in units of 100 ns: 333667 is about 29.97 frames a second and 400000 is
    // exactly 25.
    format.info.AvgTimePerFrame = sixtyHz ? 333'667 : 400'000;
    if (sixtyHz)
        bitmap.biHeight = bitmap.biHeight == 576 ? 480 : bitmap.biHeight == 288 ? 240 : bitmap.biHeight;
    else
        bitmap.biHeight = bitmap.biHeight == 480 ? 576 : bitmap.biHeight == 240 ? 288 : bitmap.biHeight;
    // Adding 3 and clearing the two low bits rounds the byte count up to a multiple of 4, so 1001
    // would become 1004. The 64-bit product keeps large sizes from overflowing.
    bitmap.biSizeImage = DWORD((int64_t(bitmap.biBitCount / 8) * bitmap.biWidth * bitmap.biHeight + 3) & ~int64_t(3));
    SetVideoFormat(MEDIASUBTYPE_RGB24, VIDEO_FORMAT_CAPTURE_PIN, 1, format);
    // The format is set even when the decoder refused the standard, but the standard is remembered
    // only on success, so m_videoStandard keeps the last one accepted.
    if (hr >= 0)
        m_videoStandard = standard;
    return hr;
}

uint32_t CDirectShowController::GetCurrentVideoStandard()
{
    if (!m_deviceFilter)
        return 0;
    if (IsVfwDevice()) {
        VideoFormatRecord format;
        GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
        // A VfW device has no decoder to ask, so the frame time decides. 400000 divides evenly by
        // 200000 and gives PAL B, while 333667 leaves 133667 and gives NTSC M.
        m_videoStandard = format.info.AvgTimePerFrame % 200'000 == 0 ? AnalogVideo_PAL_B : AnalogVideo_NTSC_M;
        return m_videoStandard;
    }
    if (auto* decoder = FindCaptureFilterInterface<IAMAnalogVideoDecoder>(m_builder, m_deviceFilter,
                                                                          IID_IAMAnalogVideoDecoder)) {
        // When there is no decoder or it does not answer, m_videoStandard is returned as last
        // known.
        LONG standard = 0;
        if (SUCCEEDED(decoder->get_TVFormat(&standard)))
            m_videoStandard = uint32_t(standard);
        decoder->Release();
    }
    return m_videoStandard;
}

// ---- tuning channel entries and the scan ---------------------------------------------------

HRESULT CDirectShowController::SetChannel(const void* request)
{
    const auto* channelRequest = static_cast<const ChannelRequest*>(request);
    // A running scan owns the tuner, so channel requests are refused until it ends. The recorder
    // window must exist as well.
    if ((m_scanState != SCAN_IDLE && m_scanState != SCAN_TUNING_ALLOWED) ||
        !GetTvRecorderServices().GetRecorderWindow() || !channelRequest || !channelRequest->entry)
        return E_FAIL;
    const HRESULT hr = TuneEntry(*channelRequest->entry);
    // An open channel page edits what was tuned.
    if (m_channelPage && m_channelPage->GetSafeHwnd())
        m_channelPage->ShowChannel(channelRequest->entry);
    return hr;
}

// Routes and tunes what an entry describes. Input entries only switch the crossbar. For a channel
// the entry may be changed: one without a frequency receives the tuner's. Apart from the entry,
// nothing tells the caller of a failure, since the result is S_OK on each path.
HRESULT CDirectShowController::TuneEntry(CHANNEL_LIST_ENTRY& entry)
{
    if (entry.flags & CHANNEL_FLAG_SVIDEO_INPUT) {
        // The low byte gives the one-based input number SetVideoSource expects. Entry 10003 has
        // the low byte 19, and 19 less 17 selects the second S-Video input.
        SetVideoSource(PhysConn_Video_SVideo, uint8_t((entry.number & 0xFF) - 17));
        return S_OK;
    }
    if (entry.flags & CHANNEL_FLAG_COMPOSITE_INPUT) {
        SetVideoSource(PhysConn_Video_Composite, uint8_t((entry.number & 0xFF) - 27));
        return S_OK;
    }
    SetVideoSource(PhysConn_Video_Tuner, 0);
    // The channel is set before the frequency because setting a channel moves the tuner to that
    // channel's standard frequency, which would undo a finer one.
    IAMTVTuner* tuner = SUCCEEDED(SetTunerChannel(entry.number)) ? GetTVTuner() : nullptr;
    if (!tuner)
        return S_OK;
    if (entry.tuningValue) {
        KSPROPERTY_TUNER_MODE_CAPS_S caps;
        // A stored frequency outside the range of this tuner is skipped, and the channel's own
        // frequency stays in effect.
        if (SUCCEEDED(ReadTunerModeCaps(tuner, &caps)) && WithinTunerRange(caps, entry.tuningValue))
            SetTunerFrequencyFor(tuner, caps, entry.tuningValue);
    } else {
        LONG frequency = 0;
        if (SUCCEEDED(tuner->get_VideoFrequency(&frequency)))
            entry.tuningValue = frequency;
    }
    tuner->Release();
    return S_OK;
}

HRESULT CDirectShowController::SetScanState(const void* command, int32_t value)
{
    const auto* record = static_cast<const ScanCommand*>(command);
    // The caller states the record's size, and a record of another layout is refused before its
    // other fields are read.
    if (!record || record->size != sizeof(ScanCommand))
        return E_FAIL;
    // Permission to tune lasts only until the next command. Each valid command first withdraws it,
    // so command 1 can start a scan from that state, and command 4 has to grant it anew.
    if (m_scanState == SCAN_TUNING_ALLOWED)
        m_scanState = SCAN_IDLE;
    switch (record->command) {
    case 0:
        if (m_scanState != SCAN_RUNNING)
            m_scanState = SCAN_IDLE;
        break;
    case 1:
        if (m_scanState != SCAN_IDLE)
            return E_FAIL;
        m_scanFlags = uint8_t(value);
        // The flags are stored first because StartChannelScan reads them. A start that fails
        // leaves the state idle, and the caller learns of it through the state GetTuningState
        // reports.
        StartChannelScan();
        break;
    case 3:
        if (m_scanState != SCAN_RUNNING)
            return E_FAIL;
        m_scanFlags = uint8_t(value);
        StopChannelScan();
        break;
    case 4:
        // Granting permission during a scan is ignored without an error, so the scan goes on.
        if (m_scanState != SCAN_RUNNING)
            m_scanState = SCAN_TUNING_ALLOWED;
        break;
    default: break;
    }
    return S_OK;
}

HRESULT CDirectShowController::StartChannelScan()
{
    // Prepares the scan without tuning a channel: GetTuningState then does the work, one channel a
    // call. The state changes to running at the very end, so every failure on the way leaves it
    // unchanged.
    if (!GetTvRecorderServices().GetRecorderWindow())
        return E_FAIL;
    SetVideoSource(PhysConn_Video_Tuner, 0);
    LONG minimum = 0, maximum = 0;
    if (FAILED(GetChannelRange(&minimum, &maximum)))
        minimum = maximum = 0;
    m_rangeMinimum = m_scanChannel = m_scanStartChannel = minimum;
    m_rangeMaximum = maximum;
    m_tunerMinFrequency = m_tunerMaxFrequency = m_tuningGranularity = -1;
    // A value of -1 marks a frequency as unknown, so nothing from an earlier scan enters the
    // neighbour search.
    m_previousFrequency = m_currentFrequency = m_nextFrequency = m_probeFrequency = -1;
    // Bit 0 of the flags asks for fine tuning, which needs a tuner that is routed. A scan without
    // it skips these tests.
    if (m_scanFlags & 1) {
        if (GetRoutedVideoInputType() != PhysConn_Video_Tuner)
            return E_FAIL;
        IAMTVTuner* tuner = GetTVTuner();
        if (!tuner)
            return E_FAIL;
        KSPROPERTY_TUNER_MODE_CAPS_S caps;
        if (SUCCEEDED(ReadTunerModeCaps(tuner, &caps))) {
            // The first channel has no predecessor, so the lower end of the tuner's range stands
            // in as the previous frequency.
            m_tunerMinFrequency = m_previousFrequency = int32_t(caps.MinFrequency);
            m_tunerMaxFrequency = int32_t(caps.MaxFrequency);
            m_tuningGranularity = int32_t(caps.TuningGranularity);
        }
        tuner->Release();
    }
    m_scanState = SCAN_RUNNING;
    return S_OK;
}

// The channel map is saved by its store when the store learns to save.
HRESULT CDirectShowController::StopChannelScan()
{
    m_scanState = SCAN_IDLE;
    // What the scan found survives a crash of the program.
    if (m_channelStore)
        m_channelStore->SaveChannelMap();
    return S_OK;
}

HRESULT CDirectShowController::GetTuningState(void* state, int32_t step)
{
    auto* record = static_cast<TuningState*>(state);
    if (!record || record->size != sizeof(TuningState))
        return E_FAIL;
    record->state = m_scanState;
    // Any step other than 1 only queries the state and leaves the scan where it is.
    if (m_scanState != SCAN_RUNNING || step != 1)
        return S_OK;
    // The value of 100 is set in advance for the case that no channel is left. The state stays
    // running even then, and the caller ends the scan with command 3.
    record->progress = 100.0f;
    if (m_scanChannel > m_rangeMaximum || m_rangeMaximum < m_rangeMinimum)
        return S_OK;
    SetTunerChannel(m_scanChannel);
    LogPrintfEx(ControllerTunerLog().GetLevel(), 0, "\tGetTuningState: set TV Tuner Channel: %d\n", int(m_scanChannel));
    // The tuner needs time to lock before its signal is tested. Without the pause the test could
    // still see the previous channel.
    SleepOnUserClock(kTunerSettleMs);
    if (CheckSignalAndFineTune(m_scanFlags & 1))
        AddScannedChannel(m_scanChannel, m_currentFrequency);
    // The frequency passes to the next channel as its lower neighbour, whether or not a signal was
    // found. Fine tuning may have moved it.
    m_previousFrequency = m_currentFrequency;
    // The channel number is divided by a hundredth of the number of channels: with a range of 1 to
    // 125, channel 50 gives 50 / 1.25 = 40 percent.
    record->progress = float(m_scanChannel / ((m_rangeMaximum - m_rangeMinimum + 1) * 0.01));
    ++m_scanChannel;
    return S_OK;
}

bool CDirectShowController::CheckSignalAndFineTune(bool fineTune)
{
    IAMTVTuner* tuner = GetTVTuner();
    if (!tuner)
        return false;
    const int level = ControllerTunerLog().GetLevel();
    // The start value -2 equals none of the answers tested below. If SignalPresent fails without
    // writing, the channel counts as not found and no fine tuning is tried.
    LONG strength = -2, frequency = 0;
    tuner->SignalPresent(&strength);
    // The frequency is stored even without a signal, as it is the starting point of the fine
    // tuning and the previous frequency of the next channel.
    if (SUCCEEDED(tuner->get_VideoFrequency(&frequency)))
        m_currentFrequency = frequency;
    bool found = false;
    if (strength == AMTUNER_SIGNALPRESENT) {
        LogPrintfEx(level, 0, "\tsignal is present\n");
        found = true;
    } else if (strength == AMTUNER_NOSIGNAL || strength == AMTUNER_HASNOSIGNALSTRENGTH) {
        LogPrintfEx(level, 0, "\tno signal present [%d]\n", int(strength));
        // A tuner that cannot report a strength is treated like one without a signal, because the
        // search below uses the driver's status instead.
        found = fineTune && FineTuneScannedChannel(tuner);
    }
    tuner->Release();
    return found;
}

// AutoTune, then the channel's own frequency by the tuner's status, then
// the frequencies towards the neighbour channels, one tuning step apart.
bool CDirectShowController::FineTuneScannedChannel(IAMTVTuner* tuner)
{
    const int level = ControllerTunerLog().GetLevel();
    LogPrintfEx(level, 0, "\ttry finetuning\n");
    LogPrintfEx(level, 0, "\t\tuse AutoTune function\n");
    LONG autoFound = 0;
    if (SUCCEEDED(tuner->AutoTune(m_scanChannel, &autoFound)) && autoFound) {
        // The found frequency is stored in the tuner for this channel before it is read back.
        tuner->StoreAutoTune();
        // The channel keeps the frequency AutoTune settled on.
        LONG frequency = 0;
        if (SUCCEEDED(tuner->get_VideoFrequency(&frequency)))
            m_currentFrequency = frequency;
        LogPrintfEx(level, 0, "\t\tchannel found with AutoTune\n");
        return true;
    }
    LogPrintfEx(level, 0, "\t\tuse IKSProperty check base frequency\n");
    KSPROPERTY_TUNER_MODE_CAPS_S caps;
    if (FAILED(ReadTunerModeCaps(tuner, &caps)))
        return false;
    // A frequency outside the range is not an error: the tuner stays where the channel put it and
    // the status is read there. Only a refused frequency ends the search.
    if (WithinTunerRange(caps, m_currentFrequency) && FAILED(SetTunerFrequencyFor(tuner, caps, m_currentFrequency)))
        return false;
    LONG signal = 0;
    if (!ReadTunerSignal(tuner, caps, &signal))
        return false;
    if (signal) {
        LogPrintfEx(level, 0, "\t\ttry video frequency %d - TunerStatus.SignalStrength = %d\n", int(m_currentFrequency),
                    int(signal));
        return true;
    }
    LogPrintfEx(level, 0, "\t\tuse IKSProperty check neighbour frequencies\n");
    // The next channel is tuned just to learn its frequency, and the scanned one is restored at
    // once. Between the two calls the tuner is on the wrong channel, so no signal may be read
    // there.
    SetTunerChannel(m_scanChannel + 1);
    LONG next = 0;
    if (SUCCEEDED(tuner->get_VideoFrequency(&next)))
        m_nextFrequency = next;
    SetTunerChannel(m_scanChannel);
    const int64_t g = caps.TuningGranularity;
    // A granularity of 0 would be divided by below, and the probe loop would never advance.
    if (g == 0)
        return false;
    const int64_t f = m_currentFrequency, p = m_previousFrequency, q = m_nextFrequency;
    // Half the distance to the neighbour, in tuning steps and at most seven, so the search does
    // not enter the other channel's half. With a step of 62500, a neighbour 250000 away is 4 steps
    // off and gives 2, while one 7000000 away is 112 steps off and is cut from 56 to 7.
    const int64_t below = std::min<int64_t>(int64_t(double(f - p) / double(g) * 0.5), kNeighbourStepsMax);
    const int64_t above = std::min<int64_t>(int64_t(double(q - f) / double(g) * 0.5), kNeighbourStepsMax);
    // The lower end is included and the upper one is not. With 2 steps on each side the probes are
    // f - 2g, f - g, f and f + g. A neighbour on the unexpected side makes its count negative,
    // which can leave nothing to probe.
    for (int64_t probe = f - g * below; probe < f + g * above; probe += g) {
        m_probeFrequency = int32_t(probe);
        SleepOnUserClock(kNeighbourSettleMs);
        if (WithinTunerRange(caps, probe) && FAILED(SetTunerFrequencyFor(tuner, caps, probe)))
            return false;
        if (!ReadTunerSignal(tuner, caps, &signal))
            return false;
        if (signal) {
            LogPrintfEx(level, 0, "\t\ttry video frequency %d - TunerStatus.SignalStrength = %d\n", int(probe),
                        int(signal));
            // The hit replaces the channel's frequency, and GetTuningState stores it with the new
            // entry.
            m_currentFrequency = int32_t(probe);
            return true;
        }
    }
    return false;
}

HRESULT CDirectShowController::FineTuneChannel(const void* request, int32_t steps)
{
    const auto* channelRequest = static_cast<const ChannelRequest*>(request);
    IAMTVTuner* tuner = channelRequest && channelRequest->entry ? GetTVTuner() : nullptr;
    if (!tuner)
        return E_FAIL;
    CHANNEL_LIST_ENTRY& entry = *channelRequest->entry;
    // The channel is tuned first so that the tuner is on the entry's channel before its frequency
    // is shifted.
    SetTunerChannel(entry.number);
    KSPROPERTY_TUNER_MODE_CAPS_S caps;
    HRESULT hr = ReadTunerModeCaps(tuner, &caps);
    if (SUCCEEDED(hr)) {
        // Steps are counted from the entry's stored frequency, not from the tuner's present one.
        // With 200000000, a granularity of 62500 and -2 steps the result is 199875000. The sum is
        // formed in 64 bits so that a large step count cannot overflow it.
        const int64_t frequency = int64_t(entry.tuningValue) + int64_t(steps) * caps.TuningGranularity;
        if (WithinTunerRange(caps, frequency))
            hr = SetTunerFrequencyFor(tuner, caps, frequency);
        entry.tuningValue = int32_t(frequency);
    }
    tuner->Release();
    return hr;
}

// ---- the device's entries in the channel store ---------------------------------------------

HRESULT CDirectShowController::FillDeviceEntry(CHANNEL_LIST_ENTRY* entry)
{
    if (!entry)
        return E_FAIL;
    SetChannelEntryName(*entry, m_deviceName.c_str());
    // The entry is marked with the IZQTuner base of this object, and OwnDeviceEntry searches by
    // the same base. Both casts must stay alike, because another base of the object may have
    // another address.
    entry->device = static_cast<IZQTuner*>(this);
    return S_OK;
}

HRESULT CDirectShowController::SetChannelStore(CChannelListStore* store)
{
    if (!store)
        return E_FAIL;
    m_channelStore = store;
    // The result is not passed on: a store that does not hold this device's entry yet is still
    // accepted.
    AddVideoInputEntries();
    return S_OK;
}

HRESULT CDirectShowController::ShowChannelPage(void* request)
{
    const auto* page = static_cast<const ChannelPageRequest*>(request);
    if (!page || page->size != sizeof(ChannelPageRequest))
        return E_FAIL;
    // The page may change the tuner's country: its range is read again.
    m_rangeMinimum = m_rangeMaximum = -1;
    if (page->close) {
        CloseChannelPage();
        return S_OK;
    }
    // A page that is already open stays as it is, and the entry in the request is not shown.
    if (m_channelPage && m_channelPage->GetSafeHwnd())
        return S_OK;
    // Drops a page object whose window is already gone before a new one takes its place.
    CloseChannelPage();
    if (!GetTvRecorderServices().GetRecorderWindow())
        return E_FAIL;
    // The page tunes what it shows.
    SetVideoSource(PhysConn_Video_Tuner, 0);
    auto made = std::make_unique<CChannelPropertyPage_Analog>(this, CWnd::FromHandle(page->parent), m_channelStore);
    // The new page is held locally until its window exists, so a failed Create leaves no half-made
    // page in m_channelPage.
    if (!made->Create(CChannelPropertyPage_Analog::kTemplate, CWnd::FromHandle(page->parent)))
        return E_FAIL;
    made->MoveWindow(&page->rect);
    made->ShowWindow(SW_SHOW);
    // The request's entry comes first, then the store's current channel, and null when there is no
    // store.
    made->ShowChannel(page->entry ? page->entry : m_channelStore ? m_channelStore->GetCurrentChannel() : nullptr);
    m_channelPage = std::move(made);
    return S_OK;
}

void CDirectShowController::CloseChannelPage()
{
    // The window is destroyed while its object is still whole. A page that lost its window skips
    // this and is only deleted.
    if (m_channelPage && m_channelPage->GetSafeHwnd())
        m_channelPage->DestroyWindow();
    m_channelPage.reset();
}

CHANNEL_LIST_ENTRY* CDirectShowController::OwnDeviceEntry() const
{
    // Null covers both a missing store and a store without this device, so callers that get an
    // entry may use m_channelStore without testing it.
    return m_channelStore ? m_channelStore->FindDeviceByObject(static_cast<const IZQTuner*>(this)) : nullptr;
}

HRESULT CDirectShowController::AddScannedChannel(int32_t channel, int32_t frequency)
{
    CHANNEL_LIST_ENTRY* device = OwnDeviceEntry();
    if (!device)
        return E_FAIL;
    auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
    entry->type = CHANNEL_ENTRY_CHANNEL;
    // A channel of -1 stands for the first channel of the scanned range.
    entry->number = channel == -1 ? m_rangeMinimum : channel;
    entry->tuningValue = frequency;
    entry->logoId = 1;
    AddChannelEntry(entry, device, true);
    // The dialog is refreshed after each channel found, so the list grows while the scan runs.
    m_channelStore->RefreshDialog();
    return S_OK;
}

void CDirectShowController::AddChannelEntry(std::unique_ptr<CHANNEL_LIST_ENTRY>& entry, CHANNEL_LIST_ENTRY* device,
                                            bool makeNameUnique)
{
    // The store empties the entry pointer when it takes the entry over. A pointer still set means
    // that the entry was not taken, and the caller's unique_ptr then deletes it. After a takeover,
    // only held may be used.
    CHANNEL_LIST_ENTRY* held = m_channelStore->AddEntry(entry, device, makeNameUnique);
    if (entry)
        return; // the store holds an equal one
    LogPrintfEx(ControllerTunerLog().GetLevel(), 0, "Add Channel: %s\n", held->name);
    m_channelStore->LinkChild(device, nullptr, held);
}

HRESULT CDirectShowController::AddVideoInputEntries()
{
    const uint8_t svideo = GetVideoSourceCount(PhysConn_Video_SVideo);
    const uint8_t composite = GetVideoSourceCount(PhysConn_Video_Composite);
    // The count is stored before the device entry is looked up, so it is right even when the store
    // does not know the device.
    m_inputEntryCount = svideo + composite;
    CHANNEL_LIST_ENTRY* device = OwnDeviceEntry();
    if (!device)
        return E_FAIL;
    struct InputKind {
        uint8_t count;
        uint32_t flags;
        int32_t base;
        std::string name;
    };
    const InputKind kinds[] = {
        {svideo, CHANNEL_FLAG_SVIDEO_INPUT, kSvideoInputBase, LoadResStringDefault(2773, "S-Video")},
        {composite, CHANNEL_FLAG_COMPOSITE_INPUT, kCompositeInputBase, "Composite"},
    };
    CHANNEL_LIST_ENTRY* previous = nullptr;
    for (const InputKind& kind : kinds)
        for (int k = 0; k < kind.count; ++k) {
            auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
            entry->type = CHANNEL_ENTRY_CHANNEL;
            entry->flags = kind.flags;
            entry->number = kind.base + k;
            entry->logoId = 1;
            char name[kChannelNameBytes];
            if (k == kind.count - 1)
                std::snprintf(name, sizeof name, "%s", kind.name.c_str());
            else
                std::snprintf(name, sizeof name, "%s (%d)", kind.name.c_str(), k + 2); // the number less 10000 or 10010
            SetChannelEntryName(*entry, name);
            CHANNEL_LIST_ENTRY* held = m_channelStore->AddEntry(entry, device, false);
            if (!entry) {
                LogPrintfEx(ControllerTunerLog().GetLevel(), 0, "Add Channel: %s\n", held->name);
                m_channelStore->LinkChild(device, previous, held);
            }
            // An entry the store already held also becomes the previous one, so a new entry that
            // follows is still linked relative to it.
            previous = held;
        }
    return S_OK;
}

// ---- the channel archive -------------------------------------------------------------------

HRESULT CDirectShowController::ExportChannelList(const char* file)
{
    CHANNEL_LIST_ENTRY* device = OwnDeviceEntry();
    if (!device || !file)
        return E_FAIL;
    std::vector<ArchivedChannel> channels;
    for (const CHANNEL_LIST_ENTRY* child = device->firstChild; child; child = child->next)
        if (!(child->flags & CHANNEL_FLAG_INPUT))
            channels.push_back({child->settingsIndex, child->number, child->type, child->flags, child->logoId,
                                child->tuningValue, child->name});
    return WriteAnalogChannelArchive(file, m_archiveVersion, channels) ? S_OK : E_FAIL;
}

// The whole archive is read before the device's channels go, so a damaged
// file changes nothing. The channels keep the names the file gives them.
HRESULT CDirectShowController::ImportChannelList(const char* file)
{
    if (!m_channelStore || !file || !IsChannelListFile(file))
        return E_FAIL;
    CHANNEL_LIST_ENTRY* device = OwnDeviceEntry();
    if (!device)
        return E_FAIL;
    const std::optional<std::vector<ArchivedChannel>> channels = ReadAnalogChannelArchive(file);
    if (!channels)
        return E_FAIL;
    for (CHANNEL_LIST_ENTRY* child = device->firstChild; child;) {
        // The successor is read first, because the child may no longer exist after its removal.
        CHANNEL_LIST_ENTRY* next = child->next;
        if (!(child->flags & CHANNEL_FLAG_INPUT) && FAILED(m_channelStore->RemoveEntry(child)))
            return E_FAIL;
        child = next;
    }
    for (const ArchivedChannel& c : *channels) {
        // Inputs found in the file are skipped, just as the device's own inputs were spared above,
        // so the import cannot change which inputs are listed.
        if (c.flags & CHANNEL_FLAG_INPUT)
            continue;
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->settingsIndex = c.settingsIndex;
        entry->number = c.number;
        entry->type = c.type;
        entry->flags = c.flags;
        entry->logoId = c.logoId;
        entry->tuningValue = c.tuningValue;
        SetChannelEntryName(*entry, c.name.c_str());
        AddChannelEntry(entry, device, false);
    }
    // One refresh after the last channel is enough here, unlike in the scan, where the channels
    // arrive one at a time.
    m_channelStore->RefreshDialog();
    return S_OK;
}

int CDirectShowController::IsChannelListFile(std::string file) { return IsAnalogChannelArchive(file) ? 1 : 0; }
