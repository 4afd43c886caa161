// The interface every capture controller offers its callers (the capture
// dialog, the recorder's capture engine): one table of operations in a fixed
// slot order, the same for every kind of device. Slots 0-5 are those of
// IZQStatus; the controller's own begin at slot 6. A derived controller for
// special hardware replaces single operations and may add slots of its own
// after slot 102.
#pragma once

#include "import/ImportInterfaces.h"
#include "platform/dshow/DShow.h"
#include "tvcapture/CaptureFormats.h"

#include <cstdint>
#include <string>
#include <vector>

// Only pointers to these types cross the interface, so declarations are enough here. Code that
// looks inside one of them, or calls a method such as Release on an IAMTVTuner, has to include its
// definition first.
class CChannelListStore;
struct CHANNEL_LIST_ENTRY;
class IAMTVTuner;
class IZQRecordItem;
struct ZQVideoDevice;

// clang-format off
inline constexpr IID IID_IZQTuner = {0x68B768F8, 0x1A1B, 0x4563, {0x80, 0xCA, 0xC0, 0xF4, 0xC7, 0x0B, 0x2D, 0x0C}};
// clang-format on

// EnumerateDevices categories; the audio-device record that means: the video device's own sound.
constexpr int32_t CAPTURE_CATEGORY_VIDEO = 1, CAPTURE_CATEGORY_AUDIO = 2;
constexpr uintptr_t AUDIO_OF_VIDEO_DEVICE = 291;
// GetVideoFormat kinds: the preview pin, the capture pin, the preview renderer's connection.
constexpr int32_t VIDEO_FORMAT_PREVIEW_PIN = 1, VIDEO_FORMAT_CAPTURE_PIN = 2, VIDEO_FORMAT_RENDERER = 0x8000;
// SetupPreview flags: the audio preview first, no still-grab branch.
constexpr uint32_t PREVIEW_WITH_AUDIO = 0x2, PREVIEW_NO_STILL_GRAB = 0x40, PREVIEW_SCREEN_AUDIO = 0x200000;
// The status record id of callers that must not get a capture proxy.
constexpr DWORD STATUS_ID_NO_CAPTURE_PROXY = 35190;

// The 40-byte record of the statistics operations (slots 18 and 19).
struct CaptureStatistics {
    // The array is aligned to 4 bytes only. A 64-bit value laid over two words, as
    // CJYStatisticsFilter::GetStatistics does at words 2-3 and 6-7, has to be moved with memcpy
    // and not through a cast pointer.
    uint32_t words[10];
};
// The statistics filter clears and fills 40 bytes through a bare uint32_t pointer and is told no
// size, so a shorter record handed to it would be overrun. Ten words of 4 bytes give exactly 40.
static_assert(sizeof(CaptureStatistics) == 40);

// What IsFormatSupported is asked: a wanted rate and size, rectangles, the
// colour format and the pin, and where the format found goes.
struct CaptureFormatQuery {
    // The rate is a fraction in frames per second, which keeps NTSC exact: 30000 over 1001 is
    // 29.97. WantedFrameDuration turns such a pair into units of 100 ns, and takes a numerator of
    // 0 as no rate at all.
    uint32_t rateNumerator;
    uint32_t rateDenominator;
    int32_t width;
    int32_t height;
    RECT source;
    RECT target;
    GUID subtype;
    int16_t pinKind;
    // The record belongs to the caller and the query holds just its address. A copy of the query
    // therefore still writes to the same record, which is how an answer gets out of
    // IsFormatSupported although it takes the query by value.
    VideoFormatRecord* out;
};

// What SetChannel, FineTuneChannel and the channel page are handed: the channel entry after two words.
struct ChannelRequest {
    // These two words keep the entry pointer at byte 8, so they must stay even where nobody fills
    // them with a meaning.
    uint32_t reserved[2];
    CHANNEL_LIST_ENTRY* entry;
};

// What ShowChannelPage is handed: the window the page goes into, whether
// the page closes, the page's rectangle in that window, and an entry.
struct ChannelPageRequest {
    // The byte size of the request depends on the pointer width: with 4-byte pointers the fields
    // end at 32 bytes, with 8-byte pointers padding before the window handle and before the entry
    // brings it to 48. Use sizeof, not a written number.
    uint32_t size;
    HWND parent;
    uint32_t close;
    // The rectangle is held by value in the middle of the record, so its 16 bytes set the place of
    // the entry pointer behind it.
    RECT rect;
    CHANNEL_LIST_ENTRY* entry;
};

