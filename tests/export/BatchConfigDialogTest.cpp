// The batch configuration dialog on the offscreen screen: an empty batch
// opening into the file dialog, the format display and the export type of
// the selected items, removing, duplicating, the shutdown box, and saving
// the batch to a configuration file; the list's selection checked in the
// composed pixels.
#include "DialogScripts.h"
#include "ExportFixture.h"
#include "InstalledSkin.h"
#include "TestSupport.h"

#include "export/BatchConfigDialog.h"
#include "export/BatchExporter.h"
#include "export/EncoderList.h"
#include "export/ExportConfigEasy.h"
#include "export/ModuleHost.h"
#include "export/ZqvExport.h"
#include "gui/controls/UniButton.h"
#include "import/ImportController.h"
#include "import/ImportFileFilters.h"
#include "model/ModelServices.h"
#include "ResourceIds.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "listeners/ExportServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "audio/TvCaptureServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ScriptedBatchConfig = tev::test::Scripted<CBatchExportConfigDialog>;

// The tests talk to the scripted requesters through plain globals, since the service slots hold
// bare function pointers that carry no state. This is the file list the next multi-file requester
// hands over; SetUp empties it, so a requester opened before the test fills it answers like a
// cancelled one.
std::vector<std::string> g_chosen;
int g_fileDialogs = 0;
// Counts the call before answering, so a cancelled requester is counted too. An empty g_chosen
// gives 0 for cancel, a filled one gives 1 with the files copied out.
int ChooseInputs(std::vector<std::string>* files, const char*, const char*, const char*, const char*, DWORD, void*)
{
    ++g_fileDialogs;
    *files = g_chosen;
    return g_chosen.empty() ? 0 : 1;
}

// The answer of the scripted save requester. SetUp does not touch it, so a test that saves assigns
// it first.
std::string g_configPath;
// Cuts the path to the caller's buffer size and reports it as changed. An empty g_configPath
// returns false, which stands for a cancelled requester.
bool ChooseConfigFile(UINT, UINT, const char*, char* path, int size, bool* changed)
{
    std::snprintf(path, static_cast<size_t>(size), "%s", g_configPath.c_str());
    *changed = true;
    return !g_configPath.empty();
}

// The export type's settings dialog: shows the target it was given, the user
// picks another folder and a frame size of 320 x 240.
std::string g_shownTarget, g_pickedFolder;
// Stands in for RunQuickConfiguration. The target is recorded before it is overwritten, because
// the test checks what the dialog passed in. The answer goes back by two ways: the new file name
// in the request's job, the frame size in the module's status.
HRESULT PickZqvSettings(QuickConfigRequest* request)
{
    g_shownTarget = request->job->ep_szFileName;
    request->job->SetFileName((g_pickedFolder + "/picked.zqv").c_str());
    IZQStatus* status = nullptr;
    if (FAILED(request->module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))))
        return E_FAIL;
    // Starting from the defaults keeps every other setting valid; the frame size alone is set
    // here.
    ZqvSettings s = DefaultZqvSettings();
    s.width = 320;
    s.height = 240;
    // The result is kept in a variable so that the interface obtained from QueryInterface can be
    // released before returning, whether or not the module took the settings.
    const HRESULT set = status->SetStatus(&s, sizeof s, 0);
    status->Release();
    return set;
}

// Answers the question about file names with button 1. The key is checked with EXPECT because
// ASSERT needs a function returning void.
int KeepNames(FlexRequest* request)
{
    EXPECT_STREQ(request->key, "CheckBatchFilenamemode");
    return 1; // "Lascia nome file"
}

