// The quick export configuration on the offscreen screen with a module that
// answers the settings requests from a small model: locked settings, the
// sizes and rates it accepts, the automatic aspect ratio, the transfer
// targets offered, the preset that matches, the target checks of OK, and
// what the record holds after OK and after Cancel.
#include "ConfigTestFixture.h"
#include "DialogControls.h"
#include "DialogScripts.h"
#include "SilentExportModule.h"
#include "DialogSteps.h"
#include "ToneArrangement.h"

#include "audio/RequesterServices.h"
#include "core/HeadlessUiSink.h"
#include "core/SpecialFolders.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportHelpers.h"
#include "export/ExportInterfaces.h"
#include "export/ExportPresets.h"
#include "export/ExportQuickConfDlg.h"
#include "export/ExportUtilities.h"
#include "export/VideoExport.h"
#include "gui/controls/Fader.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "import/ImportInterfaces.h"
#include "listeners/DiscServices.h"
#include "listeners/ExportServices.h"
#include "platform/mfc/Wnd.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "TestSupport.h"

namespace {

// A module whose settings are a few fields; what it accepts is given by
// the test.
class QuickModule final : public SilentExportModule,
                          public IZQExportSettings,
                          public IZQStatus,
                          public IZQBitrateInfoAndControl,
                          public IZQParameter {
public:
    // Every added interface brings its own reference counting methods; sending them all to
    // VideoExport keeps a single count for the object.
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    HRESULT GetFormatInfo(FormatInfo* out, FormatHeaderRef*) override
    {
        *out = MakeFormatInfo(VSI_KIND | VSI_DESCRIPTION | VSI_EXTENSION);
        out->vsi_ExportKind = kind;
        std::snprintf(out->vsi_Description, sizeof out->vsi_Description, "MPEG-2 test format");
        std::memcpy(out->vsi_Extension, "mpg", 4);
        return S_OK;
    }

    // Plays the module's side of the settings protocol. The request carries the setting in its
    // masked bits and the operation in the low byte. Options are handled first, as they have their
    // own fields; the other settings share get, test and set.
    HRESULT DoWithSettings(SettingValue* v, uint32_t request) override
    {
        const uint32_t setting = request & SETTING_MASK, op = request & 0xFF;
        if (setting == SETTING_OPTIONS) {
            // The dialog takes this answer as a module whose settings are all locked.
            if (!answersOptions)
                return E_NOTIMPL;
            if (op == SETTING_OP_SET) {
                // Only the bits named in the caller's mask change. With the mask at
                // SETTING_OPTION_OWN_ASPECT, a value of 0 clears that bit and leaves the others
                // alone.
                options = (options & ~v->sv_OptionMask) | (v->sv_Options & v->sv_OptionMask);
                // Records the value as it was sent, before the mask is applied, so the tests see
                // what the dialog asked for.
                optionWrites.push_back(v->sv_Options);
            }
            v->sv_Options = options;
            v->sv_OptionMask = optionMask;
            v->sv_Locked = locked;
            v->sv_Code = SETTING_OPTIONS;
            return S_OK;
        }
        // Fills every field whichever setting was asked for, and returns the setting as the code.
        if (op == SETTING_OP_GET) {
            v->sv_Width = width;
            v->sv_Height = height;
            v->sv_FrameRate = rate;
            v->sv_AspectRatio = aspect;
            v->sv_Interlace = interlace;
            v->sv_StreamKind = streams;
            v->sv_Code = setting;
            return S_OK;
        }
        if (op == SETTING_OP_TEST) {
            // Frame sizes are the only values this model can refuse; a test of another setting
            // succeeds.
            const bool ok = setting == SETTING_FRAME_SIZE   ? sizes.count({v->sv_Width, v->sv_Height}) != 0
                            : setting == SETTING_FRAME_RATE ? true
                                                            : true;
            // A refusal is told twice, by a code of 0 and by S_FALSE, which still counts as
            // success for SUCCEEDED.
            v->sv_Code = ok ? setting : 0;
            return ok ? S_OK : S_FALSE;
        }
        if (op == SETTING_OP_SET) {
            if (setting == SETTING_FRAME_SIZE) {
                // Sizes it does not take become the nearest it does.
                if (sizes.count({v->sv_Width, v->sv_Height}))
                    width = v->sv_Width, height = v->sv_Height;
                else
                    width = 704, height = 576;
            }
            if (setting == SETTING_FRAME_RATE)
                rate = v->sv_FrameRate;
            if (setting == SETTING_ASPECT) {
                aspect = v->sv_AspectRatio;
                // Counted so that a test can tell an aspect ratio being written from the automatic
                // option being switched on.
                ++aspectWrites;
            }
            return S_OK;
        }
        return E_INVALIDARG;
    }
    HRESULT ShowSettingsDialog(HWND, void*, uint32_t, uint32_t) override { return S_FALSE; }

    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t) override
    {
        // Copies no more than the caller's buffer holds, but reports the full size in either case.
        // A call without a buffer is the way to ask for the size.
        if (buffer)
            std::memcpy(buffer, state.data(), std::min<uint64_t>(*size, state.size()));
        *size = state.size();
        return S_OK;
    }
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t flags) override
    {
        // Noted for calls without data too, since a reset may send flags alone; the state is then
        // left as it is.
        resets.push_back(flags);
        if (data)
            state.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        return S_OK;
    }
    HRESULT SetStatusContext(const StatusContext*) override { return S_OK; }

    // Answers for two parts of the stream. Part 2 is the video, with a range from 500000 to
    // 8000000. Part 1 is fixed at 192000, and the dialog adds it to the video rate: 2000000 +
    // 192000 gives the 2192 kbit/s the tests expect.
    HRESULT GetBitrate(uint32_t* value, uint32_t* d, uint32_t* lo, uint32_t* hi, uint32_t which) override
    {
        if (which == 2) {
            *value = videoRate, *d = 2000000, *lo = 500000, *hi = 8000000;
            return S_OK;
        }
        if (which == 1) {
            *value = *d = *lo = *hi = 192000;
            return S_OK;
        }
        return E_FAIL;
    }
    HRESULT SetBitrate(const uint32_t* value, uint32_t which) override
    {
        // Keeps what was set for each part, while only the video rate has a lasting effect on the
        // model.
        rateSets[which] = *value;
        if (which == 2)
            videoRate = *value;
        return S_OK;
    }

    // 32: HD transfer, never; 27: the transfer target, held when `holdsTransfer`.
    HRESULT GetParameter(uint32_t id, uint32_t*, void* value, uint32_t*, uint32_t) override
    {
        if (id == 27 && holdsTransfer) {
            *static_cast<int32_t*>(value) = transfer;
            return S_OK;
        }
        if (id != 32)
            return E_INVALIDARG;
        *static_cast<uint32_t*>(value) = 0;
        return S_OK;
    }
    HRESULT SetParameter(uint32_t id, uint32_t, const void* value, uint32_t, uint32_t) override
    {
        if (id != 27 || !holdsTransfer)
            return E_NOTIMPL;
        transfer = *static_cast<const int32_t*>(value);
        return S_OK;
    }

    uint32_t kind = 8192;
    // `rates` decides whether the bit rate interface is offered at all, and `holdsTransfer`
    // whether parameter 27 is answered.
    bool answersOptions = true, rates = true, holdsTransfer = false;
    int32_t transfer = 0;
    uint32_t options = 0, optionMask = 0, locked = 0;
    // Only the presence of a key counts; the bool behind it is never read.
    std::map<std::pair<int32_t, int32_t>, bool> sizes{{{720, 576}, true}, {{704, 576}, true}};
    int32_t width = 720, height = 576, interlace = 0, streams = 0;
    double rate = 25.0, aspect = 4.0 / 3.0;
    std::vector<uint32_t> optionWrites, resets;
    int aspectWrites = 0;
    std::map<uint32_t, uint32_t> rateSets;
    uint32_t videoRate = 2000000;
    // The preset test compares file contents with these bytes.
    std::string state = "module state";

