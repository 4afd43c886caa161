// GraphHelpers.h brings the first free output pin, the test whether two
// filters are connected, and the disconnection and removal of a filter.
//
// The graph helpers every capture controller, the capture dialog, the DV
// controllers and the media readers share: pin searches, media-type tests,
// connecting, disconnecting and removing filters, making filters by class
// id or from the program's modules, kernel-streaming properties, device
// identification through monikers and the device-class records, module
// registration, and conversions of strings and timecodes. They keep no
// state; a function that finds nothing answers S_FALSE with a null result,
// and what they hand out carries a reference for the caller.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/ReferenceClock.h"

#include <string>

// ---- pin search ----------------------------------------------------------------------------

HRESULT GetOutputPin(IBaseFilter* filter, IPin** pin);
HRESULT GetInputPin(IBaseFilter* filter, IPin** pin, BOOL unconnectedOnly);
// The first offered type of the pin decides.
HRESULT FindPinByMajorType(IBaseFilter* filter, GUID majorType, IPin** pin);
HRESULT FindAudioPin(IBaseFilter* filter, IPin** pin);
HRESULT FindOutputPinByMajorType(IBaseFilter* filter, GUID majorType, IPin** pin, BOOL unconnectedOnly);
HRESULT FindAudioOutputPin(IBaseFilter* filter, IPin** pin, BOOL unconnectedOnly);
HRESULT FindPinByName(IBaseFilter* filter, IPin** pin, LPCOLESTR name);
// The input pin of a video output mode's renderer.
HRESULT GetVideoModeRendererInputPin(IUnknown* videoMode, IPin** pin, BOOL unconnectedOnly);

// ---- media types ---------------------------------------------------------------------------

// 1 when one of the pin's types has it, else 0.
HRESULT PinHasMajorType(IPin* pin, REFGUID majorType);
HRESULT PinHasSubtype(IPin* pin, REFGUID subtype);
HRESULT PinHasMajorAndFormatType(IPin* pin, REFGUID majorType, REFGUID formatType);
HRESULT PinOffersDv(IPin* pin);
// A type of MPEG-2 video, program or transport stream.
bool PinOffersMpeg2(IPin* pin);
// GUID_NULL in the pattern stands for any.
int DeviceOffersMediaType(IMoniker* device, AM_MEDIA_TYPE pattern);
int IsDvDevice(IMoniker* device);
HRESULT GetPinVideoInfo(IPin* pin, RECT* size, double* framesPerSecond, double* pictureAspect, DWORD* interlaceFlags,
                        BITMAPINFOHEADER* header);
bool IsDvCaptureFilterClassId(REFCLSID clsid);
HRESULT GetPinCategory(IPin* pin, GUID* category);
// The platform's constant name of a subtype ("MEDIASUBTYPE_YUY2", or "YUY2"
// without the prefix); "unknown" for one it does not name.
std::string GetMediaSubtypeName(REFGUID subtype, bool stripPrefix);

// Both are interfaces of one object.
bool IsSameComObject(IUnknown* a, IUnknown* b);

// ---- connection ----------------------------------------------------------------------------

// The first free output of upstream to the first free input of downstream.
// A direct connection with a type of a known major type connects with that
// type (and empties it); a GUID_NULL major type or none connects without
// one. After a direct connection the type given receives the connection's.
HRESULT ConnectFilters(IGraphBuilder* graph, IBaseFilter* upstream, IBaseFilter* downstream, AM_MEDIA_TYPE* type,
                       BOOL direct);
HRESULT ConnectFiltersByMajorType(IGraphBuilder* graph, IBaseFilter* upstream, GUID majorType, IBaseFilter* downstream,
                                  BOOL direct, AM_MEDIA_TYPE* connectionType);
HRESULT ConnectFiltersByPinId(IGraphBuilder* graph, IBaseFilter* upstream, LPCOLESTR pinId, IBaseFilter* downstream,
                              BOOL direct, AM_MEDIA_TYPE* connectionType);
HRESULT ConnectFilterToVideoModeRenderer(IGraphBuilder* graph, IBaseFilter* upstream, IUnknown* videoMode,
                                         AM_MEDIA_TYPE* type, BOOL direct);
HRESULT InsertFilterBeforeClass(IGraphBuilder* graph, const char* module, REFCLSID newClass, REFCLSID targetClass,
                                AM_MEDIA_TYPE* type, LPCOLESTR name, IBaseFilter** newFilter);

// ---- disconnection and removal -------------------------------------------------------------

