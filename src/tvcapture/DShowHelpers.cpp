/*
 * Gives capture code shared steps on DirectShow graphs: finding pins, connecting, disconnecting
 * and removing filters, creating filters, reading tuner properties and telling what kind of device
 * a moniker stands for. The searches rest on a few index-walking templates that take a visitor and
 * release each item after its visit, so a visitor that keeps an item adds its own reference.
 * Searches therefore hand out referenced pins or filters, which the caller releases. Device
 * questions go from the moniker's display name to a device-class key, whose friendly name must
 * agree before its values are used. Besides graph and device state, nothing is kept between calls.
 */
#include "tvcapture/DShowHelpers.h"

#include "core/DebugFlags.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/media/WaveFormat.h"
#include "platform/win32/Errors.h"
#include "tvcapture/DvFilters.h"
#include "tvcapture/MediaFileSource.h"
#include "video/VideoModeInterfaces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <strings.h>

namespace {

// A reference held for the length of a call.
class HeldReference {
public:
    // Null is accepted, so callers can hold an object before they know that it exists.
    explicit HeldReference(IUnknown* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ~HeldReference()
    {
        if (m_object)
            m_object->Release();
    }
    // A copy would release the same reference a second time, so copying is ruled out.
    HeldReference(const HeldReference&) = delete;
    HeldReference& operator=(const HeldReference&) = delete;

private:
    IUnknown* m_object;
};

// Tells whether the pin is connected by the peer pointer as well as the result code. The peer is
// released at once, so the answer holds only for the moment of the call.
bool PinHasPeer(IPin* pin)
{
    IPin* peer = nullptr;
    const HRESULT hr = pin->ConnectedTo(&peer);
    const bool connected = peer != nullptr && (hr == S_OK || hr == VFW_E_NOT_CONNECTED);
    SafeRelease(peer);
    return connected;
}

// The direction is preset to input, so a pin whose query fails without writing a value counts as
// an input.
PIN_DIRECTION DirectionOf(IPin* pin)
{
    PIN_DIRECTION direction = PINDIR_INPUT;
    pin->QueryDirection(&direction);
    return direction;
}

// The first pin in the filter's order that the test takes, with a reference; S_FALSE when none does.
template <class Test>
HRESULT FindHelperPin(IBaseFilter* filter, IPin** pin, Test test)
{
    *pin = nullptr;
    // Keeps the filter alive during the walk, because the test may call into the filter's pins.
    HeldReference hold(filter);
    // Any answer other than S_OK ends the walk, success codes such as S_FALSE included.
    for (int i = 0;; ++i) {
        IPin* candidate = nullptr;
        if (filter->GetPin(i, &candidate) != S_OK)
            return S_FALSE;
        // The reference that GetPin gave passes to the caller here; a rejected candidate is
        // released below instead.
        if (test(candidate)) {
            *pin = candidate;
            return S_OK;
        }
        candidate->Release();
    }
}

// Each offered type of the pin until the visitor says stop; true when it did.
template <class Visit>
bool AnyPinMediaType(IPin* pin, Visit visit)
{
    // The type and its format block are freed after each visit, so a visitor must copy what it
    // wants to keep and must not store the reference.
    for (int i = 0;; ++i) {
        AM_MEDIA_TYPE type;
        if (pin->GetMediaType(i, &type) != S_OK)
            return false;
        const bool stop = visit(type);
        FreeMediaType(type);
        if (stop)
            return true;
    }
}

// Looks only at the pin's preferred type, index 0. A pin that offers video first and audio second
// does not count as audio here, although PinHasMajorType would find it.
bool FirstTypeHasMajor(IPin* pin, REFGUID major)
{
    AM_MEDIA_TYPE type;
    if (pin->GetMediaType(0, &type) != S_OK)
        return false;
    const bool same = type.majortype == major;
    FreeMediaType(type);
    return same;
}

// Each item an enumeration gives (with a reference for the visit) until the visit answers true; true then.
template <class Item, class Get, class Visit>
bool AnyEnumerated(Get get, Visit visit)
{
    // Items are fetched by index, so a visitor that removes an item from the graph shifts the ones
    // behind it. Such a visitor should answer true and let its caller begin a new walk.
    for (int i = 0;; ++i) {
        Item* item = nullptr;
        if (get(i, &item) != S_OK)
            return false;
        const bool stop = visit(item);
        item->Release();
        if (stop)
            return true;
    }
}

template <class Visit>
bool AnyGraphFilter(IGraphBuilder* graph, Visit visit)
{
    return AnyEnumerated<IBaseFilter>([graph](int i, IBaseFilter** filter) { return graph->GetFilter(i, filter); },
                                      visit);
}

template <class Visit>
bool AnyFilterPin(IBaseFilter* filter, Visit visit)
{
    return AnyEnumerated<IPin>([filter](int i, IPin** pin) { return filter->GetPin(i, pin); }, visit);
}

// The owning filter, with the reference that QueryPinInfo adds; the caller releases it. Null when
// the query fails.
IBaseFilter* OwnerOf(IPin* pin)
{
    PIN_INFO info{};
    return SUCCEEDED(pin->QueryPinInfo(&info)) ? info.pFilter : nullptr;
}

// GUID_NULL is the answer when the filter does not give its class. FindConnectedFilterByClass
// skips GUID_NULL in its list, so such a filter is not matched there.
CLSID ClassOf(IBaseFilter* filter)
{
    CLSID clsid = GUID_NULL;
    filter->GetClassID(&clsid);
    return clsid;
}

std::string UpperText(std::string text)
{
    // The character goes through unsigned char because toupper is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The renderer filter of a video output mode, with a reference.
HRESULT VideoModeRenderer(IUnknown* videoMode, IZqDShowVideoMode** mode, IBaseFilter** renderer)
{
    *renderer = nullptr;
    // On success both the mode and the renderer carry references that the caller releases. On
    // failure the mode is released here, so the caller has nothing to clean up and can simply
    // return.
    HRESULT hr = videoMode->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(mode));
    if (FAILED(hr))
        return hr;
    IUnknown* object = nullptr;
    hr = (*mode)->GetRendererFilter(&object);
    if (SUCCEEDED(hr) && object) {
        hr = object->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(renderer));
        object->Release();
    } else if (SUCCEEDED(hr)) {
        // A success without an object is turned into a failure, so callers can use the renderer
        // after a FAILED test alone.
        hr = E_FAIL;
    }
    if (FAILED(hr))
        SafeRelease(*mode);
    return hr;
}

} // namespace

// ---- pin search ----------------------------------------------------------------------------

HRESULT GetOutputPin(IBaseFilter* filter, IPin** pin)
{
    if (!filter || !pin)
        return E_FAIL;
    // Takes connected outputs too. The new connections of ConnectFilters use
    // GetUnconnectedOutputPin instead.
    return FindHelperPin(filter, pin, [](IPin* p) { return DirectionOf(p) == PINDIR_OUTPUT; });
}

HRESULT GetInputPin(IBaseFilter* filter, IPin** pin, BOOL unconnectedOnly)
{
    if (!filter || !pin)
        return E_FAIL;
    // With unconnectedOnly the pin must also be free. Without it the first input is taken even if
    // connected, which InsertFilterBeforeClass needs to reach the existing link.
    return FindHelperPin(filter, pin, [unconnectedOnly](IPin* p) {
        return DirectionOf(p) == PINDIR_INPUT && !(unconnectedOnly && PinHasPeer(p));
    });
}

HRESULT FindPinByMajorType(IBaseFilter* filter, GUID majorType, IPin** pin)
{
    if (!filter || !pin)
        return E_POINTER;
    // Direction and connection state play no part: the first pin whose preferred type fits is
    // returned. FindOutputPinByMajorType is the stricter search.
    return FindHelperPin(filter, pin, [&majorType](IPin* p) { return FirstTypeHasMajor(p, majorType); });
}

HRESULT FindAudioPin(IBaseFilter* filter, IPin** pin) { return FindPinByMajorType(filter, MEDIATYPE_Audio, pin); }

HRESULT FindOutputPinByMajorType(IBaseFilter* filter, GUID majorType, IPin** pin, BOOL unconnectedOnly)
{
    if (!filter)
        return E_FAIL;
    if (!pin)
        return E_POINTER;
    return FindHelperPin(filter, pin, [&](IPin* p) {
        // The cheap direction test comes first, and the media type is fetched only for pins that
        // passed the other two tests.
        return DirectionOf(p) == PINDIR_OUTPUT && !(unconnectedOnly && PinHasPeer(p)) &&
               FirstTypeHasMajor(p, majorType);
    });
}

HRESULT FindAudioOutputPin(IBaseFilter* filter, IPin** pin, BOOL unconnectedOnly)
{
    return FindOutputPinByMajorType(filter, MEDIATYPE_Audio, pin, unconnectedOnly);
}

HRESULT FindPinByName(IBaseFilter* filter, IPin** pin, LPCOLESTR name)
{
    if (!filter || !pin)
        return E_FAIL;
    // A null name is treated as an empty one and so matches only a pin with an empty name.
    const std::u16string wanted = name ? name : u"";
    return FindHelperPin(filter, pin, [&wanted](IPin* p) {
        PIN_INFO info{};
        if (FAILED(p->QueryPinInfo(&info)))
            return false;
        // QueryPinInfo adds a reference to the owning filter. Without this release each pin looked
        // at would keep the filter alive.
        SafeRelease(info.pFilter);
        return Utf8ToUtf16(info.achName) == wanted;
    });
}

