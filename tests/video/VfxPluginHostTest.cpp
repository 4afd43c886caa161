// The video plug-in host against the test plug-ins built beside the suite:
// descriptions, where libraries may load from, the render protocol, the
// settings kept by the host, and the connector's answers.
#include "TargetRecordingDevice.h"
#include "DrawLockProbe.h"
#include "VideoTestReader.h"

#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/OldDataConversion.h"
#include "model/ObjectExtras.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "model/Queries.h"
#include "video/FxHostRecord.h"
#include "video/VfxPluginHost.h"
#include "video/VideoAllocator.h"
#include "video/VideoListEntry.h"
#include "video/VideoModeInterfaces.h"
#include "video/VideoOutput.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "TestPluginFolder.h"
#include "TestSupport.h"

namespace {

std::string Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::string Description(const std::string& type, const std::string& module, const std::string& extra = "")
{
    return "[ORVEX VFX Plugin]\nVersion=3\nInterface=IZQVFXPlugin\nPluginType=" + type +
           "\nDisplayName=Fade test\nCreation=ComDll\nComDll=" + module + "\n" + extra;
}

TEST(VfxPluginDescriptions, ValidityOfTheKeys)
{
    struct Case {
        const char* name;
        std::string text;
        const char* path;
        bool valid;
        bool acceptable;
    };
    const Case cases[] = {
        {"transition", Description("Transition", "fade.dll"), "a.vxx", true, true},
        {"single effect", Description("SingleFx", "fade.dll"), "a.VXX", true, false},
        {"newer host", Description("Transition", "fade.dll", "CompatibleVersion=2\n"), "a.VXX", true, false},
        {"interface in lower case",
         "[ORVEX VFX Plugin]\nInterface=izqvfxplugin\nPluginType=transition\nCreation=comdll\nComDll=x.dll\n", "a.VXX",
         true, true},
        {"other interface", "[ORVEX VFX Plugin]\nInterface=IOther\nPluginType=Transition\nCreation=ComDll\nComDll=x\n",
         "a.VXX", false, false},
        {"no module", Description("Transition", ""), "a.VXX", false, false},
        {"unknown type", Description("Overlay", "x.dll"), "a.VXX", false, false},
        {"registered class",
         "[ORVEX VFX Plugin]\nInterface=IZQVFXPlugin\nPluginType=Transition\nCreation=CoCreate\n"
         "RegKey={28D064C4-E5A1-42D3-A00C-4AAB58470FED}\n",
         "a.VXX", true, true},
        {"bad class id",
         "[ORVEX VFX Plugin]\nInterface=IZQVFXPlugin\nPluginType=Transition\nCreation=CoCreate\nRegKey=nonsense\n",
         "a.VXX", false, false},
        {"3D morph without section", "junk", "wave.M3D", true, true},
        {"3D tiles without section", "", "wave.t3d", true, true},
    };
    for (const Case& c : cases) {
        VfxPluginDescription d;
        const bool valid = ParseVfxPluginDescription(c.text.data(), static_cast<int>(c.text.size()), c.path, &d);
        EXPECT_EQ(valid, c.valid) << c.name;
        EXPECT_EQ(valid && IsAcceptableVfxPlugin(d), c.acceptable) << c.name;
    }
    VfxPluginDescription d;
    ParseVfxPluginDescription("", 0, "x/tiles.T3D", &d);
    EXPECT_STREQ(d.modulePath, "tiles.dll");
    ParseVfxPluginDescription("", 0, "x/m.m3d", &d);
    EXPECT_STREQ(d.modulePath, "morph.dll");
    EXPECT_EQ(d.type, VFX_TYPE_TRANSITION);
    const std::string text = Description("Transition", "C:\\Plugins\\fade.dll");
    ParseVfxPluginDescription(text.data(), static_cast<int>(text.size()), "a.VXX", &d);
    EXPECT_STREQ(d.displayName, "Fade test");
    EXPECT_EQ(d.version, 3);
}

// The running mode as the monitor gives it out.
class LockNotingMode final : public IZqVideoMode, public LockNotingReferences {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != IID_IZqVideoMode)
            return E_NOINTERFACE;
        *object = static_cast<IZqVideoMode*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return TakeReference(); }
    ULONG Release() override { return DropReference(); }
    HRESULT Create(const VideoModeDescription*, void*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Destroy(uint32_t) override { return S_OK; }
    HRESULT Invalidate(uint32_t) override { return S_OK; }
    HRESULT GetInfo(VideoModeInfo*) override { return E_NOTIMPL; }
    HRESULT GetDescription(VideoModeDescription* d) override
    {
        d->window = nullptr;
        d->windowRect = RECT{0, 0, 8, 4};
        d->modeId = 0;
        return S_OK;
    }
    HRESULT SetDescription(const VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT GetDeinterlaceModeName(const GUID&, char*, uint32_t) override { return E_NOTIMPL; }
};

class VfxPluginHostTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallVfxPluginServices();
        SetVfxPluginFolder(kPlugins.c_str());
        media = std::filesystem::path(temp.Path()) / "media";
        std::filesystem::create_directories(media);
        vip().pi_Periods = 1000;
        vip().pi_FrameRate = 25;
        vip().pi_Res[0] = 8;
        vip().pi_Res[1] = 4;
    }
    void TearDown() override
    {
        SwitchPlugin("TestVfxMixOnDevice", false);
        builder.reset(); // the objects go before their plug-in sources
        for (ProjektInfo* p : sources)
            DeleteProjekt(p);
        SetVfxPluginFolder("");
        GetDiscServices().IsDiscMakerVisible = nullptr;
        GetDiscServices().GetDiscMakerPreview = nullptr;
        GetMonitorServices().GetPlayerWindow = nullptr;
        GetTitleServices().GetStylePreviewWindow = nullptr;
        GetMonitorServices().GetVideoMonitorWindow = nullptr;
        GetTvRecorderServices().IsRecorderMode = nullptr;
        GetViewServices().GetPlayCursorPos = nullptr;
        GetAudioEngineServices().IsPlaying = nullptr;
        GetMonitorServices().GetVideoOutputCaps = nullptr;
        GetMonitorServices().GetDisplayArea = nullptr;
        GetMonitorServices().GetActiveVideoMode = nullptr;
        GetMonitorServices().GetVideoModeName = nullptr;
        RemoveVfxPluginServices();
        ModelFixture::TearDown();
    }
    ProjektInfo& vip()
    {
        if (!builder)
            builder = std::make_unique<ArrangementBuilder>(1);
        return *builder->vip;
    }
    ProjektInfo* Source(const std::string& name, const std::string& text)
    {
        ProjektInfo* p = CreatePluginSourceProject(Write(media / name, text).c_str(), &vip());
        if (p)
            sources.push_back(p);
        return p;
    }
    // A plug-in object between two clips: 0..1000, plug-in 1000..5000 (100 frames), 5000..6000.
    // Clips on tracks 0 and 2 and the fade plug-in's transition between
    // them over 1000..3000, at 10 samples a frame.
    struct Transition {
        PlayListEntry *lower, *t, *upper;
    };
    Transition PluginTransition(VideoTestReader& reader)
    {
        builder = std::make_unique<ArrangementBuilder>(3);
        ArrangementBuilder& b = *builder;
        b.vip->pi_Periods = 1000;
        b.vip->pi_FrameRate = 100; // 10 samples a frame: the transition is 200 frames long
        Transition r{b.Add(0, 0, 4000, MF_VIDEO), b.Add(1, 1000, 3000, MF_EFFECT), b.Add(2, 1000, 4000, MF_VIDEO)};
        r.t->ple_PI = Source("fade.VXX", Description("Transition", "testvfx.dll"));
        for (PlayListEntry* o : {r.lower, r.t, r.upper})
            o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        reader[r.lower].color = 0x404040;
        reader[r.upper].color = 0xC0C0C0;
        return r;
    }
    PlayListEntry* PluginObject(ProjektInfo* source)
    {
        builder->Add(0, 0, 1000, MF_VIDEO);
        PlayListEntry* o = builder->Add(0, 1000, 5000, MF_EFFECT);
        o->ple_PI = source;
        builder->Add(0, 5000, 6000, MF_VIDEO);
        return o;
    }
    static IZQVideoFrame* Solid(BYTE value)
    {
        VideoFrameInfo info{};
        info.Set(MEDIASUBTYPE_RGB24, SIZE{8, 4}, -1.0, 0);
        CZQVideoFrame* f = CreateVideoFrame(info, 0, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
        std::memset(f->GetBits(), value, DibRowBytes(f->GetFormat()) * DibHeight(f->GetFormat()));
        return f;
    }
    static std::string CallLog()
    {
        void* library = dlopen((kPlugins + "testvfx.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return "(not loaded)";
        auto log = reinterpret_cast<const char* (*)()>(dlsym(library, "TestVfxCallLog"));
        std::string text = log ? log() : "";
        if (auto clear = reinterpret_cast<void (*)()>(dlsym(library, "TestVfxClearLog")))
            clear();
        dlclose(library);
        return text;
    }

    // Sets a switch of the loaded test plug-in (TestVfxMixOnDevice: whether it
    // lets an output device mix its transition; TestVfxRefuseToStart).
    static void SwitchPlugin(const char* name, bool yes)
    {
        void* library = dlopen((kPlugins + "testvfx.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return;
        if (auto set = reinterpret_cast<void (*)(int)>(dlsym(library, name)))
            set(yes);
        dlclose(library);
    }

    std::unique_ptr<ArrangementBuilder> builder;
    std::vector<ProjektInfo*> sources;
    std::filesystem::path media;
};

TEST_F(VfxPluginHostTest, LibrariesAreRecognisedByReadingAndLoadOnlyFromThePluginFolder)
{
    EXPECT_TRUE(IsEntryPointPluginLibrary((kPlugins + "testxfx.so").c_str()));
    EXPECT_FALSE(IsEntryPointPluginLibrary((kPlugins + "testvfx.so").c_str()));
    // A copy among the media is recognised without being loaded.
    const std::filesystem::path copy = media / "testxfx.so";
    std::filesystem::copy_file(kPlugins + "testxfx.so", copy);
    EXPECT_TRUE(IsVfxPluginFile(copy.c_str()));
    EXPECT_EQ(dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    // Importing it runs the installed library of that name, not the copy.
    ProjektInfo* source = CreatePluginSourceProject(copy.c_str(), &vip());
    ASSERT_NE(source, nullptr);
    sources.push_back(source);
    ASSERT_NE(GetVfxPluginSource(source), nullptr);
    Dl_info where{};
    ASSERT_NE(dladdr(GetVfxPluginSource(source)->entry, &where), 0);
    EXPECT_EQ(std::filesystem::path(where.dli_fname), std::filesystem::path(kPlugins + "testxfx.so"));
    EXPECT_EQ(dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    // An entry-point library that is not installed is not imported.
    std::filesystem::copy_file(kPlugins + "testxfx.so", media / "other.so");
    EXPECT_EQ(CreatePluginSourceProject((media / "other.so").c_str(), &vip()), nullptr);
    EXPECT_FALSE(IsVfxPluginFile(Write(media / "notes.txt", "hello").c_str()));
    EXPECT_TRUE(IsVfxPluginFile(Write(media / "fade.VXX", Description("Transition", "testvfx.dll")).c_str()));
}

TEST_F(VfxPluginHostTest, TheImportFindsPluginAndTransitionFiles)
{
    ASSERT_NE(CreateImportController(), nullptr);
    const std::filesystem::path library = media / "wipe.VFX";
    std::filesystem::copy_file(kPlugins + "testxfx.so", library);
    struct Row {
        std::string path;
        int code;
        GUID module;
    };
    const Row rows[] = {
        {Write(media / "fade.VXX", Description("Transition", "testvfx.dll")), IFK_VIDEO_EFFECT,
         CLSID_InternalVfxImport},
        {library.string(), IFK_VIDEO_EFFECT, CLSID_InternalVfxImport},
        {Write(media / "notes.vxx", "no description"), IFK_NONE, GUID_NULL},
        {Write(media / "fade.txt", Description("Transition", "testvfx.dll")), IFK_NONE, GUID_NULL},
        {Write(media / "tiles.T3D", "tiles"), IFK_3D_TITLE, CLSID_InternalT3dImport},
        {Write(media / "tiles.t3x", "tiles"), IFK_NONE, GUID_NULL},
    };
    for (const Row& row : rows) {
        ClearImportFileInfoCache();
        GUID module = GUID_NULL;
        EXPECT_EQ(GetImportController()->FindModuleForFile(row.path.c_str(), &module, 0), row.code) << row.path;
        EXPECT_EQ(GuidToString(module), GuidToString(row.module)) << row.path;
    }
    // Without the host the import recognises neither.
    RemoveVfxPluginServices();
    ClearImportFileInfoCache();
    EXPECT_EQ(GetImportController()->FindModuleForFile(rows[0].path.c_str(), nullptr, 0), IFK_NONE);
    EXPECT_EQ(GetImportController()->FindModuleForFile(rows[4].path.c_str(), nullptr, 0), IFK_NONE);
    InstallVfxPluginServices();
    DestroyImportController();
    ClearImportFileInfoCache();
}

TEST_F(VfxPluginHostTest, ADescriptionLoadsItsModuleByNameFromThePluginFolderOnly)
{
    // The module named with a foreign path is still the installed one.
    ProjektInfo* source = Source("fade.VXX", Description("Transition", "C:\\Program Files\\Vfx\\testvfx.dll"));
    ASSERT_NE(source, nullptr);
    PlayListEntry* o = PluginObject(source);
    CObjectVfxPlugin* state = AttachObjectVfxPlugin(o);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->IsLoaded());
    EXPECT_EQ(CallLog(), "connector;host;init transition;");
    // A module that exists only beside the media is refused.
    std::filesystem::copy_file(kPlugins + "testvfx.so", media / "evil.so");
    VfxPluginDescription d;
    ASSERT_TRUE(ReadVfxPluginDescription(
        Write(media / "evil.VXX", Description("Transition", (media / "evil.dll").string())).c_str(), &d));
    CObjectVfxPlugin other(o);
    EXPECT_FALSE(other.LoadPlugin(d));
    EXPECT_FALSE(other.IsLoaded());
    EXPECT_EQ(dlopen((media / "evil.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    // Single effects and newer plug-ins are not imported.
    EXPECT_EQ(Source("single.VXX", Description("SingleFx", "testvfx.dll")), nullptr);
    EXPECT_EQ(Source("new.VXX", Description("Transition", "testvfx.dll", "CompatibleVersion=2\n")), nullptr);
}

TEST_F(VfxPluginHostTest, ATransitionRendersThroughTheDeviceProtocol)
{
    ProjektInfo* source = Source("fade.VXX", Description("Transition", "testvfx.dll"));
    ASSERT_NE(source, nullptr);
    PlayListEntry* o = PluginObject(source);
    CObjectVfxPlugin* state = AttachObjectVfxPlugin(o);
    ASSERT_TRUE(state && state->IsLoaded());
    CallLog();
    IZQVideoFrame* a = Solid(200);
    IZQVideoFrame* b = Solid(0);
    for (auto [position, expected] : {std::pair{1000, 200}, {2000, 150}, {3000, 100}, {4000, 50}}) {
        ASSERT_TRUE(state->SetPosition(position));
        IZQVideoFrame* out = nullptr;
        ASSERT_TRUE(state->Render(a, b, &out));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetBits()[5], expected) << position;
        out->Release();
    }
    EXPECT_EQ(CallLog().substr(0, 61), "allocator;begin transition;frame;frame;position;length;fetch;");
    IZQVideoFrame* out = nullptr;
    EXPECT_FALSE(state->Render(nullptr, b, &out));
    EXPECT_FALSE(state->Render(a, b, nullptr));
    EXPECT_TRUE(state->QueryOption32());
    EXPECT_FALSE(state->QueryOption22());
    a->Release();
    b->Release();
}

TEST_F(VfxPluginHostTest, APluginThatRefusesToStartIsNeverDriven)
{
    void* held = dlopen((kPlugins + "testvfx.so").c_str(), RTLD_NOW); // keeps the switch set until loaded
    ASSERT_NE(held, nullptr);
    SwitchPlugin("TestVfxRefuseToStart", true);
    ProjektInfo* source = Source("fade.VXX", Description("Transition", "testvfx.dll"));
    ASSERT_NE(source, nullptr);
    CObjectVfxPlugin* state = AttachObjectVfxPlugin(PluginObject(source));
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->IsLoaded());
    IZQVideoFrame* a = Solid(200);
    IZQVideoFrame* b = Solid(0);
    IZQVideoFrame* out = nullptr;
    EXPECT_FALSE(state->Render(a, b, &out));
    EXPECT_EQ(CallLog().find("begin"), std::string::npos);
    a->Release();
    b->Release();
    SwitchPlugin("TestVfxRefuseToStart", false);
    dlclose(held);
}

TEST_F(VfxPluginHostTest, ASingleEffectLearnsItsParameters)
{
    VfxPluginDescription d;
    const std::string text = Description("SingleFx", "testvfx.dll");
    ASSERT_TRUE(ParseVfxPluginDescription(text.data(), static_cast<int>(text.size()), "s.VXX", &d));
    vip();
    PlayListEntry* o = builder->Add(0, 0, 4000, MF_VIDEO);
    CObjectVfxPlugin state(o);
    ASSERT_TRUE(state.LoadPlugin(d));
    ASSERT_EQ(state.Parameters().size(), 1u); // the group itself is not a parameter
    const GUID gain = state.Parameters()[0];
    const GUID plugin = state.PluginId();
    EXPECT_EQ(GetEffectMaximum(FX_GENERAL_VFX_PLUGIN_EFFECT, &plugin, &gain), 65535);
    IZQVideoFrame* a = Solid(100);
    IZQVideoFrame* out = nullptr;
    ASSERT_TRUE(state.Render(a, nullptr, &out));
    EXPECT_EQ(out->GetBits()[0], 155); // inverted without a gain
    out->Release();
    EXPECT_EQ(CallLog().find("gain"), std::string::npos);
    // The gain is one of the numbered parameters: a curve of its number
    // sends the curve's value, in the number's display range.
    const int32_t number = GetPluginEffectNumber(gain);
    ASSERT_GE(number, 0);
    ASSERT_TRUE(RubberSetPointValue(o, number, 0, EffectDisplayToValue(number, 0.5)));
    out = nullptr;
    ASSERT_TRUE(state.Render(a, nullptr, &out));
    EXPECT_NEAR(out->GetBits()[0], 50, 1);
    EXPECT_NE(CallLog().find("gain"), std::string::npos);
    out->Release();
    a->Release();
}

TEST_F(VfxPluginHostTest, SettingsLiveInTheHostAndTravelWithACopiedObject)
{
    ProjektInfo* source = Source("fade.VXX", Description("Transition", "testvfx.dll"));
    PlayListEntry* o = PluginObject(source);
    CObjectVfxPlugin* state = AttachObjectVfxPlugin(o);
    ASSERT_TRUE(state && state->OpenSettings());
    ASSERT_EQ(state->GetSettingsSize(), 8);
    EXPECT_EQ(std::memcmp(state->GetSettingsData(), "settings", 8), 0);
    PlayListEntry* copy = CreatePlayListEntry(__FILE__, __LINE__);
    CopyPlayListEntry(copy, o, 0);
    CObjectVfxPlugin* copied = GetObjectVfxPlugin(copy);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, state);
    EXPECT_TRUE(copied->IsLoaded());
    EXPECT_EQ(copied->GetSettingsSize(), 8);
    EXPECT_NE(copied->GetSettingsData(), state->GetSettingsData());
    FreePlayListEntry(copy, true);
    EXPECT_FALSE(state->SetPluginData(nullptr, 4));
}

TEST_F(VfxPluginHostTest, ACopiedObjectOwnsItsEffectDataAndNoneOfTheSourcesAudio)
{
    vip();
    PlayListEntry* o = builder->Add(0, 0, 1000, MF_EFFECT);
    const uint8_t block[8] = {8, 0, 0, 0, 'd', 'a', 't', 'a'};
    o->ple_pEffectData = NewEffectDataBlock(block, sizeof block);
    void* sourceSlots[2] = {};
    o->ple_AudioFX = sourceSlots;
    o->ple_AudioFXCount = 2;
    PlayListEntry* copy = CreatePlayListEntry(__FILE__, __LINE__);
    CopyPlayListEntry(copy, o, 0);
    o->ple_AudioFX = nullptr;
    o->ple_AudioFXCount = 0;
    ASSERT_NE(copy->ple_pEffectData, nullptr);
    EXPECT_NE(copy->ple_pEffectData, o->ple_pEffectData);
    EXPECT_EQ(std::memcmp(copy->ple_pEffectData, block, sizeof block), 0);
    EXPECT_EQ(copy->ple_AudioFX, nullptr) << "the audio slots are not shared";
    EXPECT_EQ(copy->ple_AudioFXCount, 0);
    FreePlayListEntry(copy, true);
}

TEST_F(VfxPluginHostTest, ProjectFilesKeepThePluginSettingsOfATransition)
{
    ProjektInfo* source = Source("fade.VXX", Description("Transition", "testvfx.dll"));
    PlayListEntry* o = PluginObject(source);
    EXPECT_EQ(GetObjectVfxPluginData(o, nullptr, 0), 0) << "no plug-in state yet";
    CObjectVfxPlugin* state = AttachObjectVfxPlugin(o);
    ASSERT_TRUE(state && state->OpenSettings());
    char saved[16] = {};
    ASSERT_EQ(GetObjectVfxPluginData(o, nullptr, 0), 8);
    EXPECT_EQ(GetObjectVfxPluginData(o, saved, 4), 8) << "a buffer too small gets nothing";
    EXPECT_EQ(saved[0], 0);
    ASSERT_EQ(GetObjectVfxPluginData(o, saved, sizeof saved), 8);
    EXPECT_EQ(std::string(saved, 8), "settings");

    // Read back into a new object: its plug-in is attached with the data.
    PlayListEntry* loaded = builder->Add(0, 7000, 9000, MF_EFFECT);
    loaded->ple_PI = source;
    ASSERT_TRUE(AttachObjectVfxPluginData(loaded, "restored", 8));
    CObjectVfxPlugin* back = GetObjectVfxPlugin(loaded);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsLoaded());
    ASSERT_EQ(back->GetSettingsSize(), 8);
    EXPECT_EQ(std::memcmp(back->GetSettingsData(), "restored", 8), 0);
    PlayListEntry* plain = builder->Add(0, 9000, 9500, MF_VIDEO);
    EXPECT_FALSE(AttachObjectVfxPluginData(plain, "restored", 8)) << "no plug-in source";
    EXPECT_FALSE(AttachObjectVfxPluginData(loaded, nullptr, 8));
}

TEST_F(VfxPluginHostTest, AnEntryPointTransitionKeepsItsSettingsBlockInTheFile)
{
    ProjektInfo* source = CreatePluginSourceProject((kPlugins + "testxfx.so").c_str(), &vip());
    ASSERT_NE(source, nullptr);
    sources.push_back(source);
    PlayListEntry* o = PluginObject(source);
    // The block begins with its size, as the plug-ins write it.
    const uint8_t block[12] = {12, 0, 0, 0, 'm', 'o', 'r', 'p', 'h', 0, 1, 2};
    ASSERT_TRUE(AttachObjectVfxPluginData(o, block, sizeof block));
    ASSERT_NE(o->ple_FxHostRecord, nullptr);
    uint8_t saved[12] = {};
    ASSERT_EQ(GetObjectVfxPluginData(o, saved, sizeof saved), 12);
    EXPECT_EQ(std::memcmp(saved, block, sizeof block), 0);
}

TEST_F(VfxPluginHostTest, ARelativeSourceRecordBecomesThePluginsSettings)
{
    const uint8_t record[8] = {8, 0, 0, 0, 2, 0, 'G', 0};
    uint8_t kept[8] = {};
    ProjektInfo* entry = CreatePluginSourceProject((kPlugins + "testxfx.so").c_str(), &vip());
    ASSERT_NE(entry, nullptr);
    sources.push_back(entry);
    PlayListEntry* o = PluginObject(entry);
    AttachObjectVfxPlugin(o);
    ASSERT_NE(o->ple_FxHostRecord, nullptr);
    GetVideoServices().SetRelativeSourceRecord(o, record, sizeof record);
    ASSERT_EQ(GetObjectVfxPluginData(o, kept, sizeof kept), 8);
    EXPECT_EQ(std::memcmp(kept, record, sizeof record), 0);

    // Without an entry point the plug-in state takes it.
    PlayListEntry* plugin = builder->Add(0, 7000, 9000, MF_EFFECT);
    plugin->ple_PI = Source("fade.VXX", Description("Transition", "testvfx.dll"));
    CObjectVfxPlugin* state = AttachObjectVfxPlugin(plugin);
    ASSERT_TRUE(state && state->OpenSettings());
    GetVideoServices().SetRelativeSourceRecord(plugin, record, sizeof record);
    ASSERT_EQ(state->GetSettingsSize(), 8);
    EXPECT_EQ(std::memcmp(state->GetSettingsData(), record, sizeof record), 0);
}

TEST_F(VfxPluginHostTest, TheConnectorAnswersHostValuesAndInputFrames)
{
    ProjektInfo* source = Source("fade.VXX", Description("Transition", "testvfx.dll"));
    PlayListEntry* o = PluginObject(source);
    VfxPluginDescription d = GetVfxPluginSource(source)->description;
    CVFXPluginConnector* c = new CVFXPluginConnector(o, d);
    int32_t number = 0;
    double real = 0;
    int32_t pair[2] = {0, 0};
    VfxQueryRecord q{sizeof q, 4, VFX_ANSWER_INT, VFX_HOST_LENGTH, 0, &number};
    EXPECT_EQ(c->GetHostValue(0, &q), S_OK);
    EXPECT_EQ(number, 100);
    q = {sizeof q, 8, VFX_ANSWER_DOUBLE, VFX_HOST_FRAME_RATE, 0, &real};
    EXPECT_EQ(c->GetHostValue(0, &q), S_OK);
    EXPECT_DOUBLE_EQ(real, 25);
    q = {sizeof q, 8, VFX_ANSWER_PAIR, VFX_HOST_VIDEO_SIZE, 0, pair};
    EXPECT_EQ(c->GetHostValue(0, &q), S_OK);
    EXPECT_EQ(pair[0], 8);
    EXPECT_EQ(pair[1], 4);
    q = {sizeof q, 8, VFX_ANSWER_INT, VFX_HOST_FRAME_RATE, 0, &real};
    EXPECT_EQ(c->GetHostValue(0, &q), E_FAIL); // wrong answer type
    q = {sizeof q, 4, VFX_ANSWER_INT, 20, 0, &number};
    EXPECT_EQ(c->GetHostValue(0, &q), E_NOTIMPL);
    EXPECT_EQ(c->GetHostValue(0, nullptr), E_POINTER);
    vip().pi_FrameRate = 0;
    q = {sizeof q, 8, VFX_ANSWER_DOUBLE, VFX_HOST_FRAME_RATE, 0, &real};
    EXPECT_EQ(c->GetHostValue(0, &q), E_FAIL);

    // The first object of a track has no previous neighbour: black and transparent.
    PlayListEntry* first = GetFirstTrackObject(builder->Track(0));
    CVFXPluginConnector* atStart = new CVFXPluginConnector(first, d);
    IZQVideoFrame* frame = nullptr;
    ASSERT_EQ(atStart->GetInputFrame(1, 0, 0.5, &frame), S_OK);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameSize().cx, 8);
    ASSERT_NE(frame->GetAlphaBits(), nullptr);
    EXPECT_EQ(frame->GetAlphaBits()[0], 0);
    EXPECT_EQ(frame->GetBits()[0], 0);
    frame->Release();
    EXPECT_EQ(atStart->GetInputFrame(1, 1, 0.5, &frame), E_NOTIMPL);
    // A neighbour that exists needs an output to draw for.
    EXPECT_EQ(c->GetInputFrame(1, 0, 0.5, &frame), E_FAIL);
    atStart->Release();
    c->Release();
}

// A plug-in asks for its input frames while the monitor may let its mode go:
// ending a mode talks to its window's thread, which may be waiting for the
// draw lock, so the connector gives its output back after the lock.
TEST_F(VfxPluginHostTest, TheConnectorGivesTheModeBackAfterTheDrawLock)
{
    ProjektInfo* source = Source("fade.VXX", Description("Transition", "testvfx.dll"));
    PlayListEntry* o = PluginObject(source);
    CVFXPluginConnector* c = new CVFXPluginConnector(o, GetVfxPluginSource(source)->description);
    static LockNotingMode mode;
    GetMonitorServices().GetActiveVideoMode = []() -> IZqVideoMode* {
        mode.AddRef();
        return &mode;
    };
    IZQVideoFrame* frame = nullptr;
    c->GetInputFrame(1, 0, 0.5, &frame);
    if (frame)
        frame->Release();
    c->Release();
    EXPECT_EQ(mode.references, 1);
    ASSERT_FALSE(mode.lastReleases.empty());
    EXPECT_EQ(mode.lastReleases.back(), "free") << testing::PrintToString(mode.lastReleases);
}

TEST_F(VfxPluginHostTest, AnArrangementMixesAPluginTransitionAndFallsBackWhenItFails)
{
    VideoTestReader reader;
    const auto [lower, t, upper] = PluginTransition(reader);
    ASSERT_NE(t->ple_PI, nullptr);
    ArrangementBuilder& b = *builder;
    const VideoFrameInfo request = RequestOf(8, 4);
    for (auto [position, expected] : {std::pair{1000, 0x40}, {1500, 0x60}, {2000, 0x80}, {2500, 0xA0}}) {
        IZQVideoFrame* f = GetVideoFrameFromVIP(b.vip, position, &request, 0, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(PixelAt(f, 2, 2).g, expected, 1) << position;
        f->Release();
    }
    ASSERT_NE(GetTrackEffectCallRecord(FindTrackOfObject(t)), nullptr);
    EXPECT_NE(CallLog().find("begin transition;frame;frame;position;length;fetch;end;"), std::string::npos);
    // A plug-in that cannot be loaded falls back to the cross fade and is skipped from then on.
    PlayListEntry* plain = b.Add(1, 3500, 3900, MF_EFFECT);
    plain->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
    IZQVideoFrame* f = GetVideoFrameFromVIP(b.vip, 3700, &request, 0, nullptr);
    ASSERT_NE(f, nullptr);
    f->Release();
    EXPECT_FALSE(plain->ple_Flags & PLE_MUTED); // no plug-in at all: nothing to switch off
}

TEST_F(VfxPluginHostTest, AnOutputDeviceMixesAPluginTransitionOfItsOwnEntries)
{
    VideoTestReader reader;
    PlayListEntry* t = PluginTransition(reader).t;
    ASSERT_NE(t->ple_PI, nullptr);
    IZQVideoFrame* picture = Solid(90);
    TargetRecordingDevice device;
    device.mixed = picture;
    // The device takes the entries once the object's plug-in (loaded, as an
    // earlier frame would have loaded it) says the device may mix it.
    ASSERT_NE(AttachObjectVfxPlugin(t), nullptr);
    SwitchPlugin("TestVfxMixOnDevice", true);
    CVideoEngine* engine = PreparedForDevice(builder->vip, 2000, RequestOf(8, 4), &device);
    for (const CVideoListEntry* e = engine->FirstListEntry(); e; e = e->Next())
        EXPECT_TRUE(e->gpuFlags & GpuDevice);
    CallLog();
    engine->MixAll();
    // Each side goes to its input target and comes back as the device's
    // picture; the plug-in mixes them into the output target's picture.
    const std::string expected =
        "begin first;frame first;fetch first;end first;begin second;frame second;"
        "fetch second;end second;begin output;fetch output;end output;";
    EXPECT_EQ(device.log.substr(0, expected.size()), expected);
    EXPECT_NE(CallLog().find("begin transition;frame;frame;position;length;fetch;end;"), std::string::npos);
    EXPECT_EQ(GetObjectVfxPlugin(t)->GetPosition(), 100); // 1000 samples after the start: 100 frames
    engine->Release();
    picture->AddRef();
    EXPECT_EQ(picture->Release(), 1u);
    picture->Release();
}

TEST_F(VfxPluginHostTest, AnEntryPointTransitionMixesTheAlphaPlanesInASecondPass)
{
    VideoTestReader reader;
    builder = std::make_unique<ArrangementBuilder>(4);
    ArrangementBuilder& b = *builder;
    b.vip->pi_Periods = 1000;
    b.vip->pi_FrameRate = 100;
    ProjektInfo* source = CreatePluginSourceProject((kPlugins + "testxfx.so").c_str(), b.vip);
    ASSERT_NE(source, nullptr);
    sources.push_back(source);
    // White below; the plug-in (an entry-point one, whose pictures the
    // engine hands over through the host record) fades a grey clip of opaque alpha into a
    // black one of alpha 64.
    PlayListEntry* background = b.Add(0, 0, 4000, MF_VIDEO);
    PlayListEntry* lower = b.Add(1, 0, 4000, MF_VIDEO);
    PlayListEntry* t = b.Add(2, 1000, 3000, MF_EFFECT);
    t->ple_PI = source;
    PlayListEntry* upper = b.Add(3, 1000, 4000, MF_VIDEO);
    for (PlayListEntry* o : {background, lower, t, upper})
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
    reader[background].color = 0xFFFFFF;
    reader[lower].color = 0x808080;
    reader[lower].alpha = 255;
    reader[upper].color = 0x000000;
    reader[upper].alpha = 64;
    const VideoFrameInfo request = RequestOf(8, 4);
    IZQVideoFrame* f = GetVideoFrameFromVIP(b.vip, 2000, &request, 0, nullptr);
    ASSERT_NE(f, nullptr);
    // Halfway the picture is grey 64 and its alpha (255 + 64) / 2 = 159 over
    // white: 64 x 159 / 255 + 255 x 96 / 255. Without the alpha pass the
    // result would keep the grey clip's opaque alpha and show 64.
    EXPECT_NEAR(PixelAt(f, 3, 2).g, 136, 2);
    EXPECT_FALSE(t->ple_Flags & PLE_MUTED);
    f->Release();
}

TEST(VfxPluginHostObjects, PrivateDataAndHostAnswers)
{
    CVFXPluginPrivateData* data = new CVFXPluginPrivateData;
    void* block = nullptr;
    EXPECT_EQ(data->Allocate(0, &block), E_FAIL);
    EXPECT_EQ(data->Free(), E_FAIL);
    ASSERT_EQ(data->Allocate(16, &block), S_OK);
    int32_t size = 0;
    EXPECT_EQ(data->GetSize(&size), S_OK);
    EXPECT_EQ(size, 16);
    EXPECT_EQ(data->GetSize(nullptr), E_FAIL);
    EXPECT_EQ(data->Free(), S_OK);
    data->Release();

    CVFXPluginHost* host = GetVfxPluginHost();
    void* memory = nullptr;
    ASSERT_EQ(host->AllocMemory(&memory, 32), S_OK);
    EXPECT_EQ(host->FreeMemory(&memory), E_NOTIMPL); // freed, as plug-ins expect the answer
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(host->FreeMemory(nullptr), E_POINTER);
    void* window = nullptr;
    EXPECT_EQ(host->GetMainWindow(&window), E_POINTER);
    IZQUserInterfaceCallback2* callback = nullptr;
    ASSERT_EQ(host->QueryInterface(IID_IZQUserInterfaceCallback2, reinterpret_cast<void**>(&callback)), S_OK);
    EXPECT_EQ(callback->QueryHostAnswer(0, nullptr, nullptr), E_NOTIMPL);
    DWORD textSize = 0;
    EXPECT_EQ(callback->GetHostText(1, nullptr, &textSize), E_NOTIMPL);
    IZQVFXPluginHost* back = nullptr;
    ASSERT_EQ(callback->QueryInterface(IID_IZQVFXPluginHost, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, host);
    back->Release();
    callback->Release();
}

} // namespace