// Gives each test the skin, the import controller, the export modules and the two scripted file
// requesters that the dialog uses. A test adds further hooks itself and leaves their removal to
// TearDown.
class BatchConfigDialogTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        skin = std::make_unique<InstalledSkin>(temp.Path());
        CreateImportController();
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        GetRequesterServices().AskFileNames = &ChooseInputs;
        GetRequesterServices().AskFileName = &ChooseConfigFile;
        // Globals outlive a test, so what an earlier test chose or counted must go before the
        // dialog opens.
        g_chosen.clear();
        g_fileDialogs = 0;
        // Runs once the module folder is set. The tests rely on types 35 and 44 being in this
        // list.
        CEncoders::Instance()->Fill();
    }
    // The service tables are shared by the whole process, so a hook left behind would be called in
    // the next test. The slots a single test fills, such as RunQuickConfiguration, are cleared
    // here as well, because TearDown runs even when an ASSERT ended the test early.
    void TearDown() override
    {
        GetExportServices().RunQuickConfiguration = nullptr;
        GetRequesterServices().ShowFlexRequester = nullptr;
        GetUsageCounterServices().CountUse = nullptr;
        GetShellServices().ShowHelpTopic = nullptr;
        GetShellServices().MixdownProject = nullptr;
        GetShellServices().HasMixdownPresetName = nullptr;
        GetMainFrameServices().SetDvExportRunning = nullptr;
        GetShellServices().FocusMainFrame = nullptr;
        GetSettingsServices().SetExportDirectory = nullptr;
        GetShellServices().RunAutoShutdown = nullptr;
        GetViewServices().IsVideoModeActive = nullptr;
        GetTvCaptureServices().DisableScreenSaver = nullptr;
        GetTvCaptureServices().EnableScreenSaver = nullptr;
        GetDiscServices().IsArrangementOnDisc = nullptr;
        GetExplorerServices().ShowFileInExplorer = nullptr;
        GetRequesterServices().AskFileNameEx = nullptr;
        GetRequesterServices().AskFileNames = nullptr;
        GetRequesterServices().AskFileName = nullptr;
        SetModuleLibraryFolder(nullptr);
        DestroyImportController();
        // Released by hand: as a member it would otherwise live until the fixture object is
        // destroyed, which is after the base class has torn down.
        skin.reset();
        ExportFixture::TearDown();
    }
    std::unique_ptr<InstalledSkin> skin; // the dialog's layout comes from the skin
    // Makes a one-byte file, enough for tests that go by name and existence. The temporary stream
    // closes at the end of its statement, so the file is complete when the path is returned.
    std::string Touch(const std::string& name)
    {
        const std::string path = temp / name;
        std::ofstream(path) << "x";
        return path;
    }
    static bool Enabled(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled(); }
    // Sends what a control sends its parent: id in the low word, notification code in the high
    // word, its handle in lParam. Changing a list, combo or check box from code raises no such
    // notification, so the tests send it themselves. SendMessage returns after the handler has
    // run, so results can be checked at once.
    static void Command(CWnd& dialog, int id, WORD code)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
    }
    static CListBox* List(CWnd& dialog) { return static_cast<CListBox*>(dialog.GetDlgItem(IDC_BATCH_LIST)); }
    // Pixels of the list box drawn in the selection colour.
    static int SelectedPixels(CWnd& dialog)
    {
        // Pending paint messages must be handled first, or the composed screen would still show
        // the former selection.
        tev::test::Pump();
        RECT r;
        List(dialog)->GetWindowRect(&r);
        const ScreenImage& screen = ComposeScreen();
        const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
        int count = 0;
        // The right and bottom edges of a RECT lie outside it, hence the strict comparisons.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += screen.ColorAt(x, y) == highlight;
        return count;
    }
    // Returns what the format box shows: the selected entry, or the placeholder when GetCurSel is
    // negative because nothing is selected.
    static std::string FormatText(CWnd& dialog)
    {
        // FromHandlePermanent yields the C++ object attached to the window and not a temporary
        // wrapper; the cast needs that to reach m_placeholder.
        auto* format = static_cast<CBatchFormatCombo*>(
            CWnd::FromHandlePermanent(dialog.GetDlgItem(IDC_BATCH_FORMAT)->GetSafeHwnd()));
        const int selected = format->GetCurSel();
        if (selected < 0)
            return format->m_placeholder.GetString();
        CString text;
        format->GetLBText(selected, text);
        return text.GetString();
    }
};