HRESULT GetVideoModeRendererInputPin(IUnknown* videoMode, IPin** pin, BOOL unconnectedOnly)
{
    if (!videoMode || !pin)
        return E_POINTER;
    *pin = nullptr;
    IZqDShowVideoMode* mode = nullptr;
    IBaseFilter* renderer = nullptr;
    HRESULT hr = VideoModeRenderer(videoMode, &mode, &renderer);
    if (FAILED(hr))
        return hr;
    // The pin has its own reference, so the renderer and the mode can be released before
    // returning, whether or not a pin was found.
    hr = GetInputPin(renderer, pin, unconnectedOnly);
    renderer->Release();
    mode->Release();
    return hr;
}

// ---- media types ---------------------------------------------------------------------------

HRESULT PinHasMajorType(IPin* pin, REFGUID majorType)
{
    if (!pin)
        return E_POINTER;
    // The answer is 1 or 0 inside an HRESULT. Both pass SUCCEEDED, and 0 equals S_OK, so callers
    // must compare with 1.
    return AnyPinMediaType(pin, [&](const AM_MEDIA_TYPE& t) { return t.majortype == majorType; }) ? 1 : 0;
}

HRESULT PinHasSubtype(IPin* pin, REFGUID subtype)
{
    if (!pin)
        return E_POINTER;
    // The subtype is tested alone, whatever the major type. The answer is 1 or 0 as in
    // PinHasMajorType.
    return AnyPinMediaType(pin, [&](const AM_MEDIA_TYPE& t) { return t.subtype == subtype; }) ? 1 : 0;
}

HRESULT PinHasMajorAndFormatType(IPin* pin, REFGUID majorType, REFGUID formatType)
{
    if (!pin)
        return E_POINTER;
    // GUID_NULL is no wildcard here, unlike in DeviceOffersMediaType: a missing major or format
    // type gives 0. Both must be found in the same offered type.
    if (majorType == GUID_NULL || formatType == GUID_NULL)
        return 0;
    return AnyPinMediaType(
               pin, [&](const AM_MEDIA_TYPE& t) { return t.majortype == majorType && t.formattype == formatType; })
               ? 1
               : 0;
}

HRESULT PinOffersDv(IPin* pin)
{
    if (!pin)
        return E_FAIL;
    // Unlike the 1-or-0 tests it uses, this one answers S_OK or E_FAIL, and a null pin is also
    // E_FAIL.
    for (const GUID& dv : {MEDIASUBTYPE_dvsd, MEDIASUBTYPE_dvhd, MEDIASUBTYPE_dvsl})
        if (PinHasSubtype(pin, dv) == 1)
            return S_OK;
    return E_FAIL;
}

bool IsSameComObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return false;
    // COM promises a stable pointer only for IUnknown. Two interfaces of one object may have
    // different addresses, so both are asked for IUnknown before they are compared.
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&first));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second));
    // Two failed queries would both leave null, so a non-null first pointer is required before
    // equality counts.
    const bool same = first && first == second;
    SafeRelease(first);
    SafeRelease(second);
    return same;
}

bool PinOffersMpeg2(IPin* pin)
{
    return pin && AnyPinMediaType(pin, [](const AM_MEDIA_TYPE& t) {
               // MPEG-2 may be offered as video or as a stream, so both major types are accepted.
               // Major type and subtype must fit in the same offered type.
               return (t.majortype == MEDIATYPE_Video || t.majortype == MEDIATYPE_Stream) &&
                      (t.subtype == MEDIASUBTYPE_MPEG2_VIDEO || t.subtype == MEDIASUBTYPE_MPEG2_PROGRAM ||
                       t.subtype == MEDIASUBTYPE_MPEG2_TRANSPORT);
           });
}

// Answers 1 when a capture output of the device offers a type that fits the pattern. GUID_NULL in
// the pattern's major type, subtype or format type fits anything.
int DeviceOffersMediaType(IMoniker* device, AM_MEDIA_TYPE pattern)
{
    if (!device)
        return 0;
    // Software and class-manager devices are taken to offer any video type without being opened.
    // The two MPEG-2 subtypes named here are the exception and go on to the real check.
    const DWORD kind = GetDeviceMonikerKind(device);
    if ((kind == DEVICE_KIND_SOFTWARE || kind == DEVICE_KIND_CLASS_MANAGER) && pattern.majortype == MEDIATYPE_Video &&
        pattern.subtype != MEDIASUBTYPE_MPEG2_VIDEO && pattern.subtype != MEDIASUBTYPE_MPEG2_PROGRAM)
        return 1;
    IBindCtx* context = nullptr;
    IBaseFilter* filter = nullptr;
    CreateBindCtx(0, &context);
    // Binding creates the device's filter, the costly part of this check. A device that cannot be
    // opened answers 0, the same as one without the type.
    const HRESULT hr = device->BindToObject(context, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    SafeRelease(context);
    if (FAILED(hr) || !filter)
        return 0;
    auto matches = [&pattern](const AM_MEDIA_TYPE& t) {
        return (pattern.majortype == GUID_NULL || pattern.majortype == t.majortype) &&
               (pattern.subtype == GUID_NULL || pattern.subtype == t.subtype) &&
               (pattern.formattype == GUID_NULL || pattern.formattype == t.formattype);
    };
    const bool found = AnyFilterPin(filter, [&](IPin* pin) {
        GUID category{};
        // Only outputs in the capture or video category are asked for their types, so a preview
        // pin does not make the device count. S_OK is required because GetPinCategory answers
        // S_FALSE for a pin without properties.
        return DirectionOf(pin) == PINDIR_OUTPUT && GetPinCategory(pin, &category) == S_OK &&
               (category == PIN_CATEGORY_CAPTURE || category == KSCATEGORY_VIDEO) && AnyPinMediaType(pin, matches);
    });
    filter->Release();
    return found ? 1 : 0;
}

int IsDvDevice(IMoniker* device)
{
    // The pattern's major type is interleaved, not video, so the shortcut for software devices
    // does not apply and the device is bound for each subtype tried, up to three times.
    for (const GUID& dv : {MEDIASUBTYPE_dvsd, MEDIASUBTYPE_dvsl, MEDIASUBTYPE_dvhd}) {
        AM_MEDIA_TYPE pattern;
        pattern.majortype = MEDIATYPE_Interleaved;
        pattern.subtype = dv;
        if (DeviceOffersMediaType(device, pattern))
            return 1;
    }
    return 0;
}

// Reads picture size, frame rate, aspect and interlacing from the type of the pin's connection.
// Outputs are written only when their value is known, so callers should preset them. An
// unconnected pin gives S_OK with everything unchanged.
HRESULT GetPinVideoInfo(IPin* pin, RECT* size, double* framesPerSecond, double* pictureAspect, DWORD* interlaceFlags,
                        BITMAPINFOHEADER* header)
{
    if (!pin || !size)
        return E_POINTER;
    AM_MEDIA_TYPE type;
    if (FAILED(pin->ConnectionMediaType(&type)))
        return S_OK;
    // The MPEG-1 format block begins with a VIDEOINFOHEADER and the MPEG-2 one with a
    // VIDEOINFOHEADER2, so each pair can be read through its common header.
    const bool oldHeader = type.formattype == FORMAT_MPEGVideo || type.formattype == FORMAT_VideoInfo;
    const bool newHeader = type.formattype == FORMAT_MPEG2Video || type.formattype == FORMAT_VideoInfo2;
    const size_t needed = oldHeader ? sizeof(VIDEOINFOHEADER) : sizeof(VIDEOINFOHEADER2);
    // The block must be at least as long as the header read from it; a shorter or missing block
    // leaves the outputs untouched.
    if ((oldHeader || newHeader) && type.pbFormat && type.cbFormat >= needed) {
        int64_t timePerFrame;
        BITMAPINFOHEADER bitmap;
        if (oldHeader) {
            const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
            timePerFrame = info->AvgTimePerFrame, bitmap = info->bmiHeader;
        } else {
            const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
            timePerFrame = info->AvgTimePerFrame, bitmap = info->bmiHeader;
            // Only the newer header carries an aspect ratio and interlace flags. 16 and 9 give
            // about 1.778, and a zero divisor leaves the caller's value.
            if (pictureAspect && info->dwPictAspectRatioY)
                *pictureAspect = double(info->dwPictAspectRatioX) / info->dwPictAspectRatioY;
            if (interlaceFlags)
                *interlaceFlags = info->dwInterlaceFlags;
        }
        // Only right and bottom are set. The height is copied with its sign, which is negative for
        // top-down bitmaps.
        size->right = bitmap.biWidth;
        size->bottom = bitmap.biHeight;
        if (header)
            *header = bitmap;
        // The frame time is in units of 100 ns: 400,000 gives 25 frames per second and 333,667
        // gives about 29.97. Zero means unknown and is skipped.
        if (framesPerSecond && timePerFrame)
            *framesPerSecond = 10'000'000.0 / double(timePerFrame);
    }
    FreeMediaType(type);
    return S_OK;
}

bool IsDvCaptureFilterClassId(REFCLSID clsid)
{
    static constexpr CLSID kDvFilter = {0xB9C7DA5C, 0x0ADE, 0x459A, {0x87, 0xFB, 0x61, 0x43, 0x8A, 0x8F, 0x67, 0x26}};
    return clsid == kDvFilter;
}

// S_FALSE means that the pin has no property set, in which case *category is not written. Test for
// S_OK, not SUCCEEDED, before using the category.
HRESULT GetPinCategory(IPin* pin, GUID* category)
{
    if (!pin || !category)
        return E_POINTER;
    IKsPropertySet* properties = nullptr;
    if (FAILED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties))))
        return S_FALSE;
    DWORD returned = 0;
    const HRESULT hr = properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, category, sizeof(GUID),
                                       &returned);
    properties->Release();
    return hr;
}

