// The disc encoder settings on the offscreen screen with a module whose
// state is a few numbers: the MPEG dialog's playing time by disc type and
// bit rate, a fixed bit rate that locks its controls, Cancel putting the
// module's state back byte for byte (but not after "Resetta"), and the
// Windows Media dialog's typed bit rates and reset.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"
#include "SilentExportModule.h"

#include "export/DiscEncoderDialogs.h"
#include "export/ExportHelpers.h"
#include "platform/mfc/StandardControls.h"
#include "export/VideoExport.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "import/ImportInterfaces.h"
#include "audio/RequesterServices.h"
#include "export/ModuleHost.h"
#include "listeners/DiscServices.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include "TestSupport.h"

namespace {

// The module's settings, its state blob byte for byte.
struct EncoderState {
    // The ten fields are four bytes wide, so the struct is 40 bytes with no padding. memcpy and
    // memcmp over the whole blob rely on that; a field of another width could bring in padding
    // bytes with undefined content.
    int32_t quality = 5, qualityDefault = 5, qualityMin = 1, qualityMax = 9;
    int32_t smart = 1;
    // In bit/s, without the audio. With the 192000 below, the default comes to 5000000, which the
    // dialogs show as 5000 kbit/s.
    uint32_t video = 4808000, videoDefault = 4808000, videoMin = 1000000, videoMax = 9000000;
    uint32_t audio = 192000;
};

// One object plays the module behind every interface the dialogs ask for. Getters answer from
// `state` and setters write into it, so a test can prepare the module before a dialog opens and
// see what the dialog wrote while it is still running.
class EncoderModule final : public SilentExportModule,
                            public IZQParameter,
                            public IZQBitrateInfoAndControl,
                            public IZQStatus,
                            public IZQExportSettings {
public:
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    HRESULT GetFormatInfo(FormatInfo* out, FormatHeaderRef*) override
    {
        *out = MakeFormatInfo(out->vsi_Mask);
        // The preset tests pass the same 8192 to GetPresetFolder. If the two numbers differ, the
        // dialog looks in another folder than the one the tests fill.
        out->vsi_ExportKind = 8192;
        // Built from the current state on each call, and with the video rate alone: 4808000, not
        // the 5000000 that includes audio.
        std::snprintf(out->vsi_Description, sizeof out->vsi_Description, "Disc video at %u bit/s", state.video);
        return S_OK;
    }

    // The value goes out as an int32_t whatever type or size the caller passes, so the buffer must
    // hold four bytes. An unknown id leaves it unwritten.
    HRESULT GetParameter(uint32_t id, uint32_t*, void* value, uint32_t*, uint32_t) override
    {
        int32_t* out = static_cast<int32_t*>(value);
        switch (id) {
        case 18: *out = state.quality; return S_OK;
        case 19: *out = state.qualityDefault; return S_OK;
        case 20: *out = state.qualityMax; return S_OK;
        case 21: *out = state.qualityMin; return S_OK;
        case 22: *out = state.smart; return S_OK;
        default: return E_INVALIDARG;
        }
    }
    // Takes just the quality (18) and the smart flag (22). There is no range check here, so when a
    // typed 12 arrives as 9, the dialog has done the clamping.
    HRESULT SetParameter(uint32_t id, uint32_t, const void* value, uint32_t, uint32_t) override
    {
        const int32_t v = *static_cast<const int32_t*>(value);
        if (id == 18)
            state.quality = v;
        else if (id == 22)
            state.smart = v;
        else
            return E_INVALIDARG;
        return S_OK;
    }

    // Kinds 2 and 6 exclude each other: `qualityMode` decides which one succeeds and which one
    // fails. That is how a caller can tell whether the module works by bit rate or by quality.
    HRESULT GetBitrate(uint32_t* value, uint32_t* d, uint32_t* lo, uint32_t* hi, uint32_t kind) override
    {
        // Callers may pass null for the numbers they do not need.
        auto set = [](uint32_t* p, uint32_t v) {
            if (p)
                *p = v;
        };
        if (kind == 2 && !qualityMode) {
            set(value, state.video), set(d, state.videoDefault), set(lo, state.videoMin), set(hi, state.videoMax);
            return S_OK;
        }
        // Fixed numbers, not part of the state blob. The 70 is what the Windows Media dialog's
        // edit field has to show after the switch to quality.
        if (kind == 6 && qualityMode) {
            set(value, 70), set(d, 50), set(lo, 0), set(hi, 100);
            return S_OK;
        }
        // Value, default, minimum and maximum are the same number, so the audio rate reads as one
        // that cannot be changed.
        if (kind == 1) {
            set(value, state.audio), set(d, state.audio), set(lo, state.audio), set(hi, state.audio);
            return S_OK;
        }
        // Reached for an unknown kind and for the kind that does not fit the current mode. The
        // outputs stay as the caller left them.
        return E_FAIL;
    }
    // Stores the video rate in bit/s as given, with no clamping. The audio share must already be
    // taken off: 3192 kbit/s in a dialog has to arrive here as 3000000.
    HRESULT SetBitrate(const uint32_t* value, uint32_t kind) override
    {
        if (kind != 2)
            return E_FAIL;
        state.video = *value;
        return S_OK;
    }

    // Serves two steps: a call with a null buffer yields the size, a call with a buffer yields the
    // bytes.
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t) override
    {
        // Only the size answer is inflated, to one byte over the limit; the state itself stays at
        // 40 bytes. A caller that keeps to the limit stops here and does not ask for the bytes.
        if (!buffer && huge) {
            *size = kMaxSavedStatusBytes + 1;
            return S_OK;
        }
        // Copies no more than the caller's buffer holds, then reports the full size, so a short
        // buffer gets a truncated blob and S_OK.
        if (buffer)
            std::memcpy(buffer, &state, std::min<uint64_t>(*size, sizeof state));
        *size = sizeof state;
        return S_OK;
    }
    // The flags are recorded before anything else, so an empty `statusFlags` proves that no call
    // came in, not even one whose data was ignored.
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t flags) override
    {
        statusFlags.push_back(flags);
        // A reset wins over any data passed along, and it also brings back the default limits a
        // test may have changed. Data of a size other than 40 bytes changes nothing, yet the call
        // still succeeds.
        if (flags & STATUS_FLAG_RESET)
            state = EncoderState{};
        else if (data && size == sizeof state)
            std::memcpy(&state, data, sizeof state);
        return S_OK;
    }
    HRESULT SetStatusContext(const StatusContext*) override { return S_OK; }

    HRESULT DoWithSettings(SettingValue*, uint32_t) override { return E_NOTIMPL; }
    // Opens no window. The callback makes the changes a user would make in the module's own
    // dialog, and without a callback the module reports that it has no such dialog.
    HRESULT ShowSettingsDialog(HWND, void*, uint32_t, uint32_t flags) override
    {
        settingsFlags.push_back(flags);
        if (onSettings)
            onSettings();
        return onSettings ? S_OK : E_NOTIMPL;
    }

    // Public so that tests can set it up and scripts can read it while a dialog is open.
    EncoderState state;
    // Kept outside `state`, so neither a reset nor a restored blob changes them.
    bool qualityMode = false, huge = false;
    std::vector<uint32_t> statusFlags, settingsFlags;
    std::function<void()> onSettings;