protected:
    void* FindInterface(REFIID iid) override
    {
        if (IsEqualIID(iid, IID_IZQExportSettings))
            return static_cast<IZQExportSettings*>(this);
        if (IsEqualIID(iid, IID_IZQStatus))
            return static_cast<IZQStatus*>(this);
        // With `rates` off the request falls through to the last line and gets null, as for an
        // interface the module does not have.
        if (rates && IsEqualIID(iid, IID_IZQBitrateInfoAndControl))
            return static_cast<IZQBitrateInfoAndControl*>(this);
        return IsEqualIID(iid, IID_IZQParameter) ? static_cast<IZQParameter*>(this) : nullptr;
    }
};

using ScriptedQuickConf = tev::test::Scripted<CExportQuickConfDlg>;

// The last OK of a script: a dialog that OK does not end is cancelled, so
// that the run answers 1 rather than wait.
void ClickOkLast(HWND dialog)
{
    Click(dialog, IDOK);
    // Posted and not sent, so it is handled only after OK has done its work. A dialog that OK has
    // ended no longer acts on it.
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Reads the entries through window messages, in the order in which they are shown. An id without a
// control yields an empty list.
std::vector<std::string> Items(HWND dialog, int id)
{
    HWND box = GetDlgItem(dialog, id);
    std::vector<std::string> items;
    for (LRESULT i = 0; i < SendMessage(box, CB_GETCOUNT, 0, 0); ++i) {
        char text[128] = {};
        SendMessage(box, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// Prepares a record that OK would accept as it stands: a module, a project of 60 seconds, a target
// in the temporary folder and plenty of free space. Tests change single fields before Run. The
// sink takes the messages the dialog would show and answers them from its queue.
class ExportQuickConfDlgTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        RegisterSkinnedControlClasses();
        // The fixture owns this reference until TearDown; the record only holds the pointer, so a
        // test may put another module there.
        m_module = new QuickModule;
        m_record.qc_pExporter = m_module;
        std::snprintf(m_movie.project.pi_FileName, sizeof m_movie.project.pi_FileName, "%s",
                      (m_dir / "film.tev").c_str());
        m_record.qc_pProject = &m_movie.project;
        m_record.qc_ulFlagsHigh = QC_NAME_FROM_FILE;
        // Reports 2 to the power of 40 bytes free, so the question about a short disk comes up
        // only in the test that replaces this probe.
        SetDiskFreeBytesProbe([](const char*) { return uint64_t(1) << 40; });
        m_record.qc_szFileName = (m_dir / "clip.mpg");
    }
    void TearDown() override
    {
        // The probe and the requester are shared by the whole process and must not reach the next
        // test.
        SetDiskFreeBytesProbe(nullptr);
        GetRequesterServices().AskMessage = nullptr;
        m_module->Release();
        InstalledProgramTest::TearDown();
    }

    // 60 x 48000 samples at 48000 per second. The size estimates in the tests below rest on this
    // length.
    ToneArrangement m_movie{1, 48000, 60 * 48000}; // 60 s
    QuickModule* m_module = nullptr;
    ExportQuickConfRecord m_record;
    HeadlessUiSink m_sink;
    // Declared after the sink, so it ends before the sink is destroyed.
    UiSinkScope m_scope{m_sink};
};

TEST_F(ExportQuickConfDlgTest, AModuleWithoutOptionsLocksEveryBox)
{
    m_module->answersOptions = false;
    ScriptedQuickConf dialog;
    // Runs while the dialog is open. Run returns only when the dialog ends, so each path through a
    // script has to close it.
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        for (int id : {IDC_QEX_SIZE, IDC_QEX_RATE, IDC_QEX_ASPECT, IDC_QEX_INTERLACE, IDC_QEX_STREAMS})
            EXPECT_FALSE(Enabled(w, id)) << id;
        for (int id : {IDC_QEX_SIZE_CUSTOM, IDC_QEX_RATE_CUSTOM, IDC_QEX_ASPECT_CUSTOM, IDC_QEX_ADVANCED})
            EXPECT_FALSE(Enabled(w, id)) << id;
        // With the settings locked the box offers only the module's own current size.
        EXPECT_EQ(Items(w, IDC_QEX_SIZE), std::vector<std::string>{"720x576"});
        EXPECT_EQ(Selected(w, IDC_QEX_RATE), "25.00");
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(dialog.Run(&m_record), 1);
}

TEST_F(ExportQuickConfDlgTest, TheModuleDecidesTheOfferedValuesAndATypedSizeItRefusesIsReported)
{
    m_module->sizes = {{{720, 576}, true}}; // a typed 700x500 is set as 704x576
    // About 29.97003, which the box has to recognise as the 29.97 it already offers instead of
    // adding a second entry.
    m_module->rate = 30000.0 / 1001.0;
    m_module->optionMask = SETTING_OPTION_OWN_ASPECT;
    int typed = 0;
    // Waits for the dialog with this title and fills it in. It must exist before the click that
    // opens that dialog, because the click does not return until it is closed.
    tev::test::DialogSteps quick("Risoluzione", {[&](HWND q) {
                                     ++typed;
                                     SetDlgItemText(q, IDC_QUICK_WIDTH, "700");
                                     SetDlgItemText(q, IDC_QUICK_HEIGHT, "500");
                                     Click(q, IDOK);
                                 }});
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        tev::test::Screenshot(w, "quick-export-configuration");
        EXPECT_EQ(Items(w, IDC_QEX_SIZE), std::vector<std::string>{"720x576"});
        // A box with a single entry leaves nothing to choose, while the button for a typed size
        // stays usable.
        EXPECT_FALSE(Enabled(w, IDC_QEX_SIZE)) << "one entry";
        EXPECT_TRUE(Enabled(w, IDC_QEX_SIZE_CUSTOM));
        EXPECT_EQ(Selected(w, IDC_QEX_RATE), "29.97");
        const auto rates = Items(w, IDC_QEX_RATE);
        EXPECT_EQ(std::count(rates.begin(), rates.end(), Selected(w, IDC_QEX_RATE)), 1) << "nothing was added";
        EXPECT_EQ(Items(w, IDC_QEX_ASPECT).back(), "Auto");
        Select(w, IDC_QEX_ASPECT, "Auto");
        // Choosing "Auto" sets the option bit and writes no aspect ratio. Choosing 16:9 clears the
        // bit and writes the ratio, which is why the count of aspect writes is 1 and not 2.
        EXPECT_EQ(m_module->optionWrites, std::vector<uint32_t>{SETTING_OPTION_OWN_ASPECT});
        EXPECT_EQ(Selected(w, IDC_QEX_ASPECT), "Auto");
        Select(w, IDC_QEX_ASPECT, "16:9");
        EXPECT_EQ(m_module->optionWrites.back(), 0u);
        EXPECT_EQ(m_module->aspectWrites, 1);

        Click(w, IDC_QEX_SIZE_CUSTOM);
        EXPECT_EQ(typed, 1);
        // The sink collects the texts of the message boxes; the last one belongs to the refused
        // size.
        const auto boxes = m_sink.Events();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, "Questa risoluzione non è supportata!");
        // The box shows what the module made of 700x500 and not what was typed, even though
        // 704x576 is not among the sizes the module accepts in this test.
        EXPECT_EQ(Selected(w, IDC_QEX_SIZE), "704x576");
        EXPECT_EQ(Text(w, IDC_QEX_PRESET), "Definito dall'utente");
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(dialog.Run(&m_record), 1);
}

TEST_F(ExportQuickConfDlgTest, OnlyAPresetWithTheModulesBytesIsSelected)
{
    const std::string folder = CExportPresets::GetPresetFolder(m_module->kind, 0);
    std::filesystem::create_directories(folder);
    tev::test::WriteFileText(folder + "same.prs", m_module->state);
    // Equal length makes sure that the contents are compared and not merely the sizes.
    tev::test::WriteFileText(folder + "other.prs", "module STATE"); // as long, other bytes
    for (const char* name : {"other.prs", "same.prs"}) {
        m_record.qc_szPresetPath = folder + name;
        const bool same = std::string(name) == "same.prs";
        ScriptedQuickConf dialog;
        dialog.script = [&](ScriptedQuickConf& d) {
            HWND w = d.m_hWnd;
            EXPECT_EQ(Text(w, IDC_QEX_PRESET), same ? "same" : "Definito dall'utente") << name;
            EXPECT_FALSE(Enabled(w, IDC_QEX_PRESET_DELETE)) << "a factory preset is never deleted";
            Click(w, IDCANCEL);
        };
        EXPECT_EQ(dialog.Run(&m_record), 1);
        // This field is filled even though the dialog was cancelled, and it is empty when the
        // bytes do not match the preset named in the record.
        EXPECT_EQ(m_record.qc_szCurrentPreset, same ? folder + name : "") << name;
    }
}

TEST_F(ExportQuickConfDlgTest, AllowedTransfersOfferOnlyTargetsWithATextInCodeOrder)
{
    // The mask 0x1088 is 4096 + 128 + 8. Of the four bits set here, 8 (email) and 4096 (iTunes)
    // remain, listed by rising code after the entry for no transfer.
    m_record.qc_ulAllowedTransfers = 0x1088 | 16; // 16 has no text, HD (128) no module support
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        EXPECT_EQ(Items(d.m_hWnd, IDC_QEX_TRANSFER),
                  (std::vector<std::string>{"Non riprodurre", "Trasferimento via Email", "Apple iTunes"}));
        Select(d.m_hWnd, IDC_QEX_TRANSFER, "Apple iTunes");
        Click(d.m_hWnd, IDCANCEL);
    };
    EXPECT_EQ(dialog.Run(&m_record), 1);
    EXPECT_EQ(m_record.qc_lTransferTarget, 4096) << "the open dialog writes the transfer target itself";

    // The record still holds 4096 from the first dialog. With no transfer allowed, the second one
    // has to bring it back to 0.
    m_record.qc_ulAllowedTransfers = 0;
    ScriptedQuickConf none;
    none.script = [&](ScriptedQuickConf& d) {
        EXPECT_EQ(Items(d.m_hWnd, IDC_QEX_TRANSFER), std::vector<std::string>{"Non riprodurre"});
        EXPECT_FALSE(Enabled(d.m_hWnd, IDC_QEX_TRANSFER));
        Click(d.m_hWnd, IDCANCEL);
    };
    EXPECT_EQ(none.Run(&m_record), 1);
    EXPECT_EQ(m_record.qc_lTransferTarget, 0);
}