TEST_F(BatchConfigDialogTest, AnEmptyBatchOpensIntoTheFileDialog)
{
    // The batch starts empty and g_chosen is empty too, so the requester that opens by itself is
    // cancelled and the dialog stays up without items.
    CBatchExporter batch;
    ScriptedBatchConfig dialog(&batch);
    dialog.script = [&](ScriptedBatchConfig& d) {
        tev::test::Pump();
        EXPECT_EQ(g_fileDialogs, 1) << "the file dialog opens by itself";
        // These controls act on an item, so they stay disabled until one exists; adding has to
        // stay possible.
        for (int id : std::initializer_list<int>{IDC_BATCH_REMOVE, IDC_BATCH_ADVANCED, IDC_BATCH_DUPLICATE,
                                                 IDC_BATCH_SAVE, IDOK, IDC_BATCH_FORMAT})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, IDC_BATCH_ADD));
        for (int id : std::initializer_list<int>{IDC_BATCH_ADD, IDC_BATCH_SAVE, IDC_BATCH_HELP, IDOK, IDCANCEL})
            EXPECT_NE(dynamic_cast<CZQ_UniButton*>(CWnd::FromHandlePermanent(d.GetDlgItem(id)->GetSafeHwnd())), nullptr)
                << "the skin's button for " << id;

        // One accepted and one refused name: the batch grows by one, and the text file turns up in
        // the message box checked after the dialog closes.
        g_chosen = {Touch("clip.avi"), Touch("notes.txt")};
        Command(d, IDC_BATCH_ADD, BN_CLICKED);
        EXPECT_EQ(batch.m_nConfigs, 1);
        ASSERT_EQ(List(d)->GetCount(), 1);
        EXPECT_EQ(List(d)->GetSelCount(), 1) << "the new line is selected";
        for (int id :
             std::initializer_list<int>{IDC_BATCH_REMOVE, IDC_BATCH_DUPLICATE, IDC_BATCH_SAVE, IDOK, IDC_BATCH_FORMAT})
            EXPECT_TRUE(Enabled(d, id)) << id;
        EXPECT_GT(SelectedPixels(d), 0);
        tev::test::Screenshot(d.GetSafeHwnd(), "batch-config");
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Exactly one box over the whole run also shows that cancelling the first requester raised
    // none.
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("notes.txt. Si tratta di un formato non supportato"), std::string::npos);
}