protected:
    // The casts matter: each interface is a base at its own address inside the object, and a plain
    // `this` turned into void* would hand out the wrong one. An unlisted id gives null.
    void* FindInterface(REFIID iid) override
    {
        if (IsEqualIID(iid, IID_IZQParameter))
            return static_cast<IZQParameter*>(this);
        if (IsEqualIID(iid, IID_IZQBitrateInfoAndControl))
            return static_cast<IZQBitrateInfoAndControl*>(this);
        if (IsEqualIID(iid, IID_IZQStatus))
            return static_cast<IZQStatus*>(this);
        return IsEqualIID(iid, IID_IZQExportSettings) ? static_cast<IZQExportSettings*>(this) : nullptr;
    }
};

// Compares the limits and defaults too, not just the values a dialog edits.
bool SameState(const EncoderState& a, const EncoderState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs the dialog modally and returns its result. The script has to end the dialog itself. Callers
// name the Dialog type explicitly, which lets a plain lambda convert to the std::function.
template <class Dialog>
INT_PTR RunDialog(EncoderModule* module, int32_t discType, DiscEncoderOptions* options, uint32_t target,
                  const std::function<void(Dialog&)>& script)
{
    tev::test::Scripted<Dialog> dialog;
    // Narrows the scripted subclass to the dialog class the tests are written against. Capturing
    // by reference is enough, because the modal call returns before `script` goes out of scope.
    dialog.script = [&](tev::test::Scripted<Dialog>& d) { script(d); };
    return dialog.DoModalWithSettings(module, discType, options, target);
}

// Goes straight to the dialog, so the button's own enabled state plays no part. SendMessage
// returns after the handler has run, and the next line of a script can read the result.
void SendClicked(CWnd& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// Setting the text moves no focus, so the notification that the user has left the field is sent by
// hand. The control must exist, since its handle is read without a check.
void Type(CWnd& d, int id, const char* text)
{
    d.SetDlgItemText(id, text);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->GetSafeHwnd()));
}
bool Enabled(CWnd& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }

