#include "monitor/VideoModeSettings.h"

#include "core/WindowsVersion.h"
#include "monitor/VideoModeCreation.h"
#include "video/VideoModeInterfaces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kSection = "VideoOptiMode";
constexpr int32_t kDefaultDeinterlaceFlags = 129;

bool AlwaysAvailable() { return true; }

int32_t g_defaultModeId = VIDEO_MODE_HARDWARE;

std::string ValueText(int32_t modeId, int32_t usage, const char* name)
{
    const VideoOptiModeMap& values = VideoOptiModeValues();
    const auto found = values.find(MakeVideoOptiModeKey(modeId, usage, name));
    return found == values.end() ? std::string() : found->second;
}

int32_t ReadNumber(int32_t modeId, int32_t usage, const char* name, int32_t defaultValue)
{
    const std::string text = ValueText(modeId, usage, name);
    return text.empty() ? defaultValue : static_cast<int32_t>(std::atol(text.c_str()));
}

GUID ReadGuid(int32_t modeId, int32_t usage, const char* name)
{
    GUID guid = GUID_NULL;
    const std::string text = ValueText(modeId, usage, name);
    if (!text.empty())
        GuidFromString(text.c_str(), &guid);
    return guid;
}

void WriteNumber(int32_t modeId, int32_t usage, const char* name, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    VideoOptiModeValues()[MakeVideoOptiModeKey(modeId, usage, name)] = text;
}

void WriteGuid(int32_t modeId, int32_t usage, const char* name, const GUID& value)
{
    VideoOptiModeValues()[MakeVideoOptiModeKey(modeId, usage, name)] = GuidToString(value);
}

// Asks a mode kind (made only to be asked) for one answer of GetInfo; a
// list is asked for twice, its count and then its entries.
class CModeKindQuery {
public:
    CModeKindQuery(int32_t modeId, bool needsAvailability)
    {
        const VideoModeTypeEntry* row = FindVideoModeType(modeId);
        if (!row || !row->factory || (needsAvailability && !row->isAvailable()))
            return;
        if (FAILED(row->factory(&m_mode, nullptr, nullptr, nullptr, VIDEO_MODE_CREATE_ONLY)))
            m_mode = nullptr;
    }
    ~CModeKindQuery()
    {
        if (m_mode)
            m_mode->Release();
    }
    CModeKindQuery(const CModeKindQuery&) = delete;
    CModeKindQuery& operator=(const CModeKindQuery&) = delete;

    IZqVideoMode* Mode() const { return m_mode; }

    bool Capabilities(int32_t* capabilities) const
    {
        VideoModeInfo info;
        info.request = VMI_CAPABILITIES;
        if (!m_mode || FAILED(m_mode->GetInfo(&info)))
            return false;
        *capabilities = static_cast<int32_t>(info.capabilities);
        return true;
    }

    std::vector<GUID> List(uint32_t request) const
    {
        VideoModeInfo info;
        info.request = request;
        if (!m_mode || FAILED(m_mode->GetInfo(&info)) || info.count == 0)
            return {};
        std::vector<GUID> list(info.count);
        info.buffer = list.data();
        if (FAILED(m_mode->GetInfo(&info)))
            return {};
        list.resize(std::min<size_t>(list.size(), info.count));
        return list;
    }

private:
    IZqVideoMode* m_mode = nullptr;
};
} // namespace

const std::vector<VideoModeTypeEntry>& VideoModeTypes()
{
    static const std::vector<VideoModeTypeEntry> table{
        {VIDEO_MODE_VFW, 3764, CreateVfWVideoModeForWindow, AlwaysAvailable, "VfW"},
        {VIDEO_MODE_HARDWARE, 7468, CreateHardwareVideoModeForWindow, AlwaysAvailable, "D3dDraw"},
        {VIDEO_MODE_OVERLAY, 5197, CreateOverlayVideoModeForWindow, IsOverlayMixerAvailable, "DShowOverlay"},
        {VIDEO_MODE_VMR9, 3767, CreateVmr9VideoModeForWindow, IsVmr9Available, "DShowVMR9"},
        {VIDEO_MODE_RENDERER, 5276, CreateRendererVideoModeForWindow, AlwaysAvailable, "DShowDefaultRenderer"},
    };
    return table;
}