TEST_F(ExportQuickConfDlgTest, OkChecksTheTargetAndLeavesAnExistingFileForTheExport)
{
    // The target typed below is clip.txt. Its ending is not the module's, so .mpg is appended and
    // not put in place of .txt, which leads to this existing file.
    const std::string existing = (m_dir / "clip.txt.mpg");
    tev::test::WriteFileText(existing, "the last export");
    m_record.qc_lRangeMode = EXPORT_RANGE_EXPLICIT;
    // This flag outweighs the shutdown mode set in the next line: the check is disabled, and OK
    // writes 0 back.
    m_record.qc_ulWriterFlags = QC_NO_SHUTDOWN;
    m_record.qc_lShutdownMode = 1;
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        EXPECT_EQ(Text(w, IDC_QEX_TARGET), m_record.qc_szFileName);
        EXPECT_EQ(Text(w, IDC_QEX_BITRATE), "2192");
        const std::string description = Text(w, IDC_QEX_DESCRIPTION);
        EXPECT_EQ(description.substr(0, 18), "MPEG-2 test format");
        // The estimate adds a tenth to the stream: 1.1 x 2192000 x 60 / 8 is 18084000 bytes. The
        // text compared is 12 characters long, with the space before the number.
        EXPECT_EQ(description.substr(description.size() - 12), " 18084 kByte") << "60 s at 2192 kbit/s";
        EXPECT_FALSE(Enabled(w, IDC_QEX_SHUTDOWN));
        SetDlgItemText(w, IDC_QEX_TARGET, (m_dir / "clip.txt").c_str());
        // Queued before the click, because the question is asked and answered inside it.
        m_sink.QueueAnswer(0); // "Annulla"
        Click(w, IDOK);
        ASSERT_TRUE(IsWindow(w)) << "Annulla keeps the dialog";
        EXPECT_EQ(Text(w, IDC_QEX_TARGET), existing) << "the extension was added";
        EXPECT_EQ(tev::test::ReadFileText(existing), "the last export");
        // The refused attempt settled nothing, so the second OK asks about the same file again.
        m_sink.QueueAnswer(1); // "Sovrascrivi"
        ClickOkLast(w);
    };
    // Run answers 0 after OK and 1 after Cancel.
    EXPECT_EQ(dialog.Run(&m_record), 0);
    EXPECT_EQ(m_record.qc_szFileName, existing);
    EXPECT_EQ(tev::test::ReadFileText(existing), "the last export") << "the export replaces it when it writes";
    EXPECT_EQ(m_record.qc_lRangeMode, EXPORT_RANGE_EXPLICIT);
    EXPECT_EQ(m_record.qc_lShutdownMode, 0);
    // Agreeing to overwrite this one file does not turn on the record's general overwrite setting.
    EXPECT_EQ(m_record.qc_lOverwrite, 0);
}