HRESULT DisconnectPinAndPeer(IGraphBuilder* graph, IPin* pin);
void RemoveDownstreamFilters(IGraphBuilder* graph, IBaseFilter* filter);
// Takes the filter out of the graph (when both exist) and lets it go.
void RemoveAndReleaseFilter(IGraphBuilder* graph, IBaseFilter*& filter);
// A direct connection without a type, else the graph's own.
HRESULT ConnectPins(IGraphBuilder* graph, IPin* output, IPin* input);
void RemoveDownstreamOfPin(IGraphBuilder* graph, IPin* pin);
HRESULT RemoveUnconnectedFilters(IGraphBuilder* graph, int* removed);
HRESULT RemoveAllFilters(IGraphBuilder* graph);
HRESULT FindOtherRendererFilter(IGraphBuilder* graph, IBaseFilter** filter, REFCLSID clsid);
HRESULT RemoveFilterChainUpstream(IGraphBuilder* graph, IBaseFilter* filter);
HRESULT RemoveOtherRendererChain(IGraphBuilder* graph, REFCLSID clsid);
HRESULT DisconnectVideoModeRenderer(IGraphBuilder* graph, IUnknown* videoMode);
HRESULT RemoveVideoModeRenderer(IGraphBuilder* graph, IUnknown* videoMode);

// ---- filter creation -----------------------------------------------------------------------

// The graph may be null; the interface query's result is not reported.
HRESULT AddFilterByCLSID(IGraphBuilder* graph, CLSID clsid, IBaseFilter** filter, LPCOLESTR name, void** object,
                         IID iid);
HRESULT AddFilterByCLSIDRegistering(IGraphBuilder* graph, const char* module, CLSID clsid, IBaseFilter** filter,
                                    LPCOLESTR name, void** object, IID iid);
// A filter of one of the program's own modules (RegisterFilterModule).
HRESULT AddFilterFromModule(IGraphBuilder* graph, const char* module, CLSID clsid, IBaseFilter** filter, LPCOLESTR name,
                            void** object, IID iid);
// The file a writer writes and the file a source reads (E_FAIL when the
// filter cannot take a file name).
HRESULT SetFileSinkName(IBaseFilter* filter, const char* fileName);
HRESULT LoadFileSource(IBaseFilter* filter, const char* fileName);

// ---- graph control and inspection ----------------------------------------------------------

HRESULT SetGraphSyncSource(IGraphBuilder* graph, IUnknown* clock);
// GUID_NULL entries are left out; found is cleared at entry.
HRESULT FindConnectedFilterByClass(IGraphBuilder* graph, CLSID first, CLSID second, CLSID third, CLSID fourth,
                                   IBaseFilter** filter, BYTE* found);
HRESULT CountFilterPins(IBaseFilter* filter, int* inputs, int* outputs);
// The graph's control (when asked) and seeking (when asked): the length in
// 100-ns units and in pictures is read, then the final time format set. The
// first failing step's error; what was obtained stays handed out. Without
// seeking the answer is S_OK when the control was obtained, else E_FAIL.
HRESULT GetGraphControlAndDuration(IGraphBuilder* graph, IMediaControl** control, IMediaSeeking** seeking,
                                   LONGLONG* mediaTime, LONGLONG* frames, GUID finalFormat);
// The seeking of the first pin whose connection carries PCM wave sound,
// with that connection's type in the buffer (the caller frees it); E_FAIL
// and an empty buffer when no such pin exists.
HRESULT FindPcmSeekingPin(IGraphBuilder* graph, IMediaSeeking** seeking, AM_MEDIA_TYPE* type);
HRESULT CountConnectedPins(IBaseFilter* filter, int* inputs, int* outputs);
// With the developer's graph-dump flag on, a description of the graph goes
// into the user's log folder under the file name of the path (readable by
// the user alone), after the heading; otherwise nothing is written.
HRESULT SaveGraphFile(IGraphBuilder* graph, LPCOLESTR path, const char* heading = nullptr);

// ---- kernel-streaming properties -----------------------------------------------------------

HRESULT SetKsProperty(IUnknown* object, const GUID* set, DWORD id, void* instance, DWORD instanceBytes, void* data,
                      DWORD dataBytes);
HRESULT GetKsProperty(IUnknown* object, const GUID* set, DWORD id, void* instance, DWORD instanceBytes, void* data,
                      DWORD dataBytes, DWORD* returned);