TEST_F(BatchConfigDialogTest, TheFormatListFollowsTheSelectionAndSetsTheExportType)
{
    CBatchExporter batch;
    const std::string clip = Touch("clip.avi");
    // The same file with two export types, so the lines differ in their encoder alone. The ids are
    // 0 and 1, in the order of the lines.
    ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, 35, nullptr, -1, nullptr), S_OK);
    ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, 44, nullptr, -1, nullptr), S_OK);
    const std::string name44 = CEncoders::Instance()->FindEncoder(44)->enc_szName;
    ScriptedBatchConfig dialog(&batch);
    dialog.script = [&](ScriptedBatchConfig& d) {
        EXPECT_EQ(List(d)->GetSelCount(), 2) << "every line starts selected";
        EXPECT_EQ(FormatText(d), "(è stato selezionato più di un formato)");
        CString info;
        d.GetDlgItemText(IDC_BATCH_INFO, info);
        EXPECT_TRUE(info.IsEmpty()) << "two different encoders";

        List(d)->SetSel(0, FALSE);
        Command(d, IDC_BATCH_LIST, LBN_SELCHANGE);
        EXPECT_EQ(FormatText(d), name44);
        d.GetDlgItemText(IDC_BATCH_INFO, info);
        EXPECT_STREQ(info.GetString(), batch.FindConfig(1)->bc_szEncoderInfo);

        // The chosen type goes to every selected item.
        List(d)->SetSel(-1, TRUE);
        // No selection notification follows the SetSel above, so item 0 changes from 35 to 44 only
        // if the selection is read from the list when the type is chosen.
        auto* format = static_cast<CComboBox*>(d.GetDlgItem(IDC_BATCH_FORMAT));
        // The entry is found by its item data, which holds the export type, so the test does not
        // depend on the order of the encoders.
        for (int i = 0; i < format->GetCount(); ++i)
            if (format->GetItemData(i) == 44u)
                format->SetCurSel(i);
        Command(d, IDC_BATCH_FORMAT, CBN_SELCHANGE);
        for (const SBatchConfig& item : batch.Configs())
            EXPECT_EQ(item.bc_Encoder.enc_lExportType, 44);
        EXPECT_EQ(FormatText(d), name44);

        d.CheckDlgButton(IDC_BATCH_SHUTDOWN, BST_CHECKED);
        Command(d, IDC_BATCH_SHUTDOWN, BN_CLICKED);
        EXPECT_EQ(batch.m_lShutdownMode, 3);
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(BatchConfigDialogTest, RemovingDuplicatingAndSavingTheBatch)
{
    CBatchExporter batch;
    const std::string clip = Touch("clip.avi");
    // The middle item has a type of its own, so after a removal the remaining types tell which one
    // went.
    for (int32_t type : {35, 44, 35})
        ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, type, nullptr, -1, nullptr),
                  S_OK);
    // The requester answers with a .txt name while the file checked below is saved.bcf, so the
    // dialog has to replace the extension. The old saved.bcf is what brings up the overwrite
    // question.
    g_configPath = temp / "saved.txt";
    std::ofstream(temp / "saved.bcf") << "[old]\nstale=1\n";
    ScriptedBatchConfig dialog(&batch);
    dialog.script = [&](ScriptedBatchConfig& d) {
        EXPECT_GT(SelectedPixels(d), 0);
        // Answers are queued before the command, since the box opens and closes while Command is
        // still running.
        sink.QueueAnswer(0); // "No"
        Command(d, IDC_BATCH_REMOVE, BN_CLICKED);
        // A refusal leaves all three items but still loses the selection, so the buttons and the
        // format text have to follow.
        EXPECT_EQ(batch.m_nConfigs, 3);
        EXPECT_EQ(List(d)->GetSelCount(), 0) << "the list is refilled without selection";
        EXPECT_EQ(SelectedPixels(d), 0);
        EXPECT_FALSE(Enabled(d, IDC_BATCH_REMOVE));
        EXPECT_EQ(FormatText(d), "(Non è stato selezionato nessun elemento)");

        List(d)->SetSel(1, TRUE);
        Command(d, IDC_BATCH_LIST, LBN_SELCHANGE);
        sink.QueueAnswer(1); // "Sì"
        Command(d, IDC_BATCH_REMOVE, BN_CLICKED);
        ASSERT_EQ(batch.m_nConfigs, 2);
        for (const SBatchConfig& item : batch.Configs())
            EXPECT_EQ(item.bc_Encoder.enc_lExportType, 35) << "the item of type 44 went";

        // Two items remain, so one copy brings the batch and the list back to three.
        List(d)->SetSel(0, TRUE);
        Command(d, IDC_BATCH_LIST, LBN_SELCHANGE);
        Command(d, IDC_BATCH_DUPLICATE, BN_CLICKED);
        EXPECT_EQ(batch.m_nConfigs, 3);
        EXPECT_EQ(List(d)->GetCount(), 3);

        sink.QueueAnswer(1); // "Sovrascrivi"
        Command(d, IDC_BATCH_SAVE, BN_CLICKED);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_FALSE(ShowedBoxContaining("esportare completamente")) << "every item was written";
    // The old file was replaced: it holds the three items and nothing else.
    CBatchExporter loaded;
    // The importer's return value is the number of items it took, here the two that survived the
    // removal and the copy.
    EXPECT_EQ(loaded.ImportBatchFile((temp / "saved.bcf").c_str()), 3);
    std::ifstream in(temp / "saved.bcf");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("stale"), std::string::npos);
}

