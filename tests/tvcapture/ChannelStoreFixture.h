// A channel store in an installed program's per-user folders, with tuners
// that note what they are asked to tune and a channel-list window that notes
// what the store asks of it.
#pragma once

#include "tests/support/ConfigTestFixture.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/ChannelListStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TestTuner : public IZQTuner {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetChannel(const void* request) override
    {
        const auto* words = static_cast<const ChannelRequest*>(request);
        if (words->reserved[0] == 0 && words->reserved[1] == 0)
            tuned.push_back(words->entry);
        return answer;
    }
    HRESULT SetScanState(const void*, int32_t) override { return S_OK; }
    HRESULT GetTuningState(void*, int32_t) override { return S_OK; }
    HRESULT ShowChannelPage(void*) override { return S_OK; }

    std::vector<CHANNEL_LIST_ENTRY*> tuned;
    HRESULT answer = S_OK;
};

struct WindowNotes {
    CHANNEL_LIST_ENTRY* selected = nullptr;
    CHANNEL_LIST_ENTRY* marked = nullptr;
    CHANNEL_LIST_ENTRY* takenOut = nullptr;
    int rebuilds = 0;
};

class RecordingWindow : public IChannelListWindow {
public:
    explicit RecordingWindow(WindowNotes& notes) : m_notes(notes) {}
    bool IsVisible() const override { return true; }
    void BringToTop() override {}
    void RebuildTree() override { ++m_notes.rebuilds; }
    void MarkEntry(CHANNEL_LIST_ENTRY* entry) override { m_notes.marked = entry; }
    CHANNEL_LIST_ENTRY* SelectedEntry() const override { return m_notes.selected; }
    void TakeOutEntry(CHANNEL_LIST_ENTRY* entry) override { m_notes.takenOut = entry; }

private:
    WindowNotes& m_notes;
};

class ChannelStoreFixture : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        store = std::make_unique<CChannelListStore>(ChannelMapFilePath());
        mediaCenter = std::filesystem::path(store->ChannelMapPath()).parent_path();
    }
    void TearDown() override
    {
        store.reset();
        InstalledProgramTest::TearDown();
    }
    // The store destroyed (so saved) and built again from its file.
    void Reopen()
    {
        store.reset();
        store = std::make_unique<CChannelListStore>(ChannelMapFilePath());
    }
    // A new store without a file.
    void Fresh()
    {
        store.reset();
        std::filesystem::remove(MapPath());
        store = std::make_unique<CChannelListStore>(ChannelMapFilePath());
    }
    std::string MapPath() const { return MediaCenter("devicemanager.dat"); }
    std::string MediaCenter(const std::string& name) const { return (mediaCenter / name).string(); }

    static TSettings Settings(const char* driver, const char* description = "description")
    {
        TSettings settings;
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", driver);
        std::snprintf(settings.deviceDescription, sizeof settings.deviceDescription, "%s", description);
        return settings;
    }
    CHANNEL_LIST_ENTRY* Register(TestTuner& device, const char* driver, const char* description = "description")
    {
        registered.push_back(Settings(driver, description));
        EXPECT_EQ(store->RegisterDevice(&device, &registered.back()), S_OK);
        return store->GetCurrentDevice();
    }
    CHANNEL_LIST_ENTRY* Add(int32_t type, const char* name, int32_t number, CHANNEL_LIST_ENTRY* parent,
                            uint32_t flags = 0, bool unique = false)
    {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = type;
        entry->flags = flags;
        entry->number = number;
        SetChannelEntryName(*entry, name);
        CHANNEL_LIST_ENTRY* held = store->AddEntry(entry, store->GetDeviceOf(parent), unique);
        if (!entry && parent)
            store->LinkChild(parent, nullptr, held);
        return held;
    }
    // The names of a sibling chain, radio channels marked "r:".
    static std::string Chain(const CHANNEL_LIST_ENTRY* first)
    {
        std::string names;
        for (const CHANNEL_LIST_ENTRY* e = first; e; e = e->next)
            names += std::string((e->flags & CHANNEL_FLAG_RADIO) ? "r:" : "") + e->name + ",";
        return names;
    }

    std::unique_ptr<CChannelListStore> store;
    std::filesystem::path mediaCenter;
    TestTuner tuner;
    WindowNotes window;
    std::vector<TSettings> registered;
};