HRESULT GetTunerModeCaps(IUnknown* object, KSPROPERTY_TUNER_MODE_CAPS_S* caps);
HRESULT SetTunerFrequency(IUnknown* object, KSPROPERTY_TUNER_FREQUENCY_S* frequency);
HRESULT GetTunerStatus(IUnknown* object, KSPROPERTY_TUNER_STATUS_S* status);

// ---- device identification -----------------------------------------------------------------

// The class key of capture device interfaces.
inline constexpr const char* kCaptureClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{65E8773D-8F56-11D0-A3B9-00A0C9223196}";
constexpr DWORD DEVICE_KIND_PNP = 1, DEVICE_KIND_SOFTWARE = 2, DEVICE_KIND_CLASS_MANAGER = 3;
constexpr DWORD DEVICE_FLAG_DISPLAY = 0x70, DEVICE_FLAG_1394 = 0x80, DEVICE_FLAG_DV = 0x280, DEVICE_FLAG_USB = 0x90,
                DEVICE_FLAG_TV_TUNER = 0x100;

// The monikers of a category, each with a reference for the visit; stops when it answers true.
template <class Visit>
bool AnyCategoryDevice(REFGUID category, Visit visit, bool* listed = nullptr)
{
    if (listed)
        *listed = false;
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))))
        return false;
    IEnumMoniker* monikers = nullptr;
    bool stopped = false;
    if (devices->CreateClassEnumerator(category, &monikers, 0) == S_OK) {
        IMoniker* moniker = nullptr;
        while (!stopped && monikers->Next(1, &moniker, nullptr) == S_OK) {
            if (listed)
                *listed = true;
            stopped = visit(moniker);
            moniker->Release();
        }
        monikers->Release();
    }
    devices->Release();
    return stopped;
}

std::string GetMonikerDisplayName(IMoniker* moniker);
std::string GetMonikerFriendlyName(IMoniker* moniker);
DWORD GetDeviceKindFlags(IMoniker* moniker);
DWORD GetDeviceMonikerKind(IMoniker* moniker);
// The device's Device Parameters key under the class key: its key name and
// its path (the key itself, read with ReadDeviceClassValue).
HRESULT OpenDeviceParametersKey(IMoniker* moniker, const char* classKey, std::string* keyName, std::string* key);
std::string GetCaptureDeviceInstance(IMoniker* moniker);
std::string GetBdaTunerDeviceInstance(IMoniker* moniker);
std::string GetTvTunerDeviceInstance(IMoniker* moniker);
int IsDeviceConnected(IMoniker* moniker, REFGUID category, const char* expectedDisplayName);
bool IsAudioCaptureDevice(IMoniker* moniker);
bool HasTvTuner(IMoniker* moniker);
bool HasAudioRendererOfSameName(IMoniker* moniker);
bool IsBdaTunerDevice(IMoniker* moniker);
HRESULT FindSameDeviceInCategory(const GUID* category, IMoniker* moniker);

// ---- module registration -------------------------------------------------------------------

// Nothing is loaded or registered: the program's modules are linked in.
// 1 for a module the program holds (RegisterFilterModule), else 0.
int RegisterModule(const char* name, const char* extension);
int RegisterModuleInFolder(const char* name, const char* extension, const char* folder);
int RegisterModuleFromRegFolder(const char* name, const char* extension);
int UnregisterModule(const char* name, const char* extension);
int UnregisterModuleInFolder(const char* name, const char* extension, const char* folder);
// Each of the program's filter modules in order; the count of those held.
int RegisterProgramFilters();
int UnregisterProgramFilters();

// ---- system helpers and conversions --------------------------------------------------------

// The version of the media platform as 0xMMmm.
DWORD GetDirectXVersion();
// New strings (delete[]), null for null text.
OLECHAR* AnsiToWide(const char* text);
char* WideToAnsi(const OLECHAR* text);
int CoTaskMemStrDup(char** copy, const char* text);
// A file name (UTF-8) as the wide string in task memory that GetCurFile
// answers; S_FALSE for an empty name, E_POINTER without a target.
HRESULT CopyFileNameToTaskMemory(const std::string& path, LPOLESTR* name);
// 300 ticks a second; at 25 fps a frame is 12 ticks, at any other rate 10
// (30 fps with two frame numbers dropped each minute).
void TicksToTimecode(uint32_t ticks, double frameRate, int* hours, int* minutes, int* seconds, int* frames);
// -1 for a timecode out of range.
int64_t TimecodeToTicks(int hours, int minutes, int seconds, int frames, double frameRate);