TEST_F(BatchConfigDialogTest, ASaveThatCannotBeWrittenKeepsTheOldBatchFile)
{
    CBatchExporter batch;
    const std::string clip = Touch("clip.avi");
    ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, 35, nullptr, -1, nullptr), S_OK);
    g_configPath = temp / "saved.bcf";
    const std::string old = "[input]\ncount=1\nfilename1=earlier.avi\n";
    // The old content is longer than the 8 bytes allowed later, so it is written before the limit
    // exists.
    tev::test::WriteFileText(temp / "saved.bcf", old);
    ScriptedBatchConfig dialog(&batch);
    dialog.script = [&](ScriptedBatchConfig& d) {
        // The limit object lives until the script ends and so covers the whole save.
        tev::test::FileSizeLimit full(8); // the disk fills up at the first line
        sink.QueueAnswer(1);              // "Sovrascrivi"
        Command(d, IDC_BATCH_SAVE, BN_CLICKED);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Byte-for-byte equality: a failed save may neither shorten nor touch the old file, and may
    // leave no partly written neighbour.
    EXPECT_EQ(tev::test::ReadFileText(temp / "saved.bcf"), old);
    EXPECT_FALSE(std::filesystem::exists(temp / "saved.bcf.new"));
    EXPECT_TRUE(ShowedBoxContaining("Impossibile salvare dati."));
}

TEST_F(BatchConfigDialogTest, AdvancedSettingsOfSeveralItemsKeepTheirNamesAndFolders)
{
    CBatchExporter batch;
    const std::string clip = Touch("clip.avi");
    std::vector<std::string> targets;
    // Each item gets its own folder and name, f0/clip0.zqv to f2/clip2.zqv, so a name or folder
    // taken from the wrong item shows.
    for (int i = 0; i < 3; ++i) {
        int32_t id = -1;
        ASSERT_EQ(batch.AddInput(BATCH_FILE, clip.c_str(), nullptr, nullptr, nullptr, 44, nullptr, -1, &id), S_OK);
        const std::string folder = temp / ("f" + std::to_string(i));
        std::filesystem::create_directories(folder);
        targets.push_back(folder + "/clip" + std::to_string(i) + ".zqv");
        batch.FindConfig(id)->bc_Job.SetFileName(targets.back().c_str());
    }
    g_pickedFolder = temp / "picked";
    std::filesystem::create_directories(g_pickedFolder);
    GetExportServices().RunQuickConfiguration = &PickZqvSettings;
    GetRequesterServices().ShowFlexRequester = &KeepNames;
    ScriptedBatchConfig dialog(&batch);
    dialog.script = [&](ScriptedBatchConfig& d) {
        ASSERT_EQ(List(d)->GetSelCount(), 3);
        Command(d, IDC_BATCH_ADVANCED, BN_CLICKED);
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);

    EXPECT_EQ(g_shownTarget, temp / "f0/*") << "the first item's folder with the name \"*\"";
    // The picked folder reaches the first item alone, which keeps its name clip0; the other two
    // keep folder and name. The settings checked below go to all three.
    const std::vector<std::string> expected{g_pickedFolder + "/clip0.zqv", targets[1], targets[2]};
    size_t i = 0;
    for (const SBatchConfig& item : batch.Configs()) {
        EXPECT_EQ(std::string(item.bc_Job.ep_szFileName), expected[i]) << i;
        // The size has to match before the copy, which reads sizeof s bytes from the item's
        // settings.
        ASSERT_EQ(item.bc_Encoder.enc_ulSettingsSize, sizeof(ZqvSettings)) << i;
        ZqvSettings s{};
        std::memcpy(&s, item.bc_Encoder.enc_pSettings, sizeof s);
        // Packs both values into one comparison: 320 x 240 becomes 3200240.
        EXPECT_EQ(s.width * 10000 + s.height, 320 * 10000 + 240) << i;
        ++i;
    }
}

} // namespace