// ---- connection ----------------------------------------------------------------------------

namespace {

// The connection of two found pins, as ConnectFilters makes it.
HRESULT ConnectHelperPins(IGraphBuilder* graph, IPin* output, IPin* input, AM_MEDIA_TYPE* type, BOOL direct)
{
    // In direct mode the type is both request and result: a set major type is asked for, and after
    // S_OK the type agreed on replaces it. Without direct the type is neither read nor written.
    HRESULT hr;
    if (direct && type && type->majortype != GUID_NULL) {
        hr = graph->ConnectDirect(output, input, type);
        // The format block of the request is given up even when the connection fails, so a caller
        // that wants to retry with it must build the type again.
        FreeMediaType(*type);
    } else if (direct) {
        hr = graph->ConnectDirect(output, input, nullptr);
    } else {
        hr = graph->Connect(output, input);
    }
    // The old contents are freed before the agreed type is written over them, which would
    // otherwise lose the format block.
    if (type && hr == S_OK && direct) {
        FreeMediaType(*type);
        input->ConnectionMediaType(type);
    }
    return hr;
}

// An upstream pin already found to the first free input of downstream.
HRESULT ConnectPinToFilter(IGraphBuilder* graph, IPin* output, IBaseFilter* downstream, BOOL direct,
                           AM_MEDIA_TYPE* connectionType)
{
    IPin* input = nullptr;
    // Only free inputs are considered. S_FALSE from the search goes straight to the caller, so "no
    // free input" still passes a SUCCEEDED test.
    HRESULT hr = GetInputPin(downstream, &input, TRUE);
    if (hr != S_OK)
        return hr;
    hr = direct ? graph->ConnectDirect(output, input, nullptr) : graph->Connect(output, input);
    // Here connectionType is output only and is not freed first, so the caller should pass one
    // that owns no format block. It is filled only for a successful direct connection.
    if (SUCCEEDED(hr) && direct && connectionType)
        input->ConnectionMediaType(connectionType);
    input->Release();
    return hr;
}

} // namespace

HRESULT ConnectFilters(IGraphBuilder* graph, IBaseFilter* upstream, IBaseFilter* downstream, AM_MEDIA_TYPE* type,
                       BOOL direct)
{
    // A null argument gives S_FALSE, the same answer as a missing free input. It passes SUCCEEDED,
    // so only S_OK tells for sure that pins were joined.
    if (!graph || !upstream || !downstream)
        return S_FALSE;
    // Connecting calls into both filters and may rearrange the graph, so all three objects are
    // held until the pins are released.
    HeldReference holdUp(upstream), holdDown(downstream), holdGraph(graph);
    IPin* output = nullptr;
    HRESULT hr = GetUnconnectedOutputPin(upstream, &output);
    if (hr != S_OK)
        return hr;
    IPin* input = nullptr;
    hr = GetInputPin(downstream, &input, TRUE);
    if (hr == S_OK) {
        hr = ConnectHelperPins(graph, output, input, type, direct);
        input->Release();
    }
    output->Release();
    return hr;
}

HRESULT ConnectFiltersByMajorType(IGraphBuilder* graph, IBaseFilter* upstream, GUID majorType, IBaseFilter* downstream,
                                  BOOL direct, AM_MEDIA_TYPE* connectionType)
{
    if (!graph || !upstream || !downstream)
        return S_FALSE;
    HeldReference holdUp(upstream), holdDown(downstream), holdGraph(graph);
    IPin* output = nullptr;
    // The search checks only the first type each pin offers, so majorType must be the pin's
    // preferred one.
    HRESULT hr = FindPinByMajorType(upstream, majorType, &output);
    if (hr != S_OK)
        return hr;
    hr = ConnectPinToFilter(graph, output, downstream, direct, connectionType);
    output->Release();
    return hr;
}

HRESULT ConnectFiltersByPinId(IGraphBuilder* graph, IBaseFilter* upstream, LPCOLESTR pinId, IBaseFilter* downstream,
                              BOOL direct, AM_MEDIA_TYPE* connectionType)
{
    if (!graph || !upstream || !downstream || !pinId)
        return S_FALSE;
    HeldReference holdUp(upstream), holdDown(downstream), holdGraph(graph);
    IPin* output = nullptr;
    // Despite the parameter's name, pinId is compared with the pin name in PIN_INFO, since the
    // search is FindPinByName.
    HRESULT hr = FindPinByName(upstream, &output, pinId);
    if (hr != S_OK)
        return hr;
    hr = ConnectPinToFilter(graph, output, downstream, direct, connectionType);
    output->Release();
    return hr;
}

HRESULT ConnectFilterToVideoModeRenderer(IGraphBuilder* graph, IBaseFilter* upstream, IUnknown* videoMode,
                                         AM_MEDIA_TYPE* type, BOOL direct)
{
    if (!graph || !upstream || !videoMode)
        return E_POINTER;
    IZqDShowVideoMode* mode = nullptr;
    IBaseFilter* renderer = nullptr;
    HRESULT hr = VideoModeRenderer(videoMode, &mode, &renderer);
    if (FAILED(hr))
        return hr;
    hr = ConnectFilters(graph, upstream, renderer, type, direct);
    // The mode is told to connect after the filters have been joined; when joining fails the mode
    // is left alone.
    if (SUCCEEDED(hr))
        hr = mode->Connect(0);
    renderer->Release();
    mode->Release();
    return hr;
}

// Puts a new filter into the link that feeds the target: finds the target, creates the filter,
// breaks the link, then joins upstream to new and new to target. For A -> T the result is A -> N
// -> T.
HRESULT InsertFilterBeforeClass(IGraphBuilder* graph, const char* module, REFCLSID newClass, REFCLSID targetClass,
                                AM_MEDIA_TYPE* type, LPCOLESTR name, IBaseFilter** newFilter)
{
    if (!graph || !newFilter)
        return E_POINTER;
    *newFilter = nullptr;
    IBaseFilter* target = nullptr;
    BYTE found = 0;
    // This search accepts only filters with a connected output, so a target at the end of a chain
    // is not found and gives E_FAIL.
    FindConnectedFilterByClass(graph, targetClass, GUID_NULL, GUID_NULL, GUID_NULL, &target, &found);
    if (!target)
        return E_FAIL;
    IBaseFilter* made = nullptr;
    HRESULT hr = module ? AddFilterFromModule(graph, module, newClass, &made, name, nullptr, IID_IUnknown)
                        : AddFilterByCLSID(graph, newClass, &made, name, nullptr, IID_IUnknown);
    if (FAILED(hr)) {
        target->Release();
        return hr;
    }
    // One reference goes to the caller and the other is dropped at the end. *newFilter therefore
    // stays set, and must be released by the caller, even when a later step fails.
    made->AddRef();
    *newFilter = made;
    IPin* targetInput = nullptr;
    IPin* upstreamPin = nullptr;
    IBaseFilter* upstream = nullptr;
    // FALSE is needed because the target's input is already connected; a search for free pins
    // would pass over it.
    hr = GetInputPin(target, &targetInput, FALSE);
    if (hr == S_OK && SUCCEEDED(hr = targetInput->ConnectedTo(&upstreamPin)) && upstreamPin) {
        upstream = OwnerOf(upstreamPin);
        // ConnectFilters looks for unconnected pins only, so the old link has to go before either
        // new link can be made.
        DisconnectPinAndPeer(graph, targetInput);
        // The same type serves both links. After the first succeeds it holds the type agreed on
        // there, and the second link then asks for exactly that type.
        hr = ConnectFilters(graph, upstream, made, type, TRUE);
        if (SUCCEEDED(hr))
            hr = ConnectFilters(graph, made, target, type, TRUE);
    }
    SafeRelease(upstream);
    SafeRelease(upstreamPin);
    SafeRelease(targetInput);
    made->Release();
    target->Release();
    return hr;
}

// ---- disconnection and removal -------------------------------------------------------------