const VideoModeTypeEntry* FindVideoModeType(int32_t modeId)
{
    for (const VideoModeTypeEntry& row : VideoModeTypes())
        if (row.modeId == modeId)
            return &row;
    return nullptr;
}

VideoOptiModeMap& VideoOptiModeValues()
{
    static VideoOptiModeMap values;
    return values;
}

std::string MakeVideoOptiModeKey(int32_t modeId, int32_t usage, const char* valueName)
{
    const char* usageName = usage == VIDEO_USAGE_PLAYBACK ? "Playback" : "Capture";
    if (modeId == VIDEO_MODE_NONE)
        return std::string(usageName) + "_" + valueName;
    if (usage == 0)
        return std::string(GetVideoModeName(modeId)) + "_" + valueName;
    return std::string(GetVideoModeName(modeId)) + "_" + usageName + "_" + valueName;
}

CZqVideoModeSettings::~CZqVideoModeSettings()
{
    if (m_changed && m_storeOnDestroy)
        Store();
}

void CZqVideoModeSettings::Set(int32_t modeId, int32_t usage, bool storeOnDestroy)
{
    m_modeId = modeId;
    m_usage = usage;
    m_storeOnDestroy = storeOnDestroy;
    Load();
    if (modeId != VIDEO_MODE_NONE)
        m_changed = true;
}

void CZqVideoModeSettings::Load()
{
    m_deinterlaceFlags = ReadNumber(VIDEO_MODE_NONE, m_usage, "DeinterlaceFlags", kDefaultDeinterlaceFlags);
    m_deinterlaceMode = ReadGuid(m_modeId, m_usage, "DeinterlaceMode");
    m_connectionSubtype = ReadGuid(m_modeId, 0, "ConnectionSubtype");
    m_capabilities = ReadNumber(m_modeId, 0, "Caps", 0);
    m_propertyFlags = ReadNumber(m_modeId, m_usage, "PropertyFlags", 0) & static_cast<int32_t>(VMD_PROPERTY_FLAGS);
}

void CZqVideoModeSettings::Store()
{
    if (!m_changed)
        return;
    if (m_capabilities & VIDEO_MODE_CAP_DEINTERLACE) {
        WriteGuid(m_modeId, m_usage, "DeinterlaceMode", m_deinterlaceMode);
        WriteNumber(VIDEO_MODE_NONE, m_usage, "DeinterlaceFlags", m_deinterlaceFlags);
    }
    if (m_connectionSubtype != GUID_NULL)
        WriteGuid(m_modeId, 0, "ConnectionSubtype", m_connectionSubtype);
    WriteNumber(m_modeId, 0, "Caps", m_capabilities);
    WriteNumber(m_modeId, m_usage, "PropertyFlags", m_propertyFlags & static_cast<int32_t>(VMD_PROPERTY_FLAGS));
}

const GUID& CZqVideoModeSettings::GetConnectionSubtype()
{
    if (m_connectionSubtype == GUID_NULL) {
        const std::vector<GUID> subtypes = CModeKindQuery(m_modeId, false).List(VMI_SUBTYPES);
        if (!subtypes.empty())
            m_connectionSubtype = subtypes.front();
    }
    return m_connectionSubtype;
}

void CZqVideoModeSettings::SetFlags(int32_t flags)
{
    m_propertyFlags = flags & static_cast<int32_t>(VMD_PROPERTY_FLAGS);
}

int32_t CZqVideoModeSettings::ProbeMode()
{
    if (m_capabilities == 0)
        CModeKindQuery(m_modeId, true).Capabilities(&m_capabilities);
    return m_capabilities;
}

bool CZqVideoModeSettings::IsEqual(const CZqVideoModeSettings& other) const
{
    return m_modeId == other.m_modeId && m_usage == other.m_usage && m_deinterlaceFlags == other.m_deinterlaceFlags &&
           m_deinterlaceMode == other.m_deinterlaceMode && m_connectionSubtype == other.m_connectionSubtype &&
           m_capabilities == other.m_capabilities && m_propertyFlags == other.m_propertyFlags;
}

