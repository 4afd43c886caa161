// The kinds of video mode (a fixed table: id, name, display name, whether
// it runs here, its factory) and the values remembered per mode kind and
// usage: deinterlace mode and flags, connection subtype, capabilities and
// property flags. The values live in one program-wide map of texts, read
// from the ini section "VideoOptiMode" at start and written back at exit;
// CZqVideoModeSettings is the typed view for one mode id and usage.
#pragma once

#include "core/SpecialFolders.h"
#include "platform/com/Com.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Geometry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IZqVideoMode;
struct ProjektInfo;

// Mode ids; -2 stands for the configured default, -1 for none.
constexpr int32_t VIDEO_MODE_VFW = 0, VIDEO_MODE_VMR9 = 3, VIDEO_MODE_OVERLAY = 4, VIDEO_MODE_RENDERER = 5,
                  VIDEO_MODE_HARDWARE = 6, VIDEO_MODE_DEFAULT = -2, VIDEO_MODE_NONE = -1;
// Factory flag: make the object only, to ask it (GetInfo).
constexpr uint32_t VIDEO_MODE_CREATE_ONLY = 0x1;

using VideoModeFactory = HRESULT (*)(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                     uint32_t flags);

struct VideoModeTypeEntry {
    int32_t modeId;
    uint32_t displayNameId; // string table
    VideoModeFactory factory;
    bool (*isAvailable)();
    const char* name;
};
const std::vector<VideoModeTypeEntry>& VideoModeTypes();
const VideoModeTypeEntry* FindVideoModeType(int32_t modeId);

using VideoOptiModeMap = std::map<std::string, std::string>;
// The program-wide values.
VideoOptiModeMap& VideoOptiModeValues();

// "mode_usage_value", or "usage_value" with mode id -1, or "mode_value"
// with usage 0. Usage 2 is "Playback", any other "Capture".
std::string MakeVideoOptiModeKey(int32_t modeId, int32_t usage, const char* valueName);

class CZqVideoModeSettings {
public:
    CZqVideoModeSettings() = default;
    CZqVideoModeSettings(int32_t modeId, int32_t usage) { Set(modeId, usage, true); }
    virtual ~CZqVideoModeSettings();

    void Set(int32_t modeId, int32_t usage, bool storeOnDestroy);
    void Load();
    // Only changed settings; the deinterlace values only for a mode that
    // deinterlaces, the subtype only once known, always "Caps" and
    // "PropertyFlags".
    void Store();

    int32_t GetModeId() const { return m_modeId; }
    int32_t GetUsage() const { return m_usage; }
    const GUID& GetDeinterlaceMode() const { return m_deinterlaceMode; }
    void SetDeinterlaceMode(const GUID& mode) { m_deinterlaceMode = mode; }
    int32_t GetDeinterlaceFlags() const { return m_deinterlaceFlags; }
    void SetDeinterlaceFlags(int32_t flags) { m_deinterlaceFlags = flags; }
    // Null until known: then the mode kind is asked for its first subtype.
    const GUID& GetConnectionSubtype();
    void SetConnectionSubtype(const GUID& subtype) { m_connectionSubtype = subtype; }
    int32_t GetFlags() const { return m_propertyFlags; }
    void SetFlags(int32_t flags);
    // The capabilities; 0 (not yet known) asks the mode kind.
    int32_t ProbeMode();
    bool IsEqual(const CZqVideoModeSettings& other) const;

private:
    int32_t m_modeId = -1;
    int32_t m_usage = 0;
    bool m_changed = false;
    bool m_storeOnDestroy = false;
    int32_t m_deinterlaceFlags = 0;
    GUID m_deinterlaceMode{};
    GUID m_connectionSubtype{};
    int32_t m_capabilities = 0;
    int32_t m_propertyFlags = 0;
};

// One deinterlace mode of a list shown in the settings (272 bytes).
struct tDeinterlaceModeEntry {
    char name[256]{};
    GUID mode{};
};
static_assert(sizeof(tDeinterlaceModeEntry) == 272);

// Appends the deinterlace modes of the settings' mode kind.
void CollectDeinterlaceModes(CZqVideoModeSettings& settings, std::vector<tDeinterlaceModeEntry>& entries);
// The rows whose capabilities share a bit with the mask (usage 1 with mask
// bit 2, else 2); 0, or E_POINTER without list.
HRESULT ListVideoModes(std::vector<VideoModeTypeEntry>* list, uint32_t capabilityMask);
HRESULT ListCaptureVideoModes(std::vector<VideoModeTypeEntry>* list);
HRESULT ListPlaybackVideoModes(std::vector<VideoModeTypeEntry>* list);

const char* GetVideoModeName(int32_t modeId); // "unknown" outside the table
bool IsVideoModeAvailable(int32_t modeId);
int32_t RecorderVideoModeId(int32_t modeId); // 5 becomes 0
bool IsOverlayMixerAvailable();
bool IsVmr9Available();

int32_t SetDefaultVideoModeId(int32_t modeId);
int32_t GetDefaultVideoModeId();

void SetDefaultVideoModeSettings(VideoOptiModeMap* values);
// The target becomes the defaults (when given), then each "key=value" of
// the section text (NUL-separated, ended by an empty string) replaces its key.
void LoadVideoModeSettings(VideoOptiModeMap* target, const VideoOptiModeMap* defaults, const char* sectionText);
// Every non-empty value into "VideoOptiMode".
void SaveVideoModeSettings(const VideoOptiModeMap& values, CProgramIniAccess& ini);