HRESULT DisconnectPinAndPeer(IGraphBuilder* graph, IPin* pin)
{
    if (!pin)
        return E_POINTER;
    IPin* peer = nullptr;
    HRESULT hr = S_OK;
    // A connection is recorded at both ends, so both pins are disconnected, the peer first. If the
    // peer refuses, this pin is left as it is. An unconnected pin gives S_OK.
    if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
        hr = peer->Disconnect();
        if (SUCCEEDED(hr))
            hr = pin->Disconnect();
        peer->Release();
    }
    (void)graph;
    return hr;
}

// Works with RemoveDownstreamFilters in a recursion that clears a branch from its far end. For A
// -> B -> C, called with A's output, it removes C, then B, and leaves A.
void RemoveDownstreamOfPin(IGraphBuilder* graph, IPin* pin)
{
    if (!graph || !pin)
        return;
    IPin* peer = nullptr;
    if (FAILED(pin->ConnectedTo(&peer)) || !peer)
        return;
    // A peer that is an input means that this pin is an output. Input pins are ignored, which
    // keeps the recursion from running back upstream.
    if (DirectionOf(peer) == PINDIR_INPUT) {
        if (IBaseFilter* next = OwnerOf(peer)) {
            // The filters behind the next one go first, while its output connections still exist
            // to lead to them.
            RemoveDownstreamFilters(graph, next);
            peer->Disconnect();
            pin->Disconnect();
            graph->RemoveFilter(next);
            next->Release();
        }
    }
    peer->Release();
}

// The pointer is taken by reference so that the release works on the caller's own variable.
// Without a graph the filter is still released.
void RemoveAndReleaseFilter(IGraphBuilder* graph, IBaseFilter*& filter)
{
    if (filter && graph)
        RemoveFilterFromGraph(graph, filter);
    SafeRelease(filter);
}

HRESULT ConnectPins(IGraphBuilder* graph, IPin* output, IPin* input)
{
    // A direct connection is tried first because it adds nothing. Connect may put converting
    // filters in between and is used only when the two pins cannot agree alone.
    const HRESULT hr = graph->ConnectDirect(output, input, nullptr);
    return SUCCEEDED(hr) ? hr : graph->Connect(output, input);
}

void RemoveDownstreamFilters(IGraphBuilder* graph, IBaseFilter* filter)
{
    if (!graph || !filter)
        return;
    HeldReference holdFilter(filter), holdGraph(graph);
    // The visitor answers false so that every pin is visited. Only what lies behind the outputs is
    // removed; the filter itself stays in the graph.
    AnyFilterPin(filter, [graph](IPin* pin) {
        RemoveDownstreamOfPin(graph, pin);
        return false;
    });
}

HRESULT RemoveUnconnectedFilters(IGraphBuilder* graph, int* removed)
{
    // The counter is cleared before the graph is checked, so it is valid even when E_POINTER comes
    // back.
    if (removed)
        *removed = 0;
    if (!graph)
        return E_POINTER;
    HeldReference holdGraph(graph);
    // Each removal changes the order: the walk starts again.
    while (AnyGraphFilter(graph, [&](IBaseFilter* filter) {
        // A filter that is still connected or refuses removal is passed over. The outer loop ends
        // with a full walk that removed nothing, so a refusing filter cannot keep it running.
        const bool connected = AnyFilterPin(filter, [](IPin* pin) { return PinHasPeer(pin); });
        if (connected || FAILED(RemoveFilterFromGraph(graph, filter)))
            return false;
        if (removed)
            ++*removed;
        return true;
    }))
        ;
    return S_OK;
}

HRESULT RemoveAllFilters(IGraphBuilder* graph)
{
    if (!graph)
        return E_POINTER;
    HeldReference holdGraph(graph);
    // Each walk stops at the first filter that could be removed and a new one starts, as indexes
    // have shifted. The loop ends when no remaining filter lets itself be removed.
    while (
        AnyGraphFilter(graph, [graph](IBaseFilter* filter) { return SUCCEEDED(RemoveFilterFromGraph(graph, filter)); }))
        ;
    return S_OK;
}

HRESULT FindOtherRendererFilter(IGraphBuilder* graph, IBaseFilter** filter, REFCLSID clsid)
{
    if (!graph || !filter)
        return E_POINTER;
    *filter = nullptr;
    // Seeks an active renderer whose class is not clsid, and notes whether one of class clsid is
    // active as well. The result code depends on both findings.
    bool sawOwnClass = false;
    AnyGraphFilter(graph, [&](IBaseFilter* candidate) {
        bool connectedInput = false, connectedOutput = false;
        AnyFilterPin(candidate, [&](IPin* pin) {
            if (PinHasPeer(pin))
                (DirectionOf(pin) == PINDIR_INPUT ? connectedInput : connectedOutput) = true;
            return false;
        });
        // A renderer is recognised by its connections: at least one connected input and no
        // connected output. Idle filters and those in mid-chain are skipped.
        if (!connectedInput || connectedOutput)
            return false;
        if (ClassOf(candidate) == clsid) {
            sawOwnClass = true;
        } else {
            // A later match replaces an earlier one, whose reference must be dropped first. With
            // several other renderers the last in graph order is returned.
            SafeRelease(*filter);
            candidate->AddRef();
            *filter = candidate;
        }
        return false;
    });
    if (!*filter)
        return S_FALSE;
    // E_INVALIDARG means that another renderer was found but none of class clsid. *filter is set
    // and referenced in that case too, so the caller must release it even on this failure.
    return sawOwnClass ? S_OK : E_INVALIDARG;
}

HRESULT RemoveFilterChainUpstream(IGraphBuilder* graph, IBaseFilter* filter)
{
    if (!graph || !filter)
        return E_POINTER;
    int inputs = 0, outputs = 0;
    CountFilterPins(filter, &inputs, &outputs);
    // A filter with more than one output, connected or not, may feed other branches, so it is
    // kept. For source -> splitter -> decoder -> renderer, a call on the renderer removes the
    // renderer and the decoder and stops at a splitter with two outputs.
    if (outputs > 1)
        return E_INVALIDARG;
    HeldReference holdFilter(filter), holdGraph(graph);
    std::vector<IBaseFilter*> upstream;
    AnyFilterPin(filter, [&](IPin* pin) {
        IPin* peer = nullptr;
        if (DirectionOf(pin) == PINDIR_INPUT && SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            // The owners are collected with their references before the links are cut, since
            // afterwards the pins no longer lead to them.
            if (IBaseFilter* owner = OwnerOf(peer))
                upstream.push_back(owner);
            peer->Disconnect();
            pin->Disconnect();
            peer->Release();
        }
        return false;
    });
    graph->RemoveFilter(filter);
    for (IBaseFilter* owner : upstream) {
        // The result is ignored on purpose of the walk: a filter with several outputs refuses and
        // simply ends that branch, while the whole call still answers S_OK.
        RemoveFilterChainUpstream(graph, owner);
        owner->Release();
    }
    return S_OK;
}

HRESULT RemoveOtherRendererChain(IGraphBuilder* graph, REFCLSID clsid)
{
    IBaseFilter* other = nullptr;
    HRESULT hr = FindOtherRendererFilter(graph, &other, clsid);
    // The chain is removed only when both renderers are active. If only the other one is there,
    // the search fails with E_INVALIDARG, the chain stays and just the reference is released.
    if (SUCCEEDED(hr) && other)
        hr = RemoveFilterChainUpstream(graph, other);
    SafeRelease(other);
    return hr;
}

namespace {
HRESULT CleanUpVideoMode(IGraphBuilder* graph, IUnknown* videoMode, uint32_t flags)
{
    // The graph is required but not used further; the video mode's own Destroy does the work,
    // steered by the flags.
    if (!graph || !videoMode)
        return E_POINTER;
    IZqVideoMode* mode = nullptr;
    HRESULT hr = videoMode->QueryInterface(IID_IZqVideoMode, reinterpret_cast<void**>(&mode));
    if (FAILED(hr))
        return hr;
    hr = mode->Destroy(flags);
    mode->Release();
    return hr;
}
} // namespace

HRESULT DisconnectVideoModeRenderer(IGraphBuilder* graph, IUnknown* videoMode)
{
    return CleanUpVideoMode(graph, videoMode, 2);
}

HRESULT RemoveVideoModeRenderer(IGraphBuilder* graph, IUnknown* videoMode)
{
    return CleanUpVideoMode(graph, videoMode, 1);
}

// ---- filter creation -----------------------------------------------------------------------

namespace {
HRESULT AddMadeFilter(IGraphBuilder* graph, IBaseFilter* made, IBaseFilter** filter, LPCOLESTR name, void** object,
                      REFIID iid)
{
    // Takes over the reference to `made`: it ends in *filter, or is released when the graph
    // refuses the filter. With a null graph the filter is created but added nowhere.
    if (graph) {
        const HRESULT hr = graph->AddFilter(made, Utf16ToUtf8(name).c_str());
        if (FAILED(hr)) {
            made->Release();
            *filter = nullptr;
            return hr;
        }
    }
    *filter = made;
    // A missing extra interface does not change the result. S_OK speaks only for the filter, so
    // callers must check *object themselves.
    if (object)
        made->QueryInterface(iid, object);
    return S_OK;
}
} // namespace