TEST_F(ExportQuickConfDlgTest, AShortDiskAsksAndIgnoraGoesOn)
{
    // Replaces the probe of SetUp, so that any estimated size is too large.
    SetDiskFreeBytesProbe([](const char*) { return uint64_t(0); });
    // The function given to the requester captures nothing, so what it reads and records has to be
    // static. The list is cleared because statics outlive a test that is run repeatedly.
    static std::vector<std::string> keys;
    static int answer;
    keys.clear();
    GetRequesterServices().AskMessage = [](int32_t id, const int32_t* buttons, int count, const char* key) {
        EXPECT_EQ(id, 6576);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(buttons[0], 1089) << "Ignora";
        EXPECT_EQ(buttons[1], 1583) << "Annulla";
        keys.emplace_back(key);
        // The result is an index into the buttons: 0 is "Ignora" and 1 is "Annulla".
        return answer;
    };
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        answer = 1; // "Annulla": back to the dialog
        Click(w, IDOK);
        ASSERT_TRUE(IsWindow(w));
        answer = 0; // "Ignora"
        // Checked only after the first, refused OK; the accepted one then writes shutdown mode 1
        // and saves the disc project.
        CheckDlgButton(w, IDC_QEX_SHUTDOWN, BST_CHECKED);
        ClickOkLast(w);
    };
    static ProjektInfo disc{};
    static ProjektInfo* saved = nullptr;
    // These two services are set back to null after the run, since TearDown does not do that.
    GetDiscServices().GetCurrentDiscProject = [] { return &disc; };
    GetDiscServices().SaveProject = [](ProjektInfo* p) {
        saved = p;
        return true;
    };
    EXPECT_EQ(dialog.Run(&m_record), 0);
    EXPECT_EQ(m_record.qc_lShutdownMode, 1);
    EXPECT_EQ(saved, &disc) << "the disc project is saved before the shutdown";
    GetDiscServices().GetCurrentDiscProject = nullptr;
    GetDiscServices().SaveProject = nullptr;
    // The requester remembers a don't-show-again answer under this key.
    EXPECT_EQ(keys, (std::vector<std::string>{"DONT_SHOW_AGAIN_SHORT_DISKSPACE", "DONT_SHOW_AGAIN_SHORT_DISKSPACE"}));
}