// Gives each test a module with default state, so changes made in one test cannot reach the next.
class DiscEncoderDialogsTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        // The base goes first, as the link to the skin images is placed inside its folder `m_dir`.
        InstalledProgramTest::SetUp();
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir / "prog/Bitmaps");
        RegisterSkinnedControlClasses();
        module = new EncoderModule;
    }
    void TearDown() override
    {
        // The module is reference counted, so the fixture gives up its reference instead of
        // deleting the object.
        module->Release();
        InstalledProgramTest::TearDown();
    }
    EncoderModule* module = nullptr;
};

TEST_F(DiscEncoderDialogsTest, TheMpegDialogShowsThePlayingTimeOfTheDisc)
{
    struct Case {
        int32_t discType;
        uint32_t video; // bit/s, the audio's 192 kbit/s added
        std::string text;
    };
    // For type 0 the rate is 4808000 + 192000 = 5000000 bit/s, or 625000 bytes a second. 4.7 GB /
    // 1.08 / 625000 / 60 - 0.5 is about 115.5 minutes, shown as 1h:55min. Type 13 gives the same
    // time, and type 5 shows no time.
    const std::vector<Case> cases = {
        {0, 4808000, "Durata: ca. 1h:55min su CD vergini."},
        {1, 1308000, "Durata: ca. 0h:55min su CD vergini."},
        {13, 4808000, "Durata: ca. 1h:55min su CD vergini."},
        {5, 4808000, ""},
    };
    for (const Case& c : cases) {
        module->state.video = c.video;
        std::string shown, edit;
        RunDialog<CEasyBurnConfigDlg>(module, c.discType, nullptr, 27, [&](CEasyBurnConfigDlg& d) {
            shown = tev::test::DlgItemText(d.m_hWnd, IDC_EBURN_DURATION);
            tev::test::Screenshot(d.m_hWnd, "disc-encoder-mpeg");
            edit = tev::test::DlgItemText(d.m_hWnd, IDC_EBURN_BITRATE_EDIT);
            d.EndDialog(IDOK);
        });
        EXPECT_EQ(shown, c.text) << c.discType;
        // The field shows video and audio together in kbit/s: 4808 + 192 = 5000, and 1308 + 192 =
        // 1500 for type 1.
        EXPECT_EQ(edit, std::to_string(c.video / 1000 + 192)) << c.discType;
    }
}