HRESULT AddFilterByCLSID(IGraphBuilder* graph, CLSID clsid, IBaseFilter** filter, LPCOLESTR name, void** object,
                         IID iid)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    IBaseFilter* made = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                        reinterpret_cast<void**>(&made));
    if (FAILED(hr))
        return hr;
    return AddMadeFilter(graph, made, filter, name, object, iid);
}

HRESULT AddFilterByCLSIDRegistering(IGraphBuilder* graph, const char* module, CLSID clsid, IBaseFilter** filter,
                                    LPCOLESTR name, void** object, IID iid)
{
    const HRESULT hr = AddFilterByCLSID(graph, clsid, filter, name, object, iid);
    // Without a module name there is nothing to look up, so the first failure is final.
    if (SUCCEEDED(hr) || !module)
        return hr;
    RegisterModuleFromRegFolder(module, "ax");
    // The second and last try is made whatever the module lookup answered, and its result is the
    // one returned.
    return AddFilterByCLSID(graph, clsid, filter, name, object, iid);
}

HRESULT AddFilterFromModule(IGraphBuilder* graph, const char* module, CLSID clsid, IBaseFilter** filter, LPCOLESTR name,
                            void** object, IID iid)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    // The module name serves only for this check; the filter itself is created by class id alone.
    // If the check fails, *filter stays null.
    const HRESULT hr = CheckFilterModuleClass(module, clsid);
    return FAILED(hr) ? hr : AddFilterByCLSID(graph, clsid, filter, name, object, iid);
}

namespace {
// Hands the file name, made wide, to the filter's interface of the given id;
// E_FAIL without that interface or without a name.
template <class Interface, class Call>
HRESULT CallWithWideFileName(IBaseFilter* filter, REFIID iid, const char* fileName, Call call)
{
    if (!filter)
        return E_POINTER;
    Interface* target = nullptr;
    if (FAILED(filter->QueryInterface(iid, reinterpret_cast<void**>(&target))))
        return E_FAIL;
    // A null file name gives a null copy and so E_FAIL. The copy exists only for the length of the
    // call and is freed with delete[] to match AnsiToWide.
    OLECHAR* wide = AnsiToWide(fileName);
    const HRESULT hr = wide ? call(target, wide) : E_FAIL;
    delete[] wide;
    target->Release();
    return hr;
}
} // namespace

HRESULT SetFileSinkName(IBaseFilter* filter, const char* fileName)
{
    return CallWithWideFileName<IFileSinkFilter>(
        filter, IID_IFileSinkFilter, fileName,
        [](IFileSinkFilter* sink, OLECHAR* name) { return sink->SetFileName(name, nullptr); });
}

HRESULT LoadFileSource(IBaseFilter* filter, const char* fileName)
{
    return CallWithWideFileName<IFileSourceFilter>(
        filter, IID_IFileSourceFilter, fileName,
        [](IFileSourceFilter* source, OLECHAR* name) { return source->Load(name, nullptr); });
}

// ---- graph control and inspection ----------------------------------------------------------

HRESULT SetGraphSyncSource(IGraphBuilder* graph, IUnknown* clock)
{
    // Both the graph's IMediaFilter and the object's IReferenceClock are needed before the clock
    // is set; whichever was obtained is released afterwards.
    if (!graph || !clock)
        return E_POINTER;
    IMediaFilter* media = nullptr;
    IReferenceClock* reference = nullptr;
    HRESULT hr = graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&media));
    if (SUCCEEDED(hr))
        hr = clock->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&reference));
    if (SUCCEEDED(hr))
        hr = media->SetSyncSource(reference);
    SafeRelease(reference);
    SafeRelease(media);
    // Failures are folded into E_POINTER except running out of memory, so a caller cannot tell a
    // missing interface from a refused clock.
    return FAILED(hr) && hr != E_OUTOFMEMORY ? E_POINTER : hr;
}

HRESULT FindConnectedFilterByClass(IGraphBuilder* graph, CLSID first, CLSID second, CLSID third, CLSID fourth,
                                   IBaseFilter** filter, BYTE* found)
{
    // Both outputs are cleared before the graph is checked, since they, not the return value, tell
    // whether something was found: S_OK comes back either way.
    if (found)
        *found = 0;
    if (filter)
        *filter = nullptr;
    if (!graph)
        return E_POINTER;
    const CLSID wanted[] = {first, second, third, fourth};
    AnyGraphFilter(graph, [&](IBaseFilter* candidate) {
        return AnyFilterPin(candidate, [&](IPin* pin) {
            // A filter counts only when one of its outputs is connected. Filters that end a chain
            // or stand unconnected are not found, even if their class fits.
            if (DirectionOf(pin) != PINDIR_OUTPUT || !PinHasPeer(pin))
                return false;
            const CLSID own = ClassOf(candidate);
            for (const CLSID& clsid : wanted)
                if (clsid != GUID_NULL && clsid == own) {
                    if (filter) {
                        candidate->AddRef();
                        *filter = candidate;
                    }
                    if (found)
                        *found = 1;
                    return true;
                }
            return false;
        });
    });
    return S_OK;
}

// Fetches the control and seeking interfaces and the length of the graph in two units. Interfaces
// already obtained stay with the caller even when a later step fails.
HRESULT GetGraphControlAndDuration(IGraphBuilder* graph, IMediaControl** control, IMediaSeeking** seeking,
                                   LONGLONG* mediaTime, LONGLONG* frames, GUID finalFormat)
{
    if (!graph)
        return E_POINTER;
    if (control) {
        const HRESULT hr = graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(control));
        if (FAILED(hr))
            return hr;
    }
    // Seeking is optional: without it the call still succeeds if the control interface was asked
    // for, and the two durations are left unwritten.
    if (!seeking || FAILED(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(seeking))))
        return control ? S_OK : E_FAIL;
    LONGLONG ignored = 0;
    // GetDuration answers in the current time format, so the format is set before each reading.
    // Ten seconds at 25 frames per second read as 100,000,000 units of 100 ns, then as 250 frames.
    HRESULT hr = (*seeking)->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    if (SUCCEEDED(hr))
        hr = (*seeking)->GetDuration(mediaTime ? mediaTime : &ignored);
    if (SUCCEEDED(hr))
        hr = (*seeking)->SetTimeFormat(&TIME_FORMAT_FRAME);
    if (SUCCEEDED(hr))
        hr = (*seeking)->GetDuration(frames ? frames : &ignored);
    // The caller's format is set last, and only if all readings worked. After a failure the graph
    // may still be in one of the two formats used above.
    if (SUCCEEDED(hr))
        hr = (*seeking)->SetTimeFormat(&finalFormat);
    return hr;
}

namespace {
bool IsPcmWaveType(const AM_MEDIA_TYPE& type)
{
    // The format tag is the first field of the wave format, so two bytes are enough to decide.
    // They are copied out because the byte block need not be aligned for a WORD.
    WORD tag = 0;
    if (type.formattype != FORMAT_WaveFormatEx || !type.pbFormat || type.cbFormat < sizeof(tag))
        return false;
    std::memcpy(&tag, type.pbFormat, sizeof(tag));
    return tag == WAVE_FORMAT_PCM;
}
} // namespace

HRESULT FindPcmSeekingPin(IGraphBuilder* graph, IMediaSeeking** seeking, AM_MEDIA_TYPE* type)
{
    if (!graph || !seeking || !type)
        return E_POINTER;
    *seeking = nullptr;
    *type = AM_MEDIA_TYPE{};
    // Stops at the first connected pin that carries PCM and supports seeking. On success the type
    // keeps its format block, which the caller must free, and *seeking has a reference.
    AnyGraphFilter(graph, [&](IBaseFilter* filter) {
        return AnyFilterPin(filter, [&](IPin* pin) {
            if (FAILED(pin->ConnectionMediaType(type)))
                return false;
            if (IsPcmWaveType(*type) &&
                SUCCEEDED(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(seeking))))
                return true;
            // A type that did not fit is freed and reset before the next pin fills it again; after
            // a failed search the caller gets an empty type.
            FreeMediaType(*type);
            *type = AM_MEDIA_TYPE{};
            return false;
        });
    });
    return *seeking ? S_OK : E_FAIL;
}

namespace {
// Adds to the counters without clearing them, so callers must start them at 0. With connectedOnly,
// pins without a peer are left out.
HRESULT CountPins(IBaseFilter* filter, int* inputs, int* outputs, bool connectedOnly)
{
    if (!filter || !inputs || !outputs)
        return E_POINTER;
    AnyFilterPin(filter, [&](IPin* pin) {
        if (!connectedOnly || PinHasPeer(pin))
            ++*(DirectionOf(pin) == PINDIR_INPUT ? inputs : outputs);
        return false;
    });
    return S_OK;
}

// The text form of a graph: its filters, their pins and what each pin is connected to.
std::string DescribeGraph(IGraphBuilder* graph)
{
    // Each filter takes one line and each pin an indented one, such as "  out Output ->
    // Renderer.Input" followed by the connection's subtype. A free pin's line ends after its name.
    std::string text;
    AnyGraphFilter(graph, [&](IBaseFilter* filter) {
        text += std::string(filter->GetFilterName()) + " " + GuidToString(ClassOf(filter)) + "\n";
        AnyFilterPin(filter, [&](IPin* pin) {
            PIN_INFO info{};
            pin->QueryPinInfo(&info);
            SafeRelease(info.pFilter);
            text += std::string("  ") + (info.dir == PINDIR_INPUT ? "in  " : "out ") + info.achName;
            IPin* peer = nullptr;
            if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
                PIN_INFO other{};
                peer->QueryPinInfo(&other);
                AM_MEDIA_TYPE type;
                std::string subtype;
                if (SUCCEEDED(pin->ConnectionMediaType(&type))) {
                    subtype = GuidToString(type.subtype);
                    FreeMediaType(type);
                }
                // The peer's owner is asked for its name before its reference is dropped below. If
                // the query gave no owner, a question mark stands in its place.
                text += std::string(" -> ") + (other.pFilter ? other.pFilter->GetFilterName() : "?") + "." +
                        other.achName + " " + subtype;
                SafeRelease(other.pFilter);
                peer->Release();
            }
            text += "\n";
            return false;
        });
        return false;
    });
    return text;
}