TEST_F(ExportQuickConfDlgTest, FitToSizeSetsTheRateForTheWantedSizeAndNeedsALength)
{
    // Plays the user who wants 10000 kByte instead of the estimated 18084.
    GetRequesterServices().AskNumberValue = [](double* value, unsigned title, unsigned comment, unsigned label, double,
                                               double) {
        EXPECT_EQ(*value, 18084) << "the estimate is offered";
        EXPECT_EQ(title, 1021u);
        EXPECT_EQ(label, 1022u);
        EXPECT_EQ(comment, 0u) << "nothing beside the number";
        *value = 10000;
        return true;
    };
    // The second round has a sampling rate of 0, from which no length can be worked out.
    for (const int32_t rate : {48000, 0}) {
        m_movie.project.pi_Periods = rate; // 0: no length to spread the size over
        // The module is shared by both rounds, so what the first one set must not count for the
        // second.
        m_module->rateSets.clear();
        ScriptedQuickConf dialog;
        dialog.script = [&](ScriptedQuickConf& d) {
            HWND w = d.m_hWnd;
            Click(w, IDC_QEX_FIT_SIZE);
            if (rate) {
                // Turning the estimate round, 10000000 x 8 / (60 x 1.1) gives about 1212121 bit/s,
                // and the test expects 1212120 after rounding. The field shows it in kbit/s.
                // Without the fixed 192000 of the audio, 1020120 remain for the video, which is
                // inside the module's range.
                EXPECT_EQ(Text(w, IDC_QEX_BITRATE), "1212");
                EXPECT_EQ(m_module->rateSets.at(2), 1212120u - 192000u) << "the video part";
                EXPECT_EQ(Text(w, IDC_QEX_PRESET), "Definito dall'utente");
            } else {
                // Without a length no rate may be set, and the user is told why.
                EXPECT_TRUE(m_module->rateSets.empty());
                const auto events = m_sink.Events();
                ASSERT_FALSE(events.empty());
                EXPECT_NE(events.back().text.find("la lunghezza dell'esportazione non è nota"), std::string::npos)
                    << events.back().text;
            }
            Click(w, IDCANCEL);
        };
        EXPECT_EQ(dialog.Run(&m_record), 1);
    }
    GetRequesterServices().AskNumberValue = nullptr;
}

TEST_F(ExportQuickConfDlgTest, ATargetTooLongForTheJobIsRefusedWhole)
{
    // The name alone has 304 characters, and the folder is added to that.
    const std::string longPath = (m_dir / (std::string(300, 'n') + ".mpg"));
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        SetDlgItemText(w, IDC_QEX_TARGET, longPath.c_str());
        Click(w, IDOK);
        ASSERT_TRUE(IsWindow(w));
        const auto events = m_sink.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_NE(events.back().text.find("troppo lungo"), std::string::npos);
        // The field takes at most 511 characters, so for a very deep temporary folder the
        // comparison uses that limit.
        EXPECT_EQ(Text(w, IDC_QEX_TARGET).size(), std::min<size_t>(longPath.size(), 511));
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(dialog.Run(&m_record), 1);
    EXPECT_EQ(m_record.qc_szFileName, (m_dir / "clip.mpg")) << "Cancel leaves the target";
}