// The tuner part of a controller; slots 0-2 lead to the controller's own.
class IZQTuner : public IUnknown {
public:
    // The parameter is untyped, so the compiler takes any pointer. What belongs here is the
    // address of a ChannelRequest; a bare CHANNEL_LIST_ENTRY pointer would compile too, and its
    // bytes would then be read as the two words and the pointer.
    virtual HRESULT SetChannel(const void* channel) = 0;                  // 3
    virtual HRESULT SetScanState(const void* command, int32_t value) = 0; // 4
    virtual HRESULT GetTuningState(void* state, int32_t step) = 0;        // 5
    // This takes a ChannelPageRequest, again without a type check. Opening and closing the page go
    // through the same call and differ by the close field.
    virtual HRESULT ShowChannelPage(void* request) = 0;                   // 6

protected:
    // Protected and not virtual: a holder gives the object up with Release and cannot delete it
    // through this pointer, and no destructor entry gets into the table behind slot 6.
    ~IZQTuner() = default;
};

// Callers reach an operation by its position in the table, so the order of the declarations is the
// contract. Inserting, removing or moving one shifts the slots behind it, and a caller built
// against the old order would then call a different operation with the wrong arguments. After a
// change of this class, rebuild its callers and the derived controllers together.
class IZQCaptureController : public IZQStatus {
public:
    virtual HRESULT SetVideoDevice(const ZQVideoDevice* device) = 0;                                           // 6
    virtual HRESULT CloseVideoDevice() = 0;                                                                    // 7
    // The category is CAPTURE_CATEGORY_VIDEO (1) or CAPTURE_CATEGORY_AUDIO (2). GetDeviceItem
    // takes an index but no category, so the index by itself does not tell which of the two kinds
    // of device is meant.
    virtual HRESULT EnumerateDevices(int* count, int32_t category) = 0;                                        // 8
    virtual HRESULT GetDeviceItem(int index, ZQVideoDevice* device) = 0;                                       // 9
    // Neither a type nor a size goes with the block, so caller and controller have to agree on its
    // layout beforehand.
    virtual HRESULT GetDeviceInfo(void* block) = 0;                                                            // 10
    virtual HRESULT ShowDeviceDialog(HWND parent, uint32_t flags) = 0;                                         // 11
    virtual HRESULT ReservedDeviceQuery(void* argument) = 0;                                                   // 12
    // The flags are the PREVIEW_ bits joined with a bitwise or: sound first and no still-grab
    // branch is 0x2 | 0x40 = 0x42.
    virtual HRESULT SetupPreview(uint32_t flags, uint32_t reserved) = 0;                                       // 13
    virtual HRESULT StopPreview() = 0;                                                                         // 14
    virtual HRESULT SetupRecord(IZQRecordItem* item, uint32_t reserved1, uint32_t reserved2) = 0;              // 15
    virtual HRESULT ShowVideoSourceDialog(HWND parent) = 0;                                                    // 16
    virtual HRESULT ShowCrossbarDialog(HWND parent) = 0;                                                       // 17
    virtual HRESULT GetVideoStatistics(CaptureStatistics* statistics) = 0;                                     // 18
    virtual HRESULT GetAudioStatistics(CaptureStatistics* statistics) = 0;                                     // 19
    // The operations that return int answer with a plain number, not an HRESULT. Don't wrap them
    // in SUCCEEDED: both 0 and 1 pass that test, so a "no" would read as success.
    virtual int IsHardwareEncoder() = 0;                                                                       // 20
    virtual void AddScreenPresets() = 0;                                                                       // 21
    virtual int IsAnalogDevice() = 0;                                                                          // 22
    virtual IAMTVTuner* GetTVTuner() = 0;                                                                      // 23
    // This takes a bare channel number, while SetChannel of IZQTuner takes a whole ChannelRequest;
    // the two arguments can't stand in for each other.
    virtual HRESULT SetTunerChannel(int32_t channel) = 0;                                                      // 24
    virtual HRESULT GetNetworkType(int32_t* type) = 0;                                                         // 25
    virtual HRESULT ReservedChannelQuery(void* argument) = 0;                                                  // 26
    virtual int ToggleFavouriteChannel(void* entry) = 0;                                                       // 27
    virtual int ToggleChannelMark(void* entry) = 0;                                                            // 28
    virtual HRESULT SetChannelStore(CChannelListStore* store) = 0;                                             // 29
    virtual HRESULT StartChannelScan() = 0;                                                                    // 30
    virtual HRESULT StopChannelScan() = 0;                                                                     // 31
    virtual void UpdateChannelFlags(void* entry) = 0;                                                          // 32
    virtual HRESULT RebuildPresetList(int32_t withMpegPresets) = 0;                                            // 33
    // The rate comes as a numerator and a denominator here, whereas AddPreset takes it as one
    // double: 30000 and 1001 in this call correspond to about 29.97 in that one.
    virtual int AddAnalogPresets(int32_t width, int32_t height, uint32_t numerator, uint32_t denominator) = 0; // 34
    virtual HRESULT GetPresetCount(int32_t* count) = 0;                                                        // 35
    virtual HRESULT GetPresetName(int32_t index, std::string* name) = 0;                                       // 36
    // A preset's number and its index are two different things. This turns the number into the
    // index, and the index is what GetPresetName, ChoosePreset and SelectPreset take.
    virtual HRESULT FindPreset(uint32_t number, int32_t* index) = 0;                                           // 37
    virtual HRESULT GetCurrentPreset(int32_t* index) = 0;                                                      // 38
    virtual HRESULT GetStartPreset(int32_t* index) = 0;                                                        // 39
    virtual HRESULT ChoosePreset(int32_t index) = 0;                                                           // 40
    virtual HRESULT GetWriterInfo(void* info) = 0;                                                             // 41
    virtual HRESULT UpdateWriterBitrateInfo() = 0;                                                             // 42
    virtual HRESULT SetRecordQuality(int32_t quality) = 0;                                                     // 43
    virtual int32_t GetEstimatedDataRate() = 0;                                                                // 44
    // The count is returned in 8 bits, and SetVideoSource takes the number of a source in 8 bits
    // as well, so neither can go beyond 255.
    virtual uint8_t GetVideoSourceCount(int32_t connectorType) = 0;                                            // 45
    virtual int SetVideoSource(int32_t connectorType, uint8_t number) = 0;                                     // 46
    virtual int SetAudioSource(int32_t connectorType) = 0;                                                     // 47
    virtual HRESULT SetAudioDevice(const ZQVideoDevice* device) = 0;                                           // 48
    virtual HRESULT StopRecord() = 0;                                                                          // 49
    virtual HRESULT GetWriterFileCount(int32_t* count) = 0;                                                    // 50
    virtual HRESULT SelectPreset(int32_t index) = 0;                                                           // 51
    virtual HRESULT AdoptWriterFormat() = 0;                                                                   // 52
    // The pointer comes back as void**, so the caller has to know which interface it asked for;
    // nothing checks the cast.
    virtual int GetEPGInterface(void** epg) = 0;                                                               // 53
    virtual int IsPreviewRunning() = 0;                                                                        // 54
    virtual int IsAudioRunning() = 0;                                                                          // 55
    virtual int IsPreviewPinConnected() = 0;                                                                   // 56
    // The whole query is copied into the call. Its field order and padding are thus part of the
    // slot's contract just as the parameter lists of the other slots are.
    virtual int IsFormatSupported(CaptureFormatQuery query) = 0;                                               // 57
    virtual int HasOwnAudioPin() = 0;                                                                          // 58
    virtual int IsRecordingActive() = 0;                                                                       // 59
    // The kind is 32 bits wide for a reason: VIDEO_FORMAT_RENDERER is 0x8000 = 32768, one more
    // than an int16_t can hold, so it would not survive a trip through
    // CaptureFormatQuery::pinKind.
    virtual VideoFormatRecord* GetVideoFormat(VideoFormatRecord* format, int32_t kind) = 0;                    // 60
    virtual int CheckWriterSettings(HWND parent) = 0;                                                          // 61
    virtual HRESULT GetRecordFileCount(int32_t* count) = 0;                                                    // 62
    virtual int HasWrittenFrames() = 0;                                                                        // 63
    virtual GUID* GetRecordFormatId(GUID* format) = 0;                                                         // 64
    virtual HRESULT SetVideoStandard(uint32_t standard) = 0;                                                   // 65
    virtual HRESULT AdjustVideoStart() = 0;                                                                    // 66
    virtual HRESULT ApplyRendererFrameOffset() = 0;                                                            // 67
    virtual int CheckDiscCapacity(double recordSeconds, int silent) = 0;                                       // 68
    virtual HRESULT ImportChannelList(const char* file) = 0;                                                   // 69
    virtual HRESULT ExportChannelList(const char* file) = 0;                                                   // 70
    // The string is passed by value as a standard library object, so the caller and the controller
    // must be built with the same library and share one heap; the same holds for the strings and
    // vectors filled through pointers.
    virtual int IsChannelUpdateFile(std::string file) = 0;                                                     // 71
    virtual int CreateChannelUpdateFile(std::string file) = 0;                                                 // 72
    virtual HRESULT AppendUpdateRecordRemoved(void* entry) = 0;                                                // 73
    virtual HRESULT AppendUpdateRecordAdded(void* entry) = 0;                                                  // 74
    virtual HRESULT SetUpdateRecordOld(void* entry) = 0;                                                       // 75
    virtual HRESULT SetUpdateRecordNew(void* entry) = 0;                                                       // 76
    // The format is a copy. Whatever the controller adjusts in it stays inside the call, and a
    // caller who wants the format in force has to ask GetVideoFormat.
    virtual HRESULT SetVideoFormat(REFGUID subtype, int32_t kind, int32_t flag, VideoFormatRecord format) = 0; // 77
    virtual HRESULT ApplyCurrentPreset() = 0;                                                                  // 78
    virtual HRESULT ApplyPresetToWriter() = 0;                                                                 // 79
    // Free functions of this name and of FindMatchingFormat exist in CaptureFormats.cpp, with the
    // format tables as first argument. Inside a controller the members hide them, so a call to the
    // free ones needs a leading ::.
    virtual int FindNearestFormat(FormatRequest request) = 0;                                                  // 80
    virtual int GetWriterColorFormats(std::vector<GUID>* formats, uint32_t reserved) = 0;                      // 81
    virtual int FindMatchingFormat(FormatRequest request) = 0;                                                 // 82
    virtual int ApplyFormatRequest(GUID colorFormat) = 0;                                                      // 83
    virtual HRESULT SetRendererOptions(int32_t a, int32_t b, int32_t c, int32_t d) = 0;                        // 84
    virtual HRESULT SetupAudioPreview() = 0;                                                                   // 85
    virtual int AddMpegPreset(uint32_t number, UINT nameId, IUnknown* exportModule, int probe) = 0;            // 86
    virtual HRESULT AddPreset(uint32_t type, uint32_t number, int32_t width, int32_t height, double frameRate,
                              uint32_t sampleRate, UINT nameId) = 0; // 87
    virtual HRESULT SavePresetSetup() = 0;                           // 88
    virtual HRESULT LoadPresetSetup(int32_t* index) = 0;             // 89
    virtual HRESULT StoreCurrentPreset() = 0;                        // 90
    virtual HRESULT RestorePresetSettings() = 0;                     // 91
    virtual HRESULT SetWriterFormat(const void* preset) = 0;         // 92
    virtual HRESULT ConnectVideoRenderer(IUnknown** videoMode, int32_t modeId, IGraphBuilder* graph, IPin* pin,
                                         const GUID* subtype, const RECT* frame, double aspect,
                                         int connectDirectly) = 0;         // 93
    virtual HRESULT GetPreviewVideoModes(std::vector<int32_t>* modes) = 0; // 94
    virtual int ReadCapturePinCaps() = 0;                                  // 95
    virtual int ReadPreviewPinCaps() = 0;                                  // 96
    virtual HRESULT FillFormatBlock(VideoFormatRecord format) = 0;         // 97
    virtual HRESULT RemoveFilterStuff() = 0;                               // 98
    virtual HRESULT DisconnectGraph() = 0;                                 // 99
    virtual HRESULT GetCapturePin(IPin** pin) = 0;                         // 100
    virtual HRESULT GetPreviewPin(IPin** pin) = 0;                         // 101
    // This is the end of the common table: slots 6 to 102 make 97 operations. Derived controllers
    // count their own slots from here, so one more operation added below would move those as well.
    virtual int IsChannelListFile(std::string file) = 0;                   // 102

protected:
    // As with IZQTuner, objects are given up through Release; the missing virtual keeps the
    // destructor out of the table, where it would take the slot after 102.
    ~IZQCaptureController() = default;
};