std::filesystem::path UserLogFolder()
{
    // An empty variable counts as unset. The order is XDG_STATE_HOME, then .local/state under
    // HOME, then the same path under /tmp.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state)
        return std::filesystem::path(state) / "tev4";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / ".local/state/tev4";
}
} // namespace

HRESULT CountFilterPins(IBaseFilter* filter, int* inputs, int* outputs)
{
    return CountPins(filter, inputs, outputs, false);
}

HRESULT CountConnectedPins(IBaseFilter* filter, int* inputs, int* outputs)
{
    return CountPins(filter, inputs, outputs, true);
}

HRESULT SaveGraphFile(IGraphBuilder* graph, LPCOLESTR path, const char* heading)
{
    if (!graph)
        return E_POINTER;
    // Dumps are written only when the debug flag is on. They are an extra, so a missing path or a
    // file that cannot be opened still gives S_OK.
    if (!(ProgramDebugFlags() & DEBUG_GRAPH_DUMPS) || !path)
        return S_OK;
    // Only the file name counts ("C:\DShow_Preview_Graph.grf" gives "DShow_Preview_Graph.grf").
    std::string name = Utf16ToUtf8(path);
    // With no separator the search gives npos, and adding 1 wraps it to 0, so the whole name is
    // kept.
    name = name.substr(name.find_last_of("\\/") + 1);
    // These names stand for no file or for a folder, so nothing is written for them.
    if (name.empty() || name == "." || name == "..")
        return S_OK;
    const std::filesystem::path folder = UserLogFolder();
    // The error-code form is used so that a folder that cannot be created does not throw; opening
    // the file then fails and ends the call.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path file = folder / name;
    // An earlier dump of the same name is overwritten. O_NOFOLLOW makes the open fail when the
    // name is a symbolic link, so the link's target is not truncated.
    const int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return S_OK;
    // The mode given to open applies only to a newly created file. This also limits an existing
    // one to its owner before text is written.
    fchmod(fd, 0600);
    const std::string text = (heading ? heading : "") + DescribeGraph(graph);
    const ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
    return S_OK;
}

// ---- kernel-streaming properties -----------------------------------------------------------

namespace {
HRESULT PropertySetOf(IUnknown* object, IKsPropertySet** properties)
{
    return object->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(properties));
}

// The tuner property, when property 1 (mode capabilities) can be read.
template <class Call>
HRESULT WithTunerProperties(IUnknown* object, DWORD id, Call call)
{
    // Runs the call only if the tuner set reports that property `id` can be read. The interface is
    // released afterwards, so the call must not keep it.
    IKsPropertySet* properties = nullptr;
    HRESULT hr = PropertySetOf(object, &properties);
    if (FAILED(hr))
        return hr;
    DWORD support = 0;
    hr = properties->QuerySupported(PROPSETID_TUNER, id, &support);
    if (SUCCEEDED(hr))
        hr = support & KSPROPERTY_SUPPORT_GET ? call(properties) : E_PROP_ID_UNSUPPORTED;
    properties->Release();
    return hr;
}

template <class Record>
void* AfterHeader(Record* record)
{
    // Tuner records begin with a KSPROPERTY header, while the property call takes the part behind
    // it as instance data. The matching length is therefore the record size minus the header.
    return reinterpret_cast<BYTE*>(record) + sizeof(KSPROPERTY);
}
} // namespace

HRESULT SetKsProperty(IUnknown* object, const GUID* set, DWORD id, void* instance, DWORD instanceBytes, void* data,
                      DWORD dataBytes)
{
    if (!object || !set)
        return E_FAIL;
    IKsPropertySet* properties = nullptr;
    HRESULT hr = PropertySetOf(object, &properties);
    if (FAILED(hr))
        return hr;
    // Buffers and sizes are passed through unchanged, so their layout must be what the property
    // set expects.
    hr = properties->Set(*set, id, instance, instanceBytes, data, dataBytes);
    properties->Release();
    return hr;
}

HRESULT GetKsProperty(IUnknown* object, const GUID* set, DWORD id, void* instance, DWORD instanceBytes, void* data,
                      DWORD dataBytes, DWORD* returned)
{
    if (!object || !set)
        return E_FAIL;
    IKsPropertySet* properties = nullptr;
    HRESULT hr = PropertySetOf(object, &properties);
    if (FAILED(hr))
        return hr;
    // `returned` goes straight to the property set; callers that need a complete record must
    // compare it with the size they asked for.
    hr = properties->Get(*set, id, instance, instanceBytes, data, dataBytes, returned);
    properties->Release();
    return hr;
}

HRESULT GetTunerModeCaps(IUnknown* object, KSPROPERTY_TUNER_MODE_CAPS_S* caps)
{
    if (!object || !caps)
        return E_FAIL;
    return WithTunerProperties(object, KSPROPERTY_TUNER_MODE_CAPS, [caps](IKsPropertySet* properties) {
        DWORD returned = 0;
        // The same record is passed twice: without its header as instance data and whole as the
        // output buffer, so the caller's input fields are in the buffer that receives the answer.
        return properties->Get(PROPSETID_TUNER, KSPROPERTY_TUNER_MODE_CAPS, AfterHeader(caps),
                               sizeof *caps - sizeof(KSPROPERTY), caps, sizeof *caps, &returned);
    });
}

HRESULT SetTunerFrequency(IUnknown* object, KSPROPERTY_TUNER_FREQUENCY_S* frequency)
{
    if (!object || !frequency)
        return E_FAIL;
    // The gate here is whether the mode capabilities can be read, not the frequency property
    // itself.
    return WithTunerProperties(object, KSPROPERTY_TUNER_MODE_CAPS, [frequency](IKsPropertySet* properties) {
        return properties->Set(PROPSETID_TUNER, KSPROPERTY_TUNER_FREQUENCY, AfterHeader(frequency),
                               sizeof *frequency - sizeof(KSPROPERTY), frequency, sizeof *frequency);
    });
}

HRESULT GetTunerStatus(IUnknown* object, KSPROPERTY_TUNER_STATUS_S* status)
{
    if (!object || !status)
        return E_FAIL;
    return WithTunerProperties(object, KSPROPERTY_TUNER_STATUS, [status](IKsPropertySet* properties) {
        DWORD returned = 0;
        const HRESULT hr = properties->Get(PROPSETID_TUNER, KSPROPERTY_TUNER_STATUS, AfterHeader(status),
                                           sizeof *status - sizeof(KSPROPERTY), status, sizeof *status, &returned);
        // A successful answer shorter than the record is made a failure, so fields that were not
        // filled are not taken for tuner status.
        return SUCCEEDED(hr) && returned < sizeof *status ? E_FAIL : hr;
    });
}

// ---- device identification -----------------------------------------------------------------

namespace {

constexpr const char* kBdaTunerClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{71985f48-1ca1-11d3-9cc8-00c04f7971e0}";
constexpr const char* kTvTunerClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{a799a800-a46d-11d0-a18c-00a02401dcd4}";
constexpr const char* kAvcClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{FBF6F530-07B9-11D2-A71E-0000F8004788}";
// This is the same identifier as in kAvcClassKey. The two must stay in step, because
// IsDeviceConnected picks that key when it is given this category.
constexpr GUID kAvcCategory = {0xFBF6F530, 0x07B9, 0x11D2, {0xA7, 0x1E, 0x00, 0x00, 0xF8, 0x00, 0x47, 0x88}};

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The device instance under a class key, when the device's Device
// Parameters there carry its friendly name.
std::string DeviceInstanceUnder(IMoniker* moniker, const char* classKey)
{
    std::string keyName, key;
    if (FAILED(OpenDeviceParametersKey(moniker, classKey, &keyName, &key)))
        return {};
    const std::optional<std::string> friendly = ReadDeviceClassValue(key, "FriendlyName");
    // The key is trusted only if its friendly name equals the moniker's, ignoring case. Otherwise
    // the answer is empty, as for a missing key.
    if (!friendly || strcasecmp(friendly->c_str(), GetMonikerFriendlyName(moniker).c_str()) != 0)
        return {};
    // DeviceInstance belongs to the interface key, which is the name before its first "\#". For
    // "##?#usb#x#{id}\#global" that is "##?#usb#x#{id}".
    const std::string interfaceKey = std::string(classKey) + "\\" + keyName.substr(0, keyName.find("\\#"));
    return ReadDeviceClassValue(interfaceKey, "DeviceInstance").value_or("");
}

} // namespace