TEST_F(ExportQuickConfDlgTest, ResetPutsTheJobsPresetBackAndKeepsAForcedRange)
{
    static const char blob[] = "job blob";
    // The forced range shows as checked and locked, and Reset must not clear it, unlike the
    // overwrite check.
    m_record.qc_ulBatchFlags = QC_RANGE_FORCED;
    m_record.qc_lOverwrite = 1;
    m_record.qc_ulWriterFlags = 0x21;
    // Both rounds use the same record. The second can expect the overwrite check set again only
    // because Cancel wrote nothing back in the first.
    for (const bool withBlob : {true, false}) {
        m_record.qc_pPresetBlob = withBlob ? blob : nullptr;
        // The size includes the terminating zero, so the blob has 9 bytes; the comparison with the
        // module's state counts them all.
        m_record.qc_ulPresetBlobSize = withBlob ? sizeof blob : 0;
        ScriptedQuickConf dialog;
        dialog.script = [&](ScriptedQuickConf& d) {
            HWND w = d.m_hWnd;
            EXPECT_EQ(IsDlgButtonChecked(w, IDC_QEX_RANGE), BST_CHECKED);
            EXPECT_FALSE(Enabled(w, IDC_QEX_RANGE));
            EXPECT_EQ(IsDlgButtonChecked(w, IDC_QEX_OVERWRITE), BST_CHECKED);
            Click(w, IDC_QEX_RESET);
            // With a blob the module receives the writer flags unchanged. Without one, 0x100000 is
            // added to them: 0x21 becomes 0x100021.
            EXPECT_EQ(m_module->resets.back(), withBlob ? 0x21u : 0x100021u);
            EXPECT_EQ(IsDlgButtonChecked(w, IDC_QEX_RANGE), BST_CHECKED) << "a forced range stays";
            EXPECT_EQ(IsDlgButtonChecked(w, IDC_QEX_OVERWRITE), BST_UNCHECKED);
            Click(w, IDCANCEL);
        };
        EXPECT_EQ(dialog.Run(&m_record), 1);
        if (withBlob) {
            EXPECT_EQ(m_module->state, std::string(blob, sizeof blob));
        }
        EXPECT_EQ(m_record.qc_lOverwrite, 1) << "Cancel writes nothing back";
        EXPECT_EQ(m_record.qc_szFileName, (m_dir / "clip.mpg"));
    }
}

TEST_F(ExportQuickConfDlgTest, AModuleWithoutStatusIsNotShown)
{
    // Implements what a video export has to implement and offers no status interface. Run has to
    // give up on it with E_FAIL; no script is attached that could close an open dialog.
    struct Bare final : public VideoExport {
        HRESULT PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*) override { return S_OK; }
        HRESULT SetAudioFormat(const WAVEFORMATEX*, uint32_t) override { return S_OK; }
        HRESULT GetFormatInfo(FormatInfo*, FormatHeaderRef*) override { return E_FAIL; }
        HRESULT InitWriter(const char*, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*, uint32_t) override
        {
            return S_OK;
        }
        HRESULT CloseWriter() override { return S_OK; }
        HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER*, uint32_t*, uint32_t) override
        {
            return S_OK;
        }
        HRESULT WriteAudioBuffer(uint32_t, int64_t, const void*, uint32_t, uint32_t*, uint32_t) override
        {
            return S_OK;
        }
        HRESULT WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) override { return S_OK; }
        HRESULT PreviewFile() override { return S_OK; }
    };
    // Takes the place of the fixture's module in the record only. TearDown still releases
    // m_module, so this one is released here.
    auto* bare = new Bare;
    m_record.qc_pExporter = bare;
    CExportQuickConfDlg dialog;
    EXPECT_EQ(dialog.Run(&m_record), E_FAIL);
    bare->Release();
}

// The program's skin in the program folder, with a layout of the test's own
// beside its files.
void InstallSkin(const std::filesystem::path& program, const std::string& layoutName = "",
                 const std::string& layout = "")
{
    // The files are linked one by one and not as a folder, so that a layout written beside them
    // stays in the temporary folder and does not end up in the source tree. A layout name must
    // therefore not be that of a skin file, and the folder must not have been filled before, as
    // creating a link that exists fails.
    const std::filesystem::path source = tev::test::SourceDir() + "/resources/skin/zqgui.4.0";
    const std::filesystem::path folder = program / "Bitmaps/zqgui.4.0";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(source))
        std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    if (!layoutName.empty())
        tev::test::WriteFileText(folder / layoutName, layout);
}

// Looks only at windows that have a permanent object and returns null when the control is missing
// or is something other than a fader.
CZQ_Fader* FaderOf(HWND dialog, int id)
{
    return dynamic_cast<CZQ_Fader*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, id)));
}

