// The host of COM-style video effect and transition plug-ins: a plug-in
// file imported like a media file becomes a generated-medium project; each
// object on a track whose source is such a project keeps a plug-in state
// that creates the plug-in from its library, connects it to the host,
// learns its parameters and renders it per frame. Plug-in libraries are
// loaded only by file name from the installed plug-in folders; imported
// files are read, never loaded.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/com/RefCounted.h"
#include "video/VfxPluginDescription.h"
#include "video/VfxPluginInterfaces.h"

#include <string>
#include <vector>

// What the plug-in source project holds (ProjektInfo::pi_VfxPlugin).
struct VfxPluginSource {
    VfxPluginDescription description;
    void* library = nullptr; // an entry-point plug-in's library
    void* entry = nullptr;   // its "xEffect"
    int32_t slot = -1;       // plug-in slot number, -1 none
};
VfxPluginSource* GetVfxPluginSource(const ProjektInfo* project);

// The folders plug-in libraries load from: the plug-in folder below the
// common application data ("ORVEX/Common/VfxPlugins/") and the program's
// module folder. A test may set its own plug-in folder (an empty text
// restores the default).
void SetVfxPluginFolder(const char* folder);
std::string GetVfxPluginFolder();
// "name.dll" (or any path ending in it) becomes the library "name.so" in the folder.
std::string VfxPluginLibraryPath(const std::string& folder, const char* moduleName);

bool IsVfxPluginFile(const char* path);
ProjektInfo* CreatePluginSourceProject(const char* path, ProjektInfo* project);

class CVFXPluginPrivateData final : public RefCounted<IZQVFXPrivateData> {
public:
    CVFXPluginPrivateData() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Allocate(int32_t size, void** data) override;
    HRESULT Reallocate(int32_t size, void** data) override;
    HRESULT Free() override;
    HRESULT GetData(void** data) override;
    HRESULT GetSize(int32_t* size) override;

private:
    ~CVFXPluginPrivateData() override;
    void FreeBlock();

    void* m_block = nullptr;
    int32_t m_size = 0;
};

class CVFXPluginConnector final : public RefCounted<IZQVFXPluginConnector> {
public:
    CVFXPluginConnector(PlayListEntry* object, const VfxPluginDescription& description);
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetInputFrame(uint32_t which, uint32_t flags, double relativeTime, IZQVideoFrame** frame) override;
    HRESULT GetPrivateData(IUnknown** data) override;
    HRESULT GetHostValue(uint32_t reserved, VfxQueryRecord* query) override;

private:
    ~CVFXPluginConnector() override;
    ProjektInfo* Arrangement();
    PlayListEntry* InputObject(uint32_t which, HRESULT* result);

    PlayListEntry* m_object;
    ProjektInfo* m_arrangement = nullptr;
    CVFXPluginPrivateData* m_private = nullptr;
    VfxPluginDescription m_description;
};

class CVFXPluginHost final : public RefCounted<IZQVFXPluginHost> {
public:
    CVFXPluginHost() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT AllocMemory(void** block, int32_t size) override;
    HRESULT FreeMemory(void** block) override;
    HRESULT GetMainWindow(void** window) override;

private:
    class UiCallback final : public IZQUserInterfaceCallback2 {
    public:
        explicit UiCallback(CVFXPluginHost* host) : m_host(host) {}
        HRESULT QueryInterface(REFIID iid, void** object) override { return m_host->QueryInterface(iid, object); }
        ULONG AddRef() override { return m_host->AddRef(); }
        ULONG Release() override { return m_host->Release(); }
        HRESULT QueryHostAnswer(HRESULT, void*, void*) override { return E_NOTIMPL; }
        HRESULT GetHostText(UINT id, char* buffer, DWORD* size) override;

    private:
        CVFXPluginHost* m_host;
    };
    ~CVFXPluginHost() override = default;

    UiCallback m_callback{this};
};
// The program's one host object (made on first use).
CVFXPluginHost* GetVfxPluginHost();

class CObjectVfxPlugin {
public:
    explicit CObjectVfxPlugin(PlayListEntry* object);
    // A copy for a copied object: a fresh connector holding the other's settings.
    CObjectVfxPlugin(PlayListEntry* object, CObjectVfxPlugin* other);
    ~CObjectVfxPlugin();
    CObjectVfxPlugin(const CObjectVfxPlugin&) = delete;
    CObjectVfxPlugin& operator=(const CObjectVfxPlugin&) = delete;

    bool LoadPlugin(const VfxPluginDescription& description);
    bool IsLoaded() const { return m_plugin != nullptr; }
    // One pass: A (and B for a transition) in, *output written by the plug-in.
    bool Render(IZQVideoFrame* a, IZQVideoFrame* b, IZQVideoFrame** output);
    bool SetPosition(int32_t arrangementPosition);
    int32_t GetPosition() const { return m_position; }
    bool OpenSettings();
    bool CloseSettings();
    int32_t GetSettingsSize();
    void* GetSettingsData();
    bool SetPluginData(const void* data, int32_t size);
    bool QueryOption32();
    bool QueryOption22();
    void RefreshParameters();
    // A state change reported by the 3D render manager.
    void Notify(uint32_t code);
    const std::vector<GUID>& Parameters() const { return m_parameters; }
    const GUID& PluginId() const { return m_pluginId; }
    const VfxPluginDescription& Description() const { return m_description; }

private:
    ProjektInfo* Arrangement();
    void EnumerateParameters(const GUID& node);
    void ReadParameterInfo(const GUID& parameter);
    bool QueryOption(uint32_t id);
    void Release();
    void UnloadKeepingConnector();

    PlayListEntry* m_object;
    ProjektInfo* m_arrangement = nullptr;
    IZQVFXPlugin* m_plugin = nullptr;
    IZQVFXDevice* m_device = nullptr;
    IZQVFXParameters* m_parameterInterface = nullptr;
    CVFXPluginConnector* m_connector = nullptr;
    void* m_library = nullptr;
    int32_t m_position = 0;
    std::vector<GUID> m_parameters;
    VfxPluginDescription m_description{};
    GUID m_pluginId = GUID_NULL;
    bool m_option32Asked = false, m_option32 = false;
};

// The object's plug-in state, made and loaded on first use; null for an
// object without a plug-in source.
CObjectVfxPlugin* AttachObjectVfxPlugin(PlayListEntry* object);
CObjectVfxPlugin* GetObjectVfxPlugin(const PlayListEntry* object);
// The plug-in data a project file keeps with a plug-in transition: the
// entry-point plug-in's settings block, else the plug-in's settings; the
// byte count, copied when the buffer holds it; 0 for none.
int32_t GetObjectVfxPluginData(PlayListEntry* object, void* buffer, int32_t size);
// Read back: the object gets its plug-in state with the data and its
// plug-in attached; false when it has no plug-in source or the data is
// refused.
bool AttachObjectVfxPluginData(PlayListEntry* object, const void* data, int32_t size);

// Fills the model's hooks that free and copy the plug-in states.
void InstallVfxPluginServices();
void RemoveVfxPluginServices();