void CollectDeinterlaceModes(CZqVideoModeSettings& settings, std::vector<tDeinterlaceModeEntry>& entries)
{
    const CModeKindQuery query(settings.GetModeId(), false);
    for (const GUID& mode : query.List(VMI_DEINTERLACE_MODES)) {
        tDeinterlaceModeEntry entry;
        entry.mode = mode;
        query.Mode()->GetDeinterlaceModeName(mode, entry.name, sizeof entry.name);
        entry.name[sizeof entry.name - 1] = '\0';
        entries.push_back(entry);
    }
}

HRESULT ListVideoModes(std::vector<VideoModeTypeEntry>* list, uint32_t capabilityMask)
{
    if (!list)
        return E_POINTER;
    list->clear();
    const int32_t usage = capabilityMask & VIDEO_MODE_CAP_CAPTURE ? VIDEO_USAGE_CAPTURE : VIDEO_USAGE_PLAYBACK;
    for (const VideoModeTypeEntry& row : VideoModeTypes()) {
        CZqVideoModeSettings settings(row.modeId, usage);
        if (static_cast<uint32_t>(settings.ProbeMode()) & capabilityMask)
            list->push_back(row);
    }
    return S_OK;
}

HRESULT ListCaptureVideoModes(std::vector<VideoModeTypeEntry>* list)
{
    return ListVideoModes(list, VIDEO_MODE_CAP_CAPTURE);
}

HRESULT ListPlaybackVideoModes(std::vector<VideoModeTypeEntry>* list)
{
    return ListVideoModes(list, VIDEO_MODE_CAP_PLAYBACK);
}

const char* GetVideoModeName(int32_t modeId)
{
    const VideoModeTypeEntry* row = FindVideoModeType(modeId);
    return row ? row->name : "unknown";
}

bool IsVideoModeAvailable(int32_t modeId)
{
    const VideoModeTypeEntry* row = FindVideoModeType(modeId);
    return row && row->isAvailable();
}

int32_t RecorderVideoModeId(int32_t modeId) { return modeId == VIDEO_MODE_RENDERER ? VIDEO_MODE_VFW : modeId; }

// The filter layer has both: the overlay mixer composes in software.
bool IsOverlayMixerAvailable() { return true; }
bool IsVmr9Available() { return true; }

int32_t SetDefaultVideoModeId(int32_t modeId)
{
    g_defaultModeId = modeId;
    return 0;
}

int32_t GetDefaultVideoModeId() { return g_defaultModeId; }

void SetDefaultVideoModeSettings(VideoOptiModeMap* values)
{
    if (!values)
        return;
    values->clear();
    (*values)[MakeVideoOptiModeKey(VIDEO_MODE_NONE, VIDEO_USAGE_CAPTURE, "DeinterlaceFlags")] = "133";
    if (IsWindows95() || IsWindows98() || IsWindows98SE() || IsWindowsMe())
        return;
    (*values)[MakeVideoOptiModeKey(VIDEO_MODE_OVERLAY, VIDEO_USAGE_CAPTURE, "DeinterlaceMode")] =
        "{7A68FEBA-91B2-47EA-B3C2-2734F7EE2758}";
    (*values)[MakeVideoOptiModeKey(VIDEO_MODE_VMR9, VIDEO_USAGE_CAPTURE, "DeinterlaceMode")] =
        "{7249B9CE-2B21-4757-ABD7-02F1947C13F8}";
}

void LoadVideoModeSettings(VideoOptiModeMap* target, const VideoOptiModeMap* defaults, const char* sectionText)
{
    if (!target)
        return;
    if (defaults)
        *target = *defaults;
    for (const char* entry = sectionText; entry && *entry; entry += std::strlen(entry) + 1) {
        const char* equals = std::strchr(entry, '=');
        if (equals)
            (*target)[std::string(entry, equals)] = equals + 1;
    }
}

void SaveVideoModeSettings(const VideoOptiModeMap& values, CProgramIniAccess& ini)
{
    for (const auto& [key, value] : values)
        if (!value.empty())
            ini.WriteIniText(kSection, key.c_str(), value.c_str());
}