TEST_F(ExportQuickConfDlgTest, TheSkinsBitRateFaderSpansTheModulesRangeAndSetsTheRate)
{
    // The skin has to be in place before the dialog opens, because the layout decides the class of
    // the bit rate control.
    InstallSkin(m_dir / "prog");
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        CZQ_Fader* fader = FaderOf(w, IDC_QEX_BITRATE_FADER);
        ASSERT_NE(fader, nullptr) << "the layout makes the template's bar a fader";
        // 500000 + 192000 at the lower end and 8000000 + 192000 at the upper: the fader shows the
        // whole stream, while the module is told only the video part.
        EXPECT_EQ(fader->GetMinValue(), 692000) << "the audio part is added";
        EXPECT_EQ(fader->GetMaxValue(), 8192000);
        EXPECT_EQ(fader->GetPos(), 2192000);
        fader->SetPos(3192000, FALSE, TRUE);
        // 3192000 less the 192000 of the audio.
        EXPECT_EQ(m_module->rateSets.at(2), 3000000u) << "the video part";
        EXPECT_EQ(Text(w, IDC_QEX_BITRATE), "3192");
        const std::string description = Text(w, IDC_QEX_DESCRIPTION);
        EXPECT_EQ(description.substr(description.size() - 12), " 26334 kByte") << "1.1 x 3192000 x 60 / 8";
        EXPECT_EQ(Text(w, IDC_QEX_PRESET), "Definito dall'utente");
        // Typed in kbit/s, so this stands for 99999000, far above the upper end of 8192000.
        SetDlgItemText(w, IDC_QEX_BITRATE, "99999");
        // Setting the text does not move the focus, so the notification on which the typed rate is
        // taken over is sent by hand.
        SendMessage(w, WM_COMMAND, MAKEWPARAM(IDC_QEX_BITRATE, EN_KILLFOCUS),
                    reinterpret_cast<LPARAM>(GetDlgItem(w, IDC_QEX_BITRATE)));
        EXPECT_EQ(fader->GetPos(), 8192000) << "a typed rate is pulled into the range and moves the fader";
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(dialog.Run(&m_record), 1);

    // Takes the bit rate interface away; the controls that depend on it must then be disabled.
    m_module->rates = false;
    ScriptedQuickConf none;
    none.script = [&](ScriptedQuickConf& d) {
        for (int id : {IDC_QEX_BITRATE_FADER, IDC_QEX_BITRATE_LABEL, IDC_QEX_BITRATE, IDC_QEX_FIT_SIZE})
            EXPECT_FALSE(Enabled(d.m_hWnd, id)) << id;
        Click(d.m_hWnd, IDCANCEL);
    };
    EXPECT_EQ(none.Run(&m_record), 1);
}

// A skin that removes the advanced button and adds the anti-flicker check,
// the transfer destination and the target folder reset.
constexpr const char* kSkinLayout = R"([dialog]
name=QuickSkin
template=Dialog.Debug
controlTemplateFile=templates.ini
dialogIniFlags=ZQBDD_FLAG_NONE

[IDC_QEX_ADVANCED]
type=unknown

[IDC_QEX_ANTI_FLICKER]
create=create
type=CButton
template=Button.Debug
text=Anti-flicker
position=10,10,200,26
style=WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_AUTOCHECKBOX

[IDC_QEX_DESTINATION]
create=create
type=CZQ_Edit
template=Edit.Debug
position=10,30,200,50
style=WS_CHILD|WS_VISIBLE|WS_BORDER|ES_AUTOHSCROLL

[IDC_QEX_DEFAULT_FOLDER]
create=create
type=CButton
template=Button.Debug
text=Export folder
position=210,30,300,50
style=WS_CHILD|WS_VISIBLE|WS_TABSTOP
)";

TEST_F(ExportQuickConfDlgTest, ASkinsOwnControlsAreServedAndARemovedOneIsLeftAlone)
{
    InstallSkin(m_dir / "prog", "QuickSkin.ini", kSkinLayout);
    // Names the layout file that InstallSkin wrote; without this the record keeps its default
    // layout.
    m_record.qc_szLayoutFile = "QuickSkin.ini";
    m_record.qc_bAntiFlicker = 1;
    m_record.qc_szTransferDestination = "/media/player";
    m_module->answersOptions = false; // everything locked
    const std::filesystem::path exports = m_dir / "exports";
    std::filesystem::create_directories(exports);
    // The export folder is a setting outside the record, so it is emptied again after the run.
    SetExportFolder(exports.c_str());
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        ASSERT_NE(GetDlgItem(w, IDC_QEX_ANTI_FLICKER), nullptr);
        EXPECT_TRUE(Enabled(w, IDC_QEX_ADVANCED)) << "a control the skin removed is never touched";
        EXPECT_FALSE(Enabled(w, IDC_QEX_SIZE_CUSTOM)) << "the others still follow the locks";
        EXPECT_EQ(IsDlgButtonChecked(w, IDC_QEX_ANTI_FLICKER), BST_CHECKED);
        EXPECT_FALSE(Enabled(w, IDC_QEX_DESTINATION)) << "no transfer to a folder";
        EXPECT_EQ(Text(w, IDC_QEX_DESTINATION), "");
        // Only the folder is replaced by the click below; the file name clip.mpg is kept.
        SetDlgItemText(w, IDC_QEX_TARGET, "/somewhere/else/clip.mpg");
        Click(w, IDC_QEX_DEFAULT_FOLDER);
        EXPECT_EQ(Text(w, IDC_QEX_TARGET), (exports / "clip.mpg").string());
        // The check starts set from the record, so one click clears it, and OK writes 0.
        Click(w, IDC_QEX_ANTI_FLICKER);
        ClickOkLast(w);
    };
    EXPECT_EQ(dialog.Run(&m_record), 0);
    EXPECT_EQ(m_record.qc_bAntiFlicker, 0);
    SetExportFolder("");
    EXPECT_EQ(m_record.qc_szFileName, (exports / "clip.mpg").string());
    EXPECT_EQ(m_record.qc_szTransferDestination, "/media/player") << "kept for a transfer that has a folder";
}