std::string GetMonikerDisplayName(IMoniker* moniker)
{
    if (!moniker)
        return {};
    IBindCtx* context = nullptr;
    CreateBindCtx(0, &context);
    LPOLESTR name = nullptr;
    std::string text;
    // At most 1023 bytes of the UTF-8 name are kept. A failed query gives an empty string.
    if (SUCCEEDED(moniker->GetDisplayName(context, nullptr, &name)) && name)
        text = Utf16ToUtf8(name).substr(0, 1023);
    // The moniker allocates the name in task memory and leaves it to the caller to free;
    // CoTaskMemFree accepts null.
    CoTaskMemFree(name);
    SafeRelease(context);
    return text;
}

std::string GetMonikerFriendlyName(IMoniker* moniker)
{
    if (!moniker)
        return {};
    IPropertyBag* bag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))))
        return {};
    VARIANT value;
    VariantInit(&value);
    std::string text;
    // Only a string value is accepted, and at most 259 bytes of it are kept. Callers compare these
    // names, so both sides are cut the same way.
    if (SUCCEEDED(bag->Read(u"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR)
        text = Utf16ToUtf8(value.bstrVal).substr(0, 259);
    VariantClear(&value);
    bag->Release();
    return text;
}

// Combines one device kind, taken from the prefix of the display name, with flags found in the
// capture device's instance text. A name with none of the known prefixes counts as plug-and-play.
DWORD GetDeviceKindFlags(IMoniker* moniker)
{
    if (!moniker)
        return 0;
    const std::string name = UpperText(GetMonikerDisplayName(moniker));
    DWORD flags = DEVICE_KIND_PNP;
    // This one software device is classed as plug-and-play. The test has to come before the
    // general "@DEVICE:SW:" prefix, which it would match too.
    if (strcasecmp(name.c_str(),
                   "@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\{E82536A0-94DA-11D2-A463-"
                   "00A0C95D308D}") == 0)
        flags = DEVICE_KIND_PNP;
    else if (name.starts_with("@DEVICE:CM:"))
        flags = DEVICE_KIND_CLASS_MANAGER;
    else if (name.starts_with("@DEVICE:SW:"))
        flags = DEVICE_KIND_SOFTWARE;
    // The instance is put in upper case so that the searches below do not depend on how it is
    // written. If it is empty, none of the text flags is set.
    const std::string instance = UpperText(GetCaptureDeviceInstance(moniker));
    if (instance.find("DISPLAY") != std::string::npos)
        flags |= DEVICE_FLAG_DISPLAY;
    if (instance.find("1394") != std::string::npos)
        flags |= DEVICE_FLAG_1394;
    // Any one of the three texts is enough to set the flag.
    for (const char* dv : {"A02D", "DV", "AVC"})
        if (instance.find(dv) != std::string::npos)
            flags |= DEVICE_FLAG_DV;
    if (instance.find("USB") != std::string::npos)
        flags |= DEVICE_FLAG_USB;
    if (HasTvTuner(moniker))
        flags |= DEVICE_FLAG_TV_TUNER;
    return flags;
}

// The kind is in the low four bits and the flags above them are masked off. The full examination
// runs all the same, tuner search included.
DWORD GetDeviceMonikerKind(IMoniker* moniker) { return moniker ? GetDeviceKindFlags(moniker) & 0xF : 0; }

// Turns the display name into the key name under which the device is registered and checks that
// its "Device Parameters" key exists. Only names are handed out, so there is nothing to close. On
// failure the outputs are untouched.
HRESULT OpenDeviceParametersKey(IMoniker* moniker, const char* classKey, std::string* keyName, std::string* key)
{
    if (!moniker)
        return E_POINTER;
    if (!classKey)
        return E_FAIL;
    // Without the plug-and-play prefix and the device-path prefix, as far as the name has them.
    std::string path = GetMonikerDisplayName(moniker);
    // 12 is the length of "@device:pnp:", and 4 below is that of the device-path prefix.
    if (StartsWithNoCase(path, "@device:pnp:"))
        path.erase(0, 12);
    if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\"))
        path.erase(0, 4);
    std::string converted;
    // A key name cannot hold a path's backslash as it stands, so "x\global" becomes "x\#global".
    for (char c : path)
        converted += c == '\\' ? std::string("\\#") : std::string(1, c);
    // The name is tried as it is and then with a closing "\#", for interfaces without a reference
    // string. The first that exists wins.
    for (const std::string& name : {"##?#" + converted, "##?#" + converted + "\\#"}) {
        const std::string parameters = std::string(classKey) + "\\" + name + "\\Device Parameters";
        if (DeviceClassKeyExists(parameters)) {
            if (keyName)
                *keyName = name;
            if (key)
                *key = parameters;
            return S_OK;
        }
    }
    return E_FAIL;
}

// These three lookups differ only in the class key. An empty result can mean no key, a different
// friendly name or no DeviceInstance value, so callers must not treat two empty results as the
// same device.
std::string GetCaptureDeviceInstance(IMoniker* moniker) { return DeviceInstanceUnder(moniker, kCaptureClassKey); }
std::string GetBdaTunerDeviceInstance(IMoniker* moniker) { return DeviceInstanceUnder(moniker, kBdaTunerClassKey); }
std::string GetTvTunerDeviceInstance(IMoniker* moniker) { return DeviceInstanceUnder(moniker, kTvTunerClassKey); }

int IsDeviceConnected(IMoniker* moniker, REFGUID category, const char* expectedDisplayName)
{
    if (!moniker)
        return 0;
    const std::string name = GetMonikerDisplayName(moniker);
    // A matching expected name settles the question at once; a different one is no refusal and
    // leads on to the key checks. The class-manager shortcut applies only when no name is
    // expected.
    if (expectedDisplayName && *expectedDisplayName) {
        if (strcasecmp(name.c_str(), expectedDisplayName) == 0)
            return 1;
    } else if (name.starts_with("@device:cm:") || name.starts_with("@DEVICE:CM:")) {
        return 1;
    }
    // Only the AVC category has its own class key here; any other category is looked up under the
    // capture key.
    const char* classKey = category == kAvcCategory ? kAvcClassKey : kCaptureClassKey;
    std::string keyName, key;
    if (FAILED(OpenDeviceParametersKey(moniker, classKey, &keyName, &key)))
        return 0;
    const std::optional<std::string> friendly = ReadDeviceClassValue(key, "FriendlyName");
    if (!friendly || strcasecmp(friendly->c_str(), GetMonikerFriendlyName(moniker).c_str()) != 0)
        return 0;
    // Two places can show a connected device: "Linked" under the full key name, then
    // "ReferenceCount" under the interface key, which is the name cut at its first "\#".
    const std::string base = std::string(classKey) + "\\";
    if (ReadDeviceClassValue(base + keyName + "\\Control", "Linked"))
        return 1;
    return ReadDeviceClassValue(base + keyName.substr(0, keyName.find("\\#")) + "\\Control", "ReferenceCount") ? 1 : 0;
}

bool IsAudioCaptureDevice(IMoniker* moniker)
{
    if (!moniker)
        return false;
    const std::string friendly = GetMonikerFriendlyName(moniker);
    // The name test, which is case-sensitive, comes first because it spares creating the filter
    // for devices that are plainly something else.
    for (const char* other : {"Video", "Midi", "MIDI"})
        if (friendly.find(other) != std::string::npos)
            return false;
    IBaseFilter* filter = nullptr;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))) || !filter)
        return false;
    // One output must offer both audio and PCM. The two are tested separately, so they may come
    // from different types of that pin.
    const bool audio = AnyFilterPin(filter, [](IPin* pin) {
        return DirectionOf(pin) == PINDIR_OUTPUT && PinHasMajorType(pin, MEDIATYPE_Audio) == 1 &&
               PinHasSubtype(pin, MEDIASUBTYPE_PCM) == 1;
    });
    filter->Release();
    return audio;
}

bool HasTvTuner(IMoniker* moniker)
{
    if (!moniker)
        return false;
    const std::string instance = GetCaptureDeviceInstance(moniker);
    // Tuners without a readable instance also give an empty text, so an empty one here would match
    // them by mistake.
    if (instance.empty())
        return false;
    // The capture and the tuner side of one card are registered under different class keys but
    // share the device instance, which is what links them.
    return AnyCategoryDevice(AM_KSCATEGORY_TVTUNER,
                             [&instance](IMoniker* tuner) { return GetTvTunerDeviceInstance(tuner) == instance; });
}

bool HasAudioRendererOfSameName(IMoniker* moniker)
{
    if (!moniker)
        return false;
    // The name is all that links the two sides here, and it must be equal to the letter, case
    // included.
    const std::string friendly = GetMonikerFriendlyName(moniker);
    return AnyCategoryDevice(CLSID_AudioRendererCategory,
                             [&friendly](IMoniker* renderer) { return GetMonikerFriendlyName(renderer) == friendly; });
}