TEST_F(DiscEncoderDialogsTest, AMovedFaderShowsItsValueAndThePlayingTime)
{
    std::string edit, duration;
    RunDialog<CEasyBurnConfigDlg>(module, 0, nullptr, 27, [&](CEasyBurnConfigDlg& d) {
        // The fader counts the total in kbit/s, audio included, so 2500 stands for 2308 of video.
        d.m_bitrateFader.SetPos(2500, FALSE, TRUE);
        tev::test::Pump();
        edit = tev::test::DlgItemText(d.m_hWnd, IDC_EBURN_BITRATE_EDIT);
        duration = tev::test::DlgItemText(d.m_hWnd, IDC_EBURN_DURATION);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(edit, "2500");
    // 4.7 GB / 1.08 / 312,500 bytes a second / 60 - 0.5 = 231.6 minutes.
    EXPECT_EQ(duration, "Durata: ca. 3h:51min su CD vergini.");
}

TEST_F(DiscEncoderDialogsTest, AFixedBitRateLocksItsControls)
{
    // Minimum equal to maximum is what makes the rate fixed.
    module->state.video = module->state.videoMin = module->state.videoMax = module->state.videoDefault = 3000000;
    // These start as the opposite of what is expected, so a script that did not run would fail the
    // test.
    bool fader = true, edit = true, fit = true, antiFlicker = true;
    long lowest = 0, highest = 0;
    RunDialog<CEasyBurnConfigDlg>(module, 0, nullptr, 27, [&](CEasyBurnConfigDlg& d) {
        fader = Enabled(d, IDC_EBURN_BITRATE_FADER);
        edit = Enabled(d, IDC_EBURN_BITRATE_EDIT);
        fit = Enabled(d, IDC_EBURN_FIT);
        antiFlicker = Enabled(d, IDC_EBURN_ANTI_FLICKER);
        lowest = d.m_bitrateFader.GetMinValue();
        highest = d.m_bitrateFader.GetMaxValue();
        d.EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(fader);
    EXPECT_FALSE(edit);
    EXPECT_FALSE(fit);
    EXPECT_FALSE(antiFlicker) << "no disc options record";
    // 3000 + 192 = 3192. The fader's range reaches one step to either side, so it is not empty
    // even though the rate is fixed.
    EXPECT_EQ(lowest, 3192 - 1);
    EXPECT_EQ(highest, 3192 + 1);
}

TEST_F(DiscEncoderDialogsTest, OkAppliesTheMpegSettingsAndCancelPutsTheStateBack)
{
    const EncoderState before = module->state;
    // The 7 is there to show that OK writes the anti-flicker choice and leaves the other field
    // alone.
    DiscEncoderOptions options{7, 0, {}};
    EncoderState during{};
    const INT_PTR cancelled = RunDialog<CEasyBurnConfigDlg>(module, 0, &options, 27, [&](CEasyBurnConfigDlg& d) {
        Type(d, IDC_EBURN_QUALITY_EDIT, "12"); // clamped to 9
        Type(d, IDC_EBURN_BITRATE_EDIT, "2192");
        d.CheckDlgButton(IDC_EBURN_SMART, BST_UNCHECKED);
        // "Adatta bitrate" applies first.
        SendClicked(d, IDC_EBURN_FIT);
        // Copied while the dialog is open, because Cancel puts the old state back. The typed 2192
        // has become 2000000 bit/s by now.
        during = module->state;
        SendClicked(d, IDCANCEL);
    });
    EXPECT_EQ(cancelled, IDCANCEL);
    EXPECT_EQ(during.quality, 9);
    EXPECT_EQ(during.video, 2000000u);
    EXPECT_EQ(during.smart, 0);
    EXPECT_TRUE(SameState(module->state, before)) << module->state.video;

    const INT_PTR ok = RunDialog<CEasyBurnConfigDlg>(module, 0, &options, 27, [&](CEasyBurnConfigDlg& d) {
        Type(d, IDC_EBURN_BITRATE_EDIT, "3192");
        d.CheckDlgButton(IDC_EBURN_ANTI_FLICKER, BST_CHECKED);
        SendClicked(d, IDOK);
    });
    EXPECT_EQ(ok, IDOK);
    EXPECT_EQ(module->state.video, 3000000u);
    EXPECT_EQ(options.antiFlicker, 1);
    EXPECT_EQ(options.value, 7);
}

TEST_F(DiscEncoderDialogsTest, AStateOfMoreThan20MiBIsNotKeptSoCancelLeavesTheChanges)
{
    module->huge = true;
    RunDialog<CEasyBurnConfigDlg>(module, 0, nullptr, 27, [&](CEasyBurnConfigDlg& d) {
        EXPECT_FALSE(d.HasSavedStatus());
        Type(d, IDC_EBURN_QUALITY_EDIT, "3");
        // This button applies the settings first, so the 3 is in the module before Cancel.
        SendClicked(d, IDC_EBURN_FIT);
        SendClicked(d, IDCANCEL);
    });
    EXPECT_EQ(module->state.quality, 3);
    EXPECT_TRUE(module->statusFlags.empty()) << "nothing to put back";
}

TEST_F(DiscEncoderDialogsTest, AfterResetCancelKeepsTheMpegDefaultsButTheWindowsMediaDialogRestores)
{
    module->state.quality = 8;
    module->state.video = 6000000;
    const EncoderState changed = module->state;
    // 0x11B is 256 + 27. The reset must pass on just the 27, combined with the reset flag.
    RunDialog<CEasyBurnConfigDlg>(module, 0, nullptr, 0x11B, [&](CEasyBurnConfigDlg& d) {
        SendClicked(d, IDC_EBURN_RESET);
        SendClicked(d, IDCANCEL);
    });
    EXPECT_TRUE(SameState(module->state, EncoderState{}));
    // Stops the test before front() would read from an empty vector.
    ASSERT_FALSE(module->statusFlags.empty());
    EXPECT_EQ(module->statusFlags.front(), 27u | STATUS_FLAG_RESET) << "the target's low byte";

    // The first dialog left the defaults behind, so the changed state is put back for the second
    // one to restore.
    module->state = changed;
    RunDialog<CEasyBurnWm2Dlg>(module, 0, nullptr, 27, [&](CEasyBurnWm2Dlg& d) {
        SendClicked(d, IDC_EBURN_RESET);
        EXPECT_EQ(d.m_value, 4808000u / 1000 + 192);
        SendClicked(d, IDCANCEL);
    });
    EXPECT_TRUE(SameState(module->state, changed));
}

TEST_F(DiscEncoderDialogsTest, TheWindowsMediaBitrateTakesTheLeadingDigits)
{
    struct Seen {
        uint32_t unit = 0, typed = 0, letters = 0;
        std::string info, edit;
        bool fitShown = true;
    } seen;
    CEasyBurnWm2Dlg* dialog = nullptr;
    // Built by hand instead of through RunDialog, because the target, title and button choice must
    // be set before the dialog opens.
    tev::test::Scripted<CEasyBurnWm2Dlg> wm;
    dialog = &wm;
    EXPECT_TRUE(dialog->SetShowFitBitrate(false));
    // A name of 260 characters is refused, and the failure does not keep the next call from
    // succeeding.
    EXPECT_EQ(dialog->SetTarget(0x7000000, 3, std::string(260, 'x').c_str()), E_FAIL);
    EXPECT_EQ(dialog->SetTarget(0x7000000, 3, "disc.preset"), S_OK);
    dialog->SetText("Disco");
    wm.script = [&](tev::test::Scripted<CEasyBurnWm2Dlg>& d) {
        seen.unit = d.m_unit;
        seen.edit = tev::test::DlgItemText(d.m_hWnd, IDC_EBURN_WM_EDIT);
        Type(d, IDC_EBURN_WM_EDIT, "2500abc");
        seen.typed = d.m_value;
        Type(d, IDC_EBURN_WM_EDIT, "abc");
        seen.letters = d.m_value;
        seen.info = tev::test::DlgItemText(d.m_hWnd, IDC_EBURN_WM_INFO);
        seen.fitShown = d.GetDlgItem(IDC_EBURN_WM_FIT)->IsWindowVisible();
        tev::test::Screenshot(d.m_hWnd, "disc-encoder-wm");
        Type(d, IDC_EBURN_WM_EDIT, "3192");
        SendClicked(d, IDOK);
    };
    EXPECT_EQ(wm.DoModalWithSettings(module, 0, nullptr, 27), IDOK);
    EXPECT_EQ(seen.unit, 1000u);
    EXPECT_EQ(seen.edit, "5000");
    EXPECT_EQ(seen.typed, 2500u);
    // The lowest video rate plus audio: 1000 + 192 = 1192.
    EXPECT_EQ(seen.letters, 1192u) << "nothing typed is 0, clamped to the minimum";
    EXPECT_EQ(seen.info, "Disc video at 4808000 bit/s");
    EXPECT_FALSE(seen.fitShown);
    EXPECT_EQ(module->state.video, 3000000u);
}

TEST_F(DiscEncoderDialogsTest, ThePresetOfTheModulesStateIsSelectedAndOnlyUserPresetsMayBeDeleted)
{
    const std::string folder = CExportPresets::GetPresetFolder(8192, 27);
    std::filesystem::create_directories(folder);
    EncoderState fast;
    fast.quality = 2;
    // A preset file is the bare state blob. The test expects .prs files to be protected and .pru
    // files to be deletable.
    auto write = [&](const std::string& name, const EncoderState& state) {
        std::ofstream(folder + name, std::ios::binary).write(reinterpret_cast<const char*>(&state), sizeof state);
    };
    write("fast.prs", fast);
    // Equal to the module's current state, so this is the preset the dialog must show on opening.
    write("mine.pru", module->state);
    struct Seen {
        std::string first, chosen, afterFader;
        bool userDeletable = false, factoryDeletable = true;
        int32_t quality = 0;
        int remaining = 0;
    } seen;
    // Reads the box's text instead of its selected index, since the text for user-defined settings
    // is not one of the list's items.
    auto selected = [](CWnd& d) {
        CString text;
        d.GetDlgItem(IDC_EBURN_PRESETS)->GetWindowText(text);
        return std::string(text.GetString());
    };
    RunDialog<CEasyBurnConfigDlg>(module, 0, nullptr, 27, [&](CEasyBurnConfigDlg& d) {
        seen.first = selected(d);
        seen.userDeletable = Enabled(d, IDC_EBURN_DELETE_PRESET);
        auto* box = static_cast<CComboBox*>(d.GetDlgItem(IDC_EBURN_PRESETS));
        box->SetCurSel(box->FindStringExact(-1, "fast"));
        // SetCurSel sends no notification by itself, so the dialog would not learn of the choice
        // without this message.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EBURN_PRESETS, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
        seen.chosen = selected(d);
        seen.factoryDeletable = Enabled(d, IDC_EBURN_DELETE_PRESET);
        seen.quality = module->state.quality;
        // A moved fader is the user's own setting.
        d.SendMessage(WM_ENCODER_FADER_MOVED, IDC_EBURN_QUALITY_FADER, 7);
        seen.afterFader = selected(d);
        // The user preset goes with its file; the factory one stays.
        box->SetCurSel(box->FindStringExact(-1, "mine"));
        SendClicked(d, IDC_EBURN_DELETE_PRESET);
        seen.remaining = box->GetCount();
        // Ends the dialog with IDCANCEL without a click on Cancel, and the module's state must
        // still come back.
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(seen.first, "mine");
    EXPECT_TRUE(seen.userDeletable);
    EXPECT_EQ(seen.chosen, "fast");
    EXPECT_FALSE(seen.factoryDeletable);
    EXPECT_EQ(seen.quality, 2) << "the preset is applied at once";
    EXPECT_EQ(seen.afterFader, "Definito dall'utente");
    EXPECT_EQ(seen.remaining, 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "mine.pru"));
    EXPECT_TRUE(std::filesystem::exists(folder + "fast.prs"));
    EXPECT_EQ(module->state.quality, 5) << "Cancel brings back the state from before";
}

TEST_F(DiscEncoderDialogsTest, TheWindowsMediaDialogMatchesPresetsByTheirFirst448Bytes)
{
    const std::string folder = CExportPresets::GetPresetFolder(8192, 27);
    std::filesystem::create_directories(folder);
    // Puts the state at the front, zeros up to byte 448 and `tail` behind that. `size` must be at
    // least the 40 bytes of the state.
    auto write = [&](const std::string& name, const EncoderState& state, size_t size, char tail) {
        std::string bytes(size, tail);
        // The minimum keeps the fill inside the 100-byte file.
        std::fill(bytes.begin(), bytes.begin() + std::min<size_t>(size, 448), '\0');
        std::memcpy(bytes.data(), &state, sizeof state);
        std::ofstream(folder + name, std::ios::binary) << bytes;
    };
    EncoderState other = module->state;
    other.quality = 1;
    // Right size but another quality, so the search has to pass over it and go on.
    write("a-other.prs", other, 1472, 0);
    write("b-short.prs", module->state, 100, 0); // not 1472 bytes: the search ends there
    // Bytes behind the first 448 do not count.
    write("c-same.pru", module->state, 1472, 'x');
    // Opens a new dialog on each call, so the folder is read again after a file has been removed.
    auto chosen = [&] {
        std::string name;
        RunDialog<CEasyBurnWm2Dlg>(module, 0, nullptr, 27, [&](CEasyBurnWm2Dlg& d) {
            CString text;
            d.GetDlgItem(IDC_EBURN_PRESETS)->GetWindowText(text);
            name = text.GetString();
            d.EndDialog(IDCANCEL);
        });
        return name;
    };
    // The matching c-same is there already, but the short file ahead of it ends the search.
    EXPECT_EQ(chosen(), "Definito dall'utente");
    std::filesystem::remove(folder + "b-short.prs");
    EXPECT_EQ(chosen(), "c-same");
}

TEST_F(DiscEncoderDialogsTest, SwitchingToQualityInTheModulesDialogWarnsAndFittingTakesTheDiscsRate)
{
    // Static, so that the lambda below can write to it without a capture.
    static std::string warned;
    warned.clear();
    RequesterServices& requesters = GetRequesterServices();
    // The service table outlives this test, so the replaced functions are kept and put back.
    const auto savedFlex = requesters.ShowFlexRequester;
    requesters.ShowFlexRequester = [](FlexRequest* request) {
        warned = request->key;
        return 1;
    };
    DiscServices& disc = GetDiscServices();
    const auto savedFit = disc.FitBitrateToDisc;
    disc.FitBitrateToDisc = [](uint32_t* bitrate, uint32_t minimum, uint32_t maximum) -> HRESULT {
        // The limits arrive in bit/s with audio included: 1000000 + 192000 and 9000000 + 192000.
        EXPECT_EQ(minimum, 1192000u);
        EXPECT_EQ(maximum, 9192000u);
        *bitrate = 2000000;
        return 0;
    };
    uint32_t fitted = 0, unit = 0;
    std::string edit;
    RunDialog<CEasyBurnWm2Dlg>(module, 0, nullptr, 29, [&](CEasyBurnWm2Dlg& d) {
        SendClicked(d, IDC_EBURN_WM_FIT);
        fitted = d.m_value;
        // From here on GetBitrate refuses kind 2 and answers kind 6, so the dialog must switch its
        // unit from 1000 to 1 and show the 70.
        module->onSettings = [this] { module->qualityMode = true; };
        SendClicked(d, IDC_EBURN_WM_ADVANCED);
        unit = d.m_unit;
        edit = tev::test::DlgItemText(d.m_hWnd, IDC_EBURN_WM_EDIT);
        SendClicked(d, IDCANCEL);
    });
    // Put back ahead of the checks, because a failing ASSERT leaves the test at once.
    requesters.ShowFlexRequester = savedFlex;
    disc.FitBitrateToDisc = savedFit;
    EXPECT_EQ(fitted, 2000u);
    EXPECT_EQ(unit, 1u);
    EXPECT_EQ(edit, "70");
    EXPECT_EQ(warned, "DONT_SHOW_WARNING_WINDOWSMEDIA_VBR_QUALITY_SETTING");
    ASSERT_EQ(module->settingsFlags.size(), 1u);
    EXPECT_EQ(module->settingsFlags[0], 29u) << "the target code goes to the module's dialog";
}

// Every check box and label shows its whole text.
TEST_F(DiscEncoderDialogsTest, EveryCheckBoxAndLabelShowsItsWholeText)
{
    std::vector<std::string> mpeg, windowsMedia;
    RunDialog<CEasyBurnConfigDlg>(module, 0, nullptr, 27, [&](CEasyBurnConfigDlg& d) {
        mpeg = tev::test::CutTexts(d.m_hWnd);
        d.EndDialog(IDCANCEL);
    });
    RunDialog<CEasyBurnWm2Dlg>(module, 0, nullptr, 27, [&](CEasyBurnWm2Dlg& d) {
        windowsMedia = tev::test::CutTexts(d.m_hWnd);
        d.EndDialog(IDCANCEL);
    });
    // Compared with an empty list, not just tested for emptiness, so a failure prints the texts
    // concerned.
    EXPECT_EQ(mpeg, std::vector<std::string>());
    EXPECT_EQ(windowsMedia, std::vector<std::string>());
}

} // namespace