// Reset clears the anti-flicker check only: Cancel after it keeps the
// record's value, OK takes the cleared one.
TEST_F(ExportQuickConfDlgTest, ResetClearsTheAntiFlickerCheckAndOnlyOkKeepsThat)
{
    InstallSkin(m_dir / "prog", "QuickSkin.ini", kSkinLayout);
    m_record.qc_szLayoutFile = "QuickSkin.ini";
    // Reset puts the target back into the export folder.
    const std::filesystem::path exports = m_dir / "exports";
    std::filesystem::create_directories(exports);
    SetExportFolder(exports.c_str());
    // The first value says whether the script ends with OK, the second what the record must hold
    // afterwards.
    for (const auto& [ok, kept] : {std::pair{false, 1}, std::pair{true, 0}}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Set anew in each round, so neither depends on how the other ended.
        m_record.qc_bAntiFlicker = 1;
        ScriptedQuickConf dialog;
        // A structured binding cannot be captured by reference in C++17, so `ok` is copied into a
        // variable of the lambda.
        dialog.script = [&, ok = ok](ScriptedQuickConf& d) {
            HWND w = d.m_hWnd;
            ASSERT_EQ(IsDlgButtonChecked(w, IDC_QEX_ANTI_FLICKER), BST_CHECKED);
            Click(w, IDC_QEX_RESET);
            EXPECT_EQ(IsDlgButtonChecked(w, IDC_QEX_ANTI_FLICKER), BST_UNCHECKED);
            EXPECT_EQ(m_record.qc_bAntiFlicker, 1) << "the record waits for OK";
            if (ok)
                ClickOkLast(w);
            else
                Click(w, IDCANCEL);
        };
        EXPECT_EQ(dialog.Run(&m_record), ok ? 0 : 1);
        EXPECT_EQ(m_record.qc_bAntiFlicker, kept);
    }
    SetExportFolder("");
}

TEST_F(ExportQuickConfDlgTest, TheBrowseAndPresetButtonsShowTheirPictures)
{
    // Whether the button's middle row shows the colour at its left, where
    // the picture stands before the text.
    const auto shows = [](HWND dialog, int id, COLORREF colour) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        const int y = (r.top + r.bottom) / 2;
        // Looks at the first 24 pixels from the left edge and needs an exact match of the colour.
        for (int x = r.left; x < r.left + 24; ++x)
            if (ComposeScreen().ColorAt(x, y) == colour)
                return true;
        return false;
    };
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        // The buttons must have been painted before the screen is read.
        tev::test::Pump();
        EXPECT_TRUE(shows(w, IDC_QEX_BROWSE, RGB(240, 200, 60))) << "the folder";
        EXPECT_TRUE(shows(w, IDC_QEX_PRESET_DELETE, RGB(210, 30, 30))) << "the cross";
        EXPECT_TRUE(shows(w, IDC_QEX_PRESET_SAVE, RGB(40, 80, 170))) << "the disk";
        // The counterpart: a button without the folder picture must not show that colour, or the
        // checks above would prove nothing.
        EXPECT_FALSE(shows(w, IDC_QEX_RESET, RGB(240, 200, 60)));
        EXPECT_EQ(tev::test::CutTexts(w), std::vector<std::string>()) << "each text shows whole beside its picture";
        Click(w, IDCANCEL);
    };
    EXPECT_EQ(dialog.Run(&m_record), 1);
}

// A DV module holds the transfer target itself: the opening hands it the
// record's target, which the box then shows.
TEST_F(ExportQuickConfDlgTest, ADvModuleIsGivenTheRecordsTransferTargetAsTheDialogOpens)
{
    m_module->kind = 8;
    // Makes the model answer parameter 27, both for reading and for writing.
    m_module->holdsTransfer = true;
    m_record.qc_ulAllowedTransfers = 0x1088;
    m_record.qc_lTransferTarget = 8;
    // Kept outside the script, so the text read while the dialog is open can be compared after it
    // has closed.
    std::string shown;
    ScriptedQuickConf dialog;
    dialog.script = [&](ScriptedQuickConf& d) {
        shown = Text(d.m_hWnd, IDC_QEX_TRANSFER);
        Click(d.m_hWnd, IDCANCEL);
    };
    EXPECT_EQ(dialog.Run(&m_record), 1);
    // The model starts at 0, so 8 can only have come from the dialog. The script touches no
    // transfer control, which leaves the opening as the moment it was handed over.
    EXPECT_EQ(m_module->transfer, 8);
    EXPECT_EQ(m_record.qc_lTransferTarget, 8);
    EXPECT_EQ(shown, "Trasferimento via Email");
}

TEST_F(ExportQuickConfDlgTest, ThePresetTemplateWorksWithoutTheTransferRow)
{
    m_record.qc_ulAllowedTransfers = 0x1088;
    m_record.qc_lTransferTarget = 8;
    // Opens the same dialog class on another template, one that has no box for the transfer
    // target.
    ScriptedQuickConf dialog(nullptr, IDD_QUICK_EXPORT_PRESET);
    dialog.script = [&](ScriptedQuickConf& d) {
        HWND w = d.m_hWnd;
        // The dialog must cope with the absent control both when it fills its fields and when OK
        // reads them.
        EXPECT_EQ(GetDlgItem(w, IDC_QEX_TRANSFER), nullptr);
        EXPECT_EQ(tev::test::CutTexts(w), std::vector<std::string>()) << "each text shows whole";
        EXPECT_EQ(Text(w, IDC_QEX_BITRATE), "2192");
        ClickOkLast(w);
    };
    EXPECT_EQ(dialog.Run(&m_record), 0);
    EXPECT_EQ(m_record.qc_lTransferTarget, 8) << "no box, so the target stands";
    EXPECT_EQ(m_record.qc_szFileName, (m_dir / "clip.mpg"));
}

} // namespace