bool IsBdaTunerDevice(IMoniker* moniker)
{
    if (!moniker)
        return false;
    const std::string friendly = GetMonikerFriendlyName(moniker);
    const std::string instance = GetCaptureDeviceInstance(moniker);
    bool listed = false;
    const bool same = AnyCategoryDevice(
        KSCATEGORY_BDA_NETWORK_TUNER,
        [&](IMoniker* tuner) {
            // Either an equal friendly name or an equal instance is enough. The instance counts
            // only when it is not empty, for the same reason as in HasTvTuner.
            return GetMonikerFriendlyName(tuner) == friendly ||
                   (!instance.empty() && GetBdaTunerDeviceInstance(tuner) == instance);
        },
        &listed);
    return same || (listed && friendly == "USBDTT - USB DVB-T adapter");
}

HRESULT FindSameDeviceInCategory(const GUID* category, IMoniker* moniker)
{
    if (!moniker)
        return E_POINTER;
    if (!category)
        return E_FAIL;
    // Name and instance must both agree, which tells two devices of the same model apart. Where
    // both instances are empty, the name alone decides.
    const std::string friendly = GetMonikerFriendlyName(moniker);
    const std::string instance = GetCaptureDeviceInstance(moniker);
    return AnyCategoryDevice(*category,
                             [&](IMoniker* other) {
                                 return GetMonikerFriendlyName(other) == friendly &&
                                        GetCaptureDeviceInstance(other) == instance;
                             })
               ? S_OK
               : E_FAIL;
}

// ---- module registration -------------------------------------------------------------------

namespace {

// One module to look up: file name and extension, the folder passed along with it, and whether to
// unregister it before registering. That last value is 0 in all entries of the table, so
// RegisterProgramFilters skips the step.
struct ProgramModule {
    const char* name;
    const char* extension;
    const char* folder;
    BYTE unregisterFirst;
};

// The program's filter modules and its other modules that stand as class servers; the frame grabber last.
constexpr ProgramModule kProgramModules[] = {
    {"jyvideosource", "ax", "RegModule", 0},   {"jyaudiosource", "ax", "RegModule", 0},
    {"jyvideorenderer", "ax", "RegModule", 0}, {"jyaudiorenderer", "ax", "RegModule", 0},
    {"jymultee", "ax", "RegModule", 0},        {"jyinftee", "ax", "RegModule", 0},
    {"jympeg2mux", "ax", "RegModule", 0},      {"jystreamwriter", "ax", "RegModule", 0},
    {"jyfilewriter", "ax", "RegModule", 0},    {"jyaviwriter", "ax", "RegModule", 0},
    {"jywavwriter", "ax", "RegModule", 0},     {"jyvmr9connector", "ax", "RegModule", 0},
    {"jydvpatcher", "ax", "RegModule", 0},     {"jyscreencapture", "ax", "RegModule", 0},
    {"jymediareader", "dll", "RegModule", 0},  {"jympegreader", "dll", "RegModule", 0},
    {"jyaudioreader", "dll", "RegModule", 0},  {"jyimagereader", "dll", "RegModule", 0},
    {"jyvisual", "dll", "RegModule", 0},       {"jyspectrum", "dll", "RegModule", 0},
    {"jyoscilloscope", "dll", "RegModule", 0}, {"FrameGrab", "ax", "RegModule", 0},
};
// Adding or dropping a module means changing this number too.
static_assert(std::size(kProgramModules) == 22);

// Whether the program holds the module; nothing is loaded or entered anywhere.
int ProgramHoldsModule(const char* name, const char* extension)
{
    if (!name || !extension)
        return 0;
    // Looks the module up by its full file name, such as "jymultee.ax".
    return IsFilterModuleHeld((std::string(name) + "." + extension).c_str()) ? 1 : 0;
}

} // namespace

// Registering and unregistering both come down to the same question, answered 1 or 0, and change
// nothing. The folder in the longer forms is ignored.
int RegisterModule(const char* name, const char* extension) { return ProgramHoldsModule(name, extension); }

int RegisterModuleInFolder(const char* name, const char* extension, const char*)
{
    return ProgramHoldsModule(name, extension);
}

int RegisterModuleFromRegFolder(const char* name, const char* extension)
{
    return RegisterModuleInFolder(name, extension, "RegModule");
}

int UnregisterModule(const char* name, const char* extension) { return ProgramHoldsModule(name, extension); }

int UnregisterModuleInFolder(const char* name, const char* extension, const char*)
{
    return ProgramHoldsModule(name, extension);
}

int RegisterProgramFilters()
{
    // The sum counts the modules that are held, so the full table gives 22 and anything less means
    // that some are missing.
    int held = 0;
    for (const ProgramModule& module : kProgramModules) {
        if (module.unregisterFirst)
            UnregisterModuleInFolder(module.name, module.extension, module.folder);
        held += RegisterModuleInFolder(module.name, module.extension, module.folder);
    }
    return held;
}

int UnregisterProgramFilters()
{
    int held = 0;
    // Goes through the table in the reverse order of registration. The test lowers the index
    // before the body uses it, so an unsigned counter runs from 21 to 0 without wrapping.
    for (size_t i = std::size(kProgramModules); i-- > 0;)
        held += UnregisterModuleInFolder(kProgramModules[i].name, kProgramModules[i].extension,
                                         kProgramModules[i].folder);
    return held;
}

// ---- system helpers and conversions --------------------------------------------------------

// The media layer offers what the last platform version did.
DWORD GetDirectXVersion() { return 0x900; }

HRESULT CopyFileNameToTaskMemory(const std::string& path, LPOLESTR* name)
{
    if (!name)
        return E_POINTER;
    // The size includes the closing zero, which the copy below takes along. The caller frees the
    // text with CoTaskMemFree.
    const std::u16string wide = Utf8ToUtf16(path.c_str());
    *name = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
    if (!*name)
        return E_OUTOFMEMORY;
    std::memcpy(*name, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    // An empty path still yields an allocated empty text; S_FALSE only marks the case, and the
    // text must be freed as well.
    return path.empty() ? S_FALSE : S_OK;
}

// The text is read as UTF-8 despite the function's name. The caller frees the copy with delete[];
// null means null input or no memory.
OLECHAR* AnsiToWide(const char* text)
{
    if (!text)
        return nullptr;
    const std::u16string wide = Utf8ToUtf16(text);
    auto* copy = new (std::nothrow) OLECHAR[wide.size() + 1];
    if (copy)
        std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, copy);
    return copy;
}

// The reverse of AnsiToWide under the same rules: UTF-8 out, delete[] by the caller, null for null
// input or no memory.
char* WideToAnsi(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    const std::string narrow = Utf16ToUtf8(text);
    auto* copy = new (std::nothrow) char[narrow.size() + 1];
    if (copy)
        std::memcpy(copy, narrow.c_str(), narrow.size() + 1);
    return copy;
}

int CoTaskMemStrDup(char** copy, const char* text)
{
    // The answer is 1 or 0 and not an HRESULT, so it must not be tested with SUCCEEDED.
    if (!copy || !text)
        return 0;
    *copy = CoTaskStrDup(text);
    return *copy ? 1 : 0;
}

// Splits a tick count at 300 ticks per second into timecode fields; any output may be null. At 25
// frames per second, 1,098,636 ticks leave 18,636 after 1 hour, 636 after 1 minute and 36 after 2
// seconds, which is frame 3: 1:01:02:03.
void TicksToTimecode(uint32_t ticks, double frameRate, int* hours, int* minutes, int* seconds, int* frames)
{
    // The rate is cut to a whole number, so 25 is told from 29.97, which becomes 29. A frame is 12
    // ticks at 25 per second and 10 at 30.
    const bool pal = int(frameRate) == 25;
    const uint32_t perFrame = pal ? 12 : 10;
    const uint32_t h = ticks / 1'080'000, r = ticks % 1'080'000;
    const uint32_t m = r / 18'000, s = (r % 18'000) / 300;
    uint32_t f = ((r % 18'000) % 300) / perFrame;
    if (!pal)
        f += 2 * (60 * h + m);
    if (hours)
        *hours = int(h);
    if (minutes)
        *minutes = int(m);
    if (seconds)
        *seconds = int(s);
    if (frames)
        *frames = int(f);
}

int64_t TimecodeToTicks(int hours, int minutes, int seconds, int frames, double frameRate)
{
    // A field above its range gives -1, which callers must check before using the result as a
    // time. Frame 30 is still accepted.
    if (hours > 23 || minutes > 59 || seconds > 59 || frames > 30)
        return -1;
    const int64_t t = 3600LL * hours + 60LL * minutes + seconds;
    // At 25 frames per second this undoes TicksToTimecode: 1:01:02:03 is 3,662 seconds, so 91,553
    // frames and 1,098,636 ticks.
    if (int(frameRate) == 25)
        return 12 * (25 * t + frames);
    // Two frame numbers, 20 ticks, are taken off per minute and given back for every tenth one.
    // For 0:10:00:00 that is 10 * (18,000 + 2) - 200 = 179,820 ticks, or 17,982 frames.
    return 10 * (frames + 30 * t + 2 * (minutes / 10)) - 1200LL * hours - 20LL * minutes;
}
