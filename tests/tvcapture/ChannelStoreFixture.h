// A channel store in an installed program's per-user folders, with tuners
// that note what they are asked to tune, and a channel-list window and a
// recorder window that note what the store asks of them.
#pragma once

#include "listeners/TvRecorderServices.h"
#include "tests/support/ConfigTestFixture.h"
#include "tests/support/IdleTuner.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/ChannelListStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Entry pointers are kept as they arrive, not copied, so what `tuned` points to is good only while
// the store still holds those entries.
class TestTuner : public IdleTuner {
public:
    HRESULT SetChannel(const void* request) override
    {
        // The request comes untyped and is read as a ChannelRequest, so it must be one and not
        // null. A request with a nonzero reserved word is left out of `tuned` but still gets
        // `answer`.
        const auto* words = static_cast<const ChannelRequest*>(request);
        if (words->reserved[0] == 0 && words->reserved[1] == 0)
            tuned.push_back(words->entry);
        return answer;
    }

    std::vector<CHANNEL_LIST_ENTRY*> tuned;
    HRESULT answer = S_OK;
};

// The notes live apart from the window, so a test can read them after the window is gone.
// `selected` goes the other way: the test sets it, and SelectedEntry hands it out.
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

// The recorder window as the store asks it, noting what it is told.
struct RecorderStandIn {
    RecorderStandIn()
    {
        states.clear();
        reopened.clear();
        shown.clear();
        network = 0;
        tunerAnswer = 0;
        analog = false;
        auto& recorder = GetTvRecorderServices();
        // The address of a static int serves as a handle that is not null; there is no window
        // behind it.
        recorder.GetRecorderWindow = [] { return reinterpret_cast<HWND>(&window); };
        recorder.SetRecorderVideoState = [](int state) { states.push_back(state); };
        recorder.ShowRecorderChannelName = [](const char* name, bool) { shown = name; };
        // The engine rebuilds the device's controller, which registers itself again.
        recorder.ReopenRecorderDevice = [](const TSettings* settings) {
            reopened = settings->videoDriver;
            store->RegisterDevice(tuner, settings);
        };
        recorder.GetRecorderNetworkType = [] { return network; };
        recorder.GetRecorderTunerAnswer = [] { return tunerAnswer; };
        recorder.RecorderHasAnalogTuner = [] { return analog; };
    }
    ~RecorderStandIn()
    {
        auto& recorder = GetTvRecorderServices();
        recorder.GetRecorderWindow = nullptr;
        recorder.SetRecorderVideoState = nullptr;
        recorder.ShowRecorderChannelName = nullptr;
        recorder.ReopenRecorderDevice = nullptr;
        recorder.GetRecorderNetworkType = nullptr;
        recorder.GetRecorderTunerAnswer = nullptr;
        recorder.RecorderHasAnalogTuner = nullptr;
    }
    static inline int window;
    static inline std::vector<int> states;
    static inline std::string reopened, shown;
    static inline CChannelListStore* store;
    static inline IZQTuner* tuner;
    static inline int32_t network;
    static inline uint32_t tunerAnswer;
    static inline bool analog;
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
        // The store goes before the base class tears down, because its destruction writes the file
        // into the folders set up there.
        store.reset();
        InstalledProgramTest::TearDown();
    }
    // The store destroyed (so saved) and built again from its file.
    void Reopen()
    {
        // Assigning the new store directly would build it first, and it would read the file before
        // the old one had saved.
        store.reset();
        store = std::make_unique<CChannelListStore>(ChannelMapFilePath());
    }
    // A new store without a file.
    void Fresh()
    {
        // The old store must go before the file is removed; destroyed later, it would write the
        // file again.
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
        // The address is taken after the push, since a growing vector may move its elements.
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
        // AddEntry takes the pointer by reference and leaves it empty when the store keeps the
        // entry. If it is still filled, the new entry is freed on return, nothing is linked, and
        // the caller gets whatever entry the store answered with.
        CHANNEL_LIST_ENTRY* held = store->AddEntry(entry, store->GetDeviceOf(parent), unique);
        if (!entry && parent)
            store->LinkChild(parent, nullptr, held);
        return held;
    }
    // The names of a sibling chain, radio channels marked "r:".
    static std::string Chain(const CHANNEL_LIST_ENTRY* first)
    {
        // A channel "Uno" followed by a radio channel "Due" gives "Uno,r:Due,"; a null start gives
        // an empty string.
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
