// Message boxes and the file choosers (with places and a description row)
// as real modal windows, answered through the input path from a timer that
// fires inside their loops; the choosers' test hook; hooks around sent
// messages; SendMessageTimeout.
#include "ControlFixture.h"
#include "TestSupport.h"

#include "platform/com/Com.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/ColorDialog.h"
#include "platform/user/ComboBox.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/Edit.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/ListBox.h"
#include "platform/user/MessageBox.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace tev::test;

namespace {

// The action for the next modal loop. A timer procedure gets no pointer to data of its own, so the
// action passes through this global from WhenShown to RunInsideLoop. It stays set after it has
// run, and the actions capture locals of their test by reference, so each must run while that
// test's scope is still alive.
std::function<void()> g_insideLoop;

// Runs when the modal loop dispatches the windowless timer that WhenShown set, so the action works
// on the thread of the open window, nested inside the call that opened it.
void CALLBACK RunInsideLoop(HWND, UINT, UINT_PTR id, DWORD)
{
    // Timers repeat, and the action may pump messages itself. Left running, this one would also
    // come due at the 20 ms advance of the next WhenShown and run that call's action a second
    // time.
    KillTimer(nullptr, id);
    if (g_insideLoop)
        g_insideLoop();
}

class ModalWindowsTest : public ControlFixture {
protected:
    // `action` runs once the modal window's loop is waiting.
    void WhenShown(std::function<void()> action)
    {
        // Call this directly before the call that opens the window, with no pumping in between.
        // The timer is already due when WhenShown returns, since its period is 10 ms and the clock
        // moves by 20, so the first loop to look for timers runs the action. A loop that ran too
        // early would find no window yet.
        g_insideLoop = std::move(action);
        SetTimer(nullptr, 0, 10, RunInsideLoop);
        AdvanceUserClock(20);
    }
    // Presses and releases the left button at the window's centre, in screen coordinates. The
    // input is only queued: an action that wants to see the effect has to pump messages first,
    // while a last click may be left for the modal loop to handle.
    static void Click(HWND window)
    {
        RECT r;
        GetWindowRect(window, &r);
        InjectMouseButton(MouseButton::Left, true, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        InjectMouseButton(MouseButton::Left, false, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The key goes to whichever window has the focus when it is handled, so actions that type into
    // a certain field set the focus first.
    static void Key(UINT vk)
    {
        InjectKey(vk, true);
        InjectKey(vk, false);
    }
};

// With WM_INITDIALOG the chooser hands its hook the caller's CHOOSECOLOR record, whose lCustData
// carries the title here. The answer 0 leaves each message to the chooser's own handling.
UINT_PTR CALLBACK TitleHook(HWND chooser, UINT message, WPARAM, LPARAM record)
{
    if (message == WM_INITDIALOG)
        SetWindowText(chooser, reinterpret_cast<const char*>(reinterpret_cast<CHOOSECOLOR*>(record)->lCustData));
    return 0;
}

TEST_F(ModalWindowsTest, TheColourChooserAnswersTheSwatchOrTheValuesPicked)
{
    CHOOSECOLOR choice;
    choice.hwndOwner = m_dialog;
    choice.rgbResult = RGB(10, 20, 30);
    // CC_RGBINIT makes rgbResult the starting colour, which the check of the red field's "10"
    // depends on, and CC_ENABLEHOOK is what brings lpfnHook into play.
    choice.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR | CC_ENABLEHOOK;
    choice.lpfnHook = TitleHook;
    choice.lCustData = reinterpret_cast<LPARAM>("Marker colour");
    char title[32] = {}, red[8] = {};
    WhenShown([&] {
        HWND chooser = FindWindow("TevColorChooser", nullptr);
        ASSERT_TRUE(chooser);
        GetWindowText(chooser, title, sizeof title);
        GetDlgItemText(chooser, kColorRedField, red, sizeof red);
        // The swatch of the pure blue (column 5, row 3).
        POINT at{kColorGridLeft + 5 * kColorSwatchSize + kColorSwatchSize / 2,
                 kColorGridTop + 3 * kColorSwatchSize + kColorSwatchSize / 2};
        // The point is the swatch's centre in client coordinates, five whole swatches and a half
        // across, three and a half down. Injected mouse input takes screen coordinates, so it is
        // converted first.
        ClientToScreen(chooser, &at);
        InjectMouseButton(MouseButton::Left, true, at.x, at.y);
        InjectMouseButton(MouseButton::Left, false, at.x, at.y);
        PumpPendingMessages();
        Click(GetDlgItem(chooser, IDOK));
    });
    EXPECT_TRUE(ChooseColor(&choice));
    EXPECT_STREQ(title, "Marker colour");
    EXPECT_STREQ(red, "10") << "the fields start at the colour handed in";
    EXPECT_EQ(choice.rgbResult, RGB(0, 0, 255));
    EXPECT_EQ(GetBasicColor(5, 3), RGB(0, 0, 255));

    // Typed values, taken with Enter; out-of-range numbers are clamped.
    WhenShown([&] {
        HWND chooser = FindWindow("TevColorChooser", nullptr);
        // Red is left as it is. The record still holds the blue from the first round, so the
        // chooser opens at 0, 0, 255; green becomes 200 and the typed 999 is cut to 255, which
        // gives RGB(0, 200, 255).
        SetDlgItemText(chooser, kColorGreenField, "200");
        SetDlgItemText(chooser, kColorBlueField, "999");
        Key(VK_RETURN);
    });
    EXPECT_TRUE(ChooseColor(&choice));
    EXPECT_EQ(choice.rgbResult, RGB(0, 200, 255));

    // Escape answers nothing and leaves the colour alone.
    WhenShown([&] { Key(VK_ESCAPE); });
    EXPECT_FALSE(ChooseColor(&choice));
    EXPECT_EQ(choice.rgbResult, RGB(0, 200, 255));
    EXPECT_TRUE(IsWindowEnabled(m_dialog));
}

TEST_F(ModalWindowsTest, MessageBoxesAnswerWithTheButtonPressed)
{
    // Filled in while the box is open and checked after the call returns, to show that there was a
    // box and that answering it destroyed its window.
    HWND seen = nullptr;
    WhenShown([&] {
        seen = FindWindow("TevMessageBox", "Question");
        EXPECT_FALSE(IsWindowEnabled(m_dialog)); // the owner waits
        Click(GetDlgItem(seen, IDNO));
    });
    EXPECT_EQ(MessageBox(m_dialog, "Keep the changes?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(m_dialog));

    // Each row is a box type, the one key pressed and the button id expected. Enter presses the
    // default button, so MB_DEFBUTTON2 turns OK into Cancel. Escape answers Cancel where there is
    // such a button, and OK in a box that has nothing else. A letter presses the button whose
    // mnemonic it is.
    struct Case {
        UINT type;
        UINT key;
        int answer;
    } cases[] = {{MB_OKCANCEL, VK_RETURN, IDOK},        {MB_OKCANCEL | MB_DEFBUTTON2, VK_RETURN, IDCANCEL},
                 {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},    {MB_OK, VK_ESCAPE, IDOK},
                 {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL}, {MB_YESNOCANCEL, 'N', IDNO}, // the button's mnemonic
                 {MB_RETRYCANCEL, 'R', IDRETRY}};
    for (const Case& c : cases) {
        // Capturing `c` by reference works because the action runs inside the MessageBox call just
        // below, within the same round of the loop.
        WhenShown([&] { Key(c.key); });
        EXPECT_EQ(MessageBox(m_dialog, "text", "Box", c.type), c.answer) << c.type << " " << c.key;
    }
    // Escape does nothing where there is no cancel: the box waits for a button.
    WhenShown([&] {
        Key(VK_ESCAPE);
        // Lets the box handle the Escape before it is looked up. Finding it afterwards shows that
        // the key did not close it, and the click on Yes is then what ends the loop.
        PumpPendingMessages();
        HWND box = FindWindow("TevMessageBox", nullptr);
        EXPECT_TRUE(box);
        Click(GetDlgItem(box, IDYES));
    });
    EXPECT_EQ(MessageBox(m_dialog, "text", "Box", MB_YESNO), IDYES);
    // An owner that goes away while the box waits takes the box with it:
    // the box ends unanswered instead of waiting for ever.
    HWND owner = CreateWindowEx(0, "Static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                nullptr);
    // A separate owner is made for this, because destroying m_dialog would take away the window
    // that the rest of the test uses as owner. The answer 0 is no button's id, so the caller can
    // tell it from a real choice.
    WhenShown([&] { DestroyWindow(owner); });
    EXPECT_EQ(MessageBox(owner, "text", "Box", MB_YESNO), 0);
    EXPECT_FALSE(FindWindow("TevMessageBox", nullptr));
    // The system's words as the program gives them, mnemonics and all.
    MessageBoxTexts italian;
    // The ampersand marks S as the mnemonic, which is why the key 'S' answers IDYES below. The two
    // escaped bytes are one accented letter in UTF-8. The button's window text keeps the
    // ampersand, and the check expects it there.
    italian.yes = "&S\xC3\xAC";
    italian.no = "&No";
    italian.cancel = "Annulla";
    SetMessageBoxTexts(italian);
    std::string yes, cancel;
    WhenShown([&] {
        HWND box = FindWindow("TevMessageBox", nullptr);
        char text[32] = {};
        GetWindowText(GetDlgItem(box, IDYES), text, sizeof text);
        yes = text;
        GetWindowText(GetDlgItem(box, IDCANCEL), text, sizeof text);
        cancel = text;
        Key('S');
    });
    const int italianAnswer = MessageBox(m_dialog, "text", "Box", MB_YESNOCANCEL);
    // The texts apply to later boxes too, so they are put back before the checks. The answer is
    // kept in a variable so that this can happen first.
    SetMessageBoxTexts({});
    EXPECT_EQ(italianAnswer, IDYES);
    EXPECT_EQ(yes, "&S\xC3\xAC");
    EXPECT_EQ(cancel, "Annulla");
    // Buttons of the caller's own.
    WhenShown([&] { Click(GetDlgItem(FindWindow("TevMessageBox", nullptr), 12)); });
    // The number beside each button text is both the control's id in the box, by which the action
    // finds "Keep both", and the value returned when that button is pressed.
    MessageBoxRequest request{
        "Replace the clip?", "tev4", MB_ICONEXCLAMATION, {{11, "Replace"}, {12, "Keep both"}}, 0, 0, false};
    EXPECT_EQ(MessageBoxWithButtons(m_dialog, request), 12);
}

TEST_F(ModalWindowsTest, FileChoosersWalkFoldersAndAnswerWithPaths)
{
    namespace fs = std::filesystem;
    // The thread id in the name keeps runs at the same time apart, and the folder is emptied first
    // in case an earlier run left files in it, which would show up in the listing.
    fs::path root = fs::temp_directory_path() / ("tev-choosers-" + std::to_string(GetCurrentThreadId()));
    fs::remove_all(root);
    fs::create_directories(root / "Takes");
    // The files are empty, as only their names matter: two waves whose extensions differ in case,
    // a text file that the filter must hide, and a wave outside the subfolder.
    for (const char* name : {"Takes/one.wav", "Takes/two.WAV", "Takes/notes.txt", "mix.wav"})
        std::fclose(std::fopen((root / name).c_str(), "w"));

    // The window: enter "Takes" with a double click, see only the waves, pick one.
    std::vector<std::string> listed;
    WhenShown([&] {
        HWND chooser = FindWindow("TevFileDialog", nullptr);
        // The tests reach the chooser's controls by number: 100 is the list, 101 the name or path
        // field, 102 the file types, 103 the folder shown, 104 the places, 105 the description
        // row, 106 the extra field, and 107 and 108 the information lines.
        HWND list = GetDlgItem(chooser, 100);
        // Folders are listed in square brackets, so the search text needs them as well. Starting
        // at -1 searches from the first item, and a negative answer means that it was not found.
        LRESULT takes = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>("[Takes]"));
        ASSERT_GE(takes, 0);
        RECT item;
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(takes), reinterpret_cast<LPARAM>(&item));
        // The item's rectangle is in the list's client coordinates. Its middle height and a point
        // 20 pixels in from the left hit the row, once converted to the screen.
        POINT p{20, (item.top + item.bottom) / 2};
        ClientToScreen(list, &p);
        for (int i = 0; i < 2; ++i) {
            InjectMouseButton(MouseButton::Left, true, p.x, p.y);
            InjectMouseButton(MouseButton::Left, false, p.x, p.y);
        }
        // The double click is only queued so far. Without pumping, the loop below would still read
        // the listing of the starting folder.
        PumpPendingMessages();
        for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
            // LB_GETTEXT is given no buffer size, so names in the test folders must stay under 64
            // characters with their brackets.
            char text[64] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        SetFocus(GetDlgItem(chooser, 101));
        for (char c : std::string("two.WAV"))
            InjectChar(static_cast<UINT>(c));
        Key(VK_RETURN);
    });
    char file[512] = {};
    // The fields are filled by position, so their order must match the structure. The filter is a
    // list of name and pattern pairs closed by an extra null, which the literal's own terminator
    // supplies, and the filter index 1 means the first pair.
    OPENFILENAME ofn{sizeof ofn,  m_dialog,
                     nullptr,     "Waves\0*.wav\0All files\0*.*\0",
                     nullptr,     0,
                     1,           file,
                     sizeof file, nullptr,
                     0,           root.c_str(),
                     nullptr,     OFN_FILEMUSTEXIST,
                     0,           0,
                     nullptr,     0,
                     nullptr,     nullptr};
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // The parent entry comes first, notes.txt is filtered out, and two.WAV is kept, so the pattern
    // *.wav matches without regard to case.
    EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "one.wav", "two.WAV"}));
    EXPECT_EQ(std::string(file), (root / "Takes" / "two.WAV").string());
    // Both offsets are indexes into the returned path: one to the first character after the last
    // separator, the other to the first character after the dot.
    EXPECT_STREQ(file + ofn.nFileOffset, "two.WAV");
    EXPECT_STREQ(file + ofn.nFileExtension, "WAV");

    // Cancel answers FALSE with no error.
    WhenShown([&] { Key(VK_ESCAPE); });
    // The extended error is what tells a cancelled chooser from a failed one, since both return
    // FALSE.
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // The proposed name comes selected: what the user types replaces it.
    std::strcpy(file, "Film.wav");
    WhenShown([&] {
        for (char c : std::string("mix2.wav"))
            InjectChar(static_cast<UINT>(c));
        Key(VK_RETURN);
    });
    ofn.lpstrInitialDir = root.c_str();
    ofn.Flags = 0;
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file), (root / "mix2.wav").string());

    // The hook answers instead of the window; several files come as folder and names.
    std::vector<FileDialogRequest> asked;
    // Once set, this answer serves each later chooser call until another replaces it. It captures
    // this test's locals by reference, so it has to be removed before they go.
    SetFileDialogAnswer([&](const FileDialogRequest& r, std::vector<std::string>* paths) {
        asked.push_back(r);
        *paths = {(root / "Takes/one.wav").string(), (root / "Takes/two.WAV").string()};
        return true;
    });
    std::strcpy(file, (root / "mix.wav").c_str());
    ofn.Flags = OFN_ALLOWMULTISELECT;
    ofn.nFilterIndex = 2;
    ASSERT_TRUE(GetOpenFileName(&ofn));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].folder, root.string());
    EXPECT_EQ(asked[0].fileName, "mix.wav");
    // The caller's filter index counts from 1 and the request's from 0, so the 2 set above arrives
    // as 1. The full path in the buffer has likewise been split into folder and name.
    EXPECT_EQ(asked[0].filterIndex, 1);
    EXPECT_EQ(asked[0].filters[0], std::make_pair(std::string("Waves"), std::string("*.wav")));
    // With several files the buffer holds the folder, a null, then each name with its own null.
    // Building a string from it therefore stops after the folder. The first name starts one past
    // that null, and the second 8 further on, as "one.wav" takes 7 characters and a null.
    std::string folder = file;
    EXPECT_EQ(folder, (root / "Takes").string());
    EXPECT_STREQ(file + folder.size() + 1, "one.wav");
    EXPECT_STREQ(file + folder.size() + 1 + 8, "two.WAV");
    // The same answer is still in place, so the two paths are chosen again and only the room to
    // return them is lacking.
    ofn.nMaxFile = 10; // too small: the size needed is given
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    SetFileDialogAnswer([&](const FileDialogRequest& r, std::vector<std::string>* paths) {
        EXPECT_EQ(r.kind, FileDialogRequest::Kind::Folder);
        *paths = {(root / "Takes").string()};
        return true;
    });
    char name[260] = {}, path[260] = {};
    BROWSEINFO bi{m_dialog, nullptr, name, "Where to record", BIF_RETURNONLYFSDIRS, nullptr, 0, 0};
    // The folder comes back as an item list that the caller has to free with CoTaskMemFree. The
    // name buffer receives just the last part of the path, while the full path is taken from the
    // list.
    LPITEMIDLIST chosen = SHBrowseForFolder(&bi);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(SHGetPathFromIDList(chosen, path));
    EXPECT_EQ(std::string(path), (root / "Takes").string());
    EXPECT_STREQ(name, "Takes");
    CoTaskMemFree(chosen);
    SetFileDialogAnswer({});
    fs::remove_all(root);
}

// A name typed with a drive letter is found through the drive map, here a
// folder standing in for a CD drive's root.
TEST_F(ModalWindowsTest, AFileTypedWithADriveLetterIsTakenFromThatDrive)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tev-lettered-" + std::to_string(GetCurrentThreadId()));
    fs::remove_all(root);
    fs::create_directories(root / "disc");
    fs::create_directories(root / "elsewhere");
    std::fclose(std::fopen((root / "disc" / "Track02.cda").c_str(), "w"));
    SetDriveRoot('Q', (root / "disc").c_str(), DRIVE_CDROM);
    WhenShown([&] {
        HWND chooser = FindWindow("TevFileDialog", nullptr);
        SetFocus(GetDlgItem(chooser, 101));
        for (char c : std::string("Q:\\Track02.cda"))
            InjectChar(static_cast<UINT>(c));
        Key(VK_RETURN);
    });
    char file[512] = {};
    // The chooser opens in a folder without the file, so the typed name can be found only if its
    // drive letter is looked up.
    const std::string shown = (root / "elsewhere").string();
    OPENFILENAME ofn{
        sizeof ofn, m_dialog,      nullptr, "Tracks\0*.cda\0", nullptr, 0, 1,       file, sizeof file, nullptr,
        0,          shown.c_str(), nullptr, OFN_FILEMUSTEXIST, 0,       0, nullptr, 0,    nullptr,     nullptr};
    // The result is kept and checked after the drive mapping is gone, because a failing ASSERT
    // leaves the test at once and would leave the letter mapped for later tests.
    const BOOL chosen = GetOpenFileName(&ofn);
    // The letter alone enters the drive's root, where the name is found.
    WhenShown([&] {
        HWND chooser = FindWindow("TevFileDialog", nullptr);
        SetFocus(GetDlgItem(chooser, 101));
        for (char c : std::string("Q:"))
            InjectChar(static_cast<UINT>(c));
        // Nothing is pumped between the two Enters. The keys wait in the queue in order, so the
        // file name is handled after the chooser has moved to the drive's root.
        Key(VK_RETURN);
        for (char c : std::string("Track02.cda"))
            InjectChar(static_cast<UINT>(c));
        Key(VK_RETURN);
    });
    char again[512] = {};
    ofn.lpstrFile = again;
    const BOOL enteredRoot = GetOpenFileName(&ofn);
    SetDriveRoot('Q', nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(std::string(file), (root / "disc" / "Track02.cda").string());
    ASSERT_TRUE(enteredRoot);
    EXPECT_EQ(std::string(again), (root / "disc" / "Track02.cda").string());
    fs::remove_all(root);
}

// The caller's places enter their folder with one click; the description
// row shows what the named file carries, and OK waits for the caller's
// consent to the description.
TEST_F(ModalWindowsTest, FileChoosersOfferPlacesAndADescriptionRow)
{
    namespace fs = std::filesystem;
    TempDir root;
    fs::create_directories(root.Path() / "Titoli");
    fs::create_directories(root.Path() / "Video");

    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.folder = root.Path().string();
    request.filters = {{"Titoli", "*.tit"}};
    // The middle place is never created, so the list should hold two entries, with "Titoli" first
    // as item 0.
    request.places = {(root.Path() / "Titoli").string(), (root.Path() / "manca").string(),
                      (root.Path() / "Video").string()};
    request.descriptionLabel = "Descrizione";
    request.description = "iniziale";
    std::vector<std::string> describedPaths;
    // Only alba.tit has a description. Typing "alba" in the folder Titoli asks about
    // Titoli/alba.tit, so the row changes; for other paths the answer is empty.
    request.describe = [&](const std::string& path) {
        describedPaths.push_back(path);
        return fs::path(path).filename() == "alba.tit" ? std::string("Alba sul lago") : std::string();
    };
    std::vector<std::string> offered;
    request.acceptDescription = [&](const std::string& text) {
        offered.push_back(text);
        // The text is recorded before the count is tested: the first OK gives 1 > 1 and is
        // refused, the second 2 > 1 and is accepted. Hence the two Enters below and the same text
        // twice in `offered`.
        return offered.size() > 1; // the first OK is refused
    };
    int placesListed = -1;
    std::string folderShown, rowBefore, rowAfter;
    WhenShown([&] {
        HWND chooser = FindWindow("TevFileDialog", nullptr);
        HWND places = GetDlgItem(chooser, 104);
        placesListed = int(SendMessage(places, LB_GETCOUNT, 0, 0));
        RECT item;
        SendMessage(places, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        POINT p{20, (item.top + item.bottom) / 2};
        ClientToScreen(places, &p);
        InjectMouseButton(MouseButton::Left, true, p.x, p.y);
        InjectMouseButton(MouseButton::Left, false, p.x, p.y);
        PumpPendingMessages();
        folderShown = tev::user::WindowTextOf(GetDlgItem(chooser, 103));
        rowBefore = tev::user::WindowTextOf(GetDlgItem(chooser, 105));
        SetFocus(GetDlgItem(chooser, 101));
        for (char c : std::string("alba"))
            InjectChar(static_cast<UINT>(c));
        PumpPendingMessages();
        rowAfter = tev::user::WindowTextOf(GetDlgItem(chooser, 105));
        Key(VK_RETURN);
        Key(VK_RETURN);
    });
    std::vector<std::string> paths;
    ASSERT_TRUE(ChooseFiles(m_dialog, request, &paths));
    EXPECT_EQ(placesListed, 2) << "a missing folder is no place";
    EXPECT_EQ(folderShown, (root.Path() / "Titoli").string());
    EXPECT_EQ(rowBefore, "iniziale");
    EXPECT_EQ(rowAfter, "Alba sul lago");
    ASSERT_FALSE(describedPaths.empty());
    EXPECT_EQ(describedPaths.back(), (root.Path() / "Titoli" / "alba.tit").string()) << "with the type's extension";
    EXPECT_EQ(offered, (std::vector<std::string>{"Alba sul lago", "Alba sul lago"}));
    EXPECT_EQ(paths, (std::vector<std::string>{(root.Path() / "Titoli" / "alba.tit").string()}));
    EXPECT_EQ(request.description, "Alba sul lago");
}

// A folder chooser's path field: typing at its end completes the path with
// the rest selected; Enter goes into the typed folder, and Enter again takes it.
TEST_F(ModalWindowsTest, FolderChooserCompletesATypedPath)
{
    TempDir root;
    std::filesystem::create_directories(root.Path() / "Riprese");
    const std::string start = root.Path().string() + "/";
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Folder;
    request.folder = root.Path().string();
    request.pathLabel = "Percorso:";
    std::vector<std::string> asked;
    request.completeFolder = [&](const std::string& typed) {
        asked.push_back(typed);
        const std::string full = start + "Riprese";
        // The typed text must begin the full path and go beyond the starting folder. With "R"
        // typed after the separator, the answer is the path to Riprese and the length typed, so
        // the selection runs from just after the R to the end. Text that does not match comes back
        // unchanged, with nothing left to select.
        const bool completes = typed.size() > start.size() && full.rfind(typed, 0) == 0;
        return completes ? std::pair{full, typed.size()} : std::pair{typed, typed.size()};
    };
    std::string shown, beforeSeparator, opened, driveOpened;
    DWORD selStart = 0, selEnd = 0;
    std::filesystem::create_directories(root.Path() / "disco");
    SetDriveRoot('K', (root.Path() / "disco").c_str(), DRIVE_FIXED);
    // Removes the mapping on the early exit of a failed ASSERT too. Being declared after `root`,
    // it is destroyed first, so the letter is unmapped before its folder is deleted.
    struct DriveGone {
        ~DriveGone() { SetDriveRoot('K', nullptr); }
    } driveGone;
    WhenShown([&] {
        HWND chooser = FindWindow("TevFileDialog", nullptr);
        HWND field = GetDlgItem(chooser, 101);
        SetWindowText(field, start.c_str());
        SetFocus(field);
        // Setting the text does not by itself put the caret at the end, and completion is expected
        // only for typing there.
        SendMessage(field, EM_SETSEL, start.size(), start.size());
        InjectChar('R');
        PumpPendingMessages();
        shown = tev::user::WindowTextOf(field);
        SendMessage(field, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
        // Typing a separator after an existing folder opens it; its name
        // alone does not.
        SetWindowText(field, (start + "Riprese").c_str());
        PumpPendingMessages();
        beforeSeparator = tev::user::WindowTextOf(GetDlgItem(chooser, 103));
        // `shown` should equal the text just set, so its length is the end of the field, and the
        // separator is typed after the folder's name.
        SendMessage(field, EM_SETSEL, shown.size(), shown.size());
        InjectChar('/');
        PumpPendingMessages();
        opened = tev::user::WindowTextOf(GetDlgItem(chooser, 103));
        // So does a drive's root, typed with its letter.
        SetWindowText(field, "K:");
        SendMessage(field, EM_SETSEL, 2, 2);
        InjectChar('\\');
        PumpPendingMessages();
        driveOpened = tev::user::WindowTextOf(GetDlgItem(chooser, 103));
        // The chooser is in the drive's folder by now. The first Enter therefore moves it to
        // Riprese, and only the second, with the field on the chooser's own folder, ends the
        // dialog.
        SetWindowText(field, shown.c_str());
        Key(VK_RETURN);
        Key(VK_RETURN);
    });
    std::vector<std::string> paths;
    ASSERT_TRUE(ChooseFiles(m_dialog, request, &paths));
    EXPECT_EQ(shown, start + "Riprese");
    EXPECT_EQ(selStart, start.size() + 1);
    EXPECT_EQ(selEnd, shown.size());
    EXPECT_NE(beforeSeparator, start + "Riprese");
    EXPECT_EQ(opened, start + "Riprese");
    EXPECT_EQ(driveOpened, start + "disco");
    EXPECT_NE(std::find(asked.begin(), asked.end(), start + "R"), asked.end());
    EXPECT_EQ(paths, (std::vector<std::string>{start + "Riprese"}));
}

// The path field shows the chooser's folder. Enter on a typed folder that
// does not exist asks first: refused, nothing changes; agreed (and made),
// the chooser goes into it and the field shows it with its separator. A
// click on OK takes the typed text at once.
TEST_F(ModalWindowsTest, EnterInTheFolderPathGoesIntoTheFolderAndAClickOnOkChooses)
{
    TempDir root;
    const std::string start = root.Path().string() + "/";
    const std::string missing = start + "Nuova";
    std::filesystem::create_directory(start + "Altra");
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Folder;
    request.folder = root.Path().string();
    request.completeFolder = [](const std::string& typed) { return std::pair{typed, typed.size()}; };
    std::vector<std::string> prepared;
    request.prepareFolder = [&](const std::string& typed) {
        prepared.push_back(typed);
        // On the first call the count is 1, so the test stops before creating anything and the
        // folder is refused. On the second the folder is made, and the success of making it is the
        // answer.
        return prepared.size() > 1 && std::filesystem::create_directory(typed);
    };
    std::string atStart, refusedText, refusedFolder, enteredText, enteredFolder;
    DWORD caret = 0;
    WhenShown([&] {
        HWND chooser = FindWindow("TevFileDialog", nullptr);
        HWND field = GetDlgItem(chooser, 101);
        // What the dialog's keyboard handling sends for Enter, the focus staying in the field.
        const auto enter = [&] {
            // Sending the command, unlike injecting a key, has it handled before the call returns,
            // so the field and the folder can be read on the next line without pumping.
            SendMessage(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
        };
        atStart = tev::user::WindowTextOf(field);
        SetFocus(field);
        SetWindowText(field, missing.c_str());
        enter(); // refused
        refusedText = tev::user::WindowTextOf(field);
        refusedFolder = tev::user::WindowTextOf(GetDlgItem(chooser, 103));
        enter(); // made
        enteredText = tev::user::WindowTextOf(field);
        enteredFolder = tev::user::WindowTextOf(GetDlgItem(chooser, 103));
        SendMessage(field, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        SetWindowText(field, (start + "Altra").c_str()); // Enter would go into it
        Click(GetDlgItem(chooser, IDOK));
    });
    std::vector<std::string> paths;
    ASSERT_TRUE(ChooseFiles(m_dialog, request, &paths));
    EXPECT_EQ(atStart, start) << "the field shows the folder the chooser is in";
    // Two calls, one for each Enter on the missing folder. The folder taken by the click exists,
    // so it was not asked about.
    EXPECT_EQ(prepared, (std::vector<std::string>{missing, missing}));
    EXPECT_EQ(refusedText, missing);
    EXPECT_EQ(refusedFolder, root.Path().string());
    EXPECT_EQ(enteredText, missing + "/");
    EXPECT_EQ(enteredFolder, missing);
    EXPECT_EQ(caret, enteredText.size());
    EXPECT_EQ(paths, (std::vector<std::string>{start + "Altra"}));
}

// With the path field showing the chooser's own folder, OK takes the
// folder chosen in the list.
TEST_F(ModalWindowsTest, OkOnTheFoldersOwnPathTakesTheFolderChosenInTheList)
{
    TempDir root;
    std::filesystem::create_directories(root.Path() / "Uno");
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Folder;
    request.folder = root.Path().string();
    request.completeFolder = [](const std::string& typed) { return std::pair{typed, typed.size()}; };
    WhenShown([&] {
        HWND chooser = FindWindow("TevFileDialog", nullptr);
        HWND list = GetDlgItem(chooser, 100);
        // Selecting by message sends the chooser no notification, so the choice has to be read
        // from the list when OK is pressed.
        SendMessage(
            list, LB_SETCURSEL,
            static_cast<WPARAM>(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("[Uno]"))),
            0);
        Click(GetDlgItem(chooser, IDOK));
    });
    std::vector<std::string> paths;
    ASSERT_TRUE(ChooseFiles(m_dialog, request, &paths));
    EXPECT_EQ(paths, (std::vector<std::string>{(root.Path() / "Uno").string()}));
}

// A folder chooser's further rows: the file type lists files beside the
// folders, the lines follow the folder, the extra field's text comes back.
TEST_F(ModalWindowsTest, FolderChooserRowsFollowTheFolder)
{
    TempDir root;
    std::filesystem::create_directories(root.Path() / "Riprese");
    WriteFileText(root / "Riprese/clip.avi", "x");
    WriteFileText(root / "Riprese/note.txt", "x");
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Folder;
    request.folder = root.Path().string();
    // The pattern "." stands for no files at all, so only folders are listed until the second type
    // is chosen.
    request.filters = {{"Solo cartelle", "."}, {"Video", "*.avi"}};
    request.extraLabel = "EXTRA:";
    request.extraText = "uno";
    request.informationLines = [](const std::string& folder) {
        return std::vector<std::string>{"In " + std::filesystem::path(folder).filename().string(), "Seconda"};
    };
    std::vector<std::string> linesAtStart, linesInside, listedVideo, listedInside;
    std::string extraAtStart;
    const auto listed = [](HWND list) {
        std::vector<std::string> names;
        for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
            char text[64] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            names.push_back(text);
        }
        return names;
    };
    WhenShown([&] {
        HWND chooser = FindWindow("TevFileDialog", nullptr);
        HWND list = GetDlgItem(chooser, 100);
        const auto lines = [chooser] {
            return std::vector<std::string>{tev::user::WindowTextOf(GetDlgItem(chooser, 107)),
                                            tev::user::WindowTextOf(GetDlgItem(chooser, 108))};
        };
        linesAtStart = lines();
        extraAtStart = tev::user::WindowTextOf(GetDlgItem(chooser, 106));
        const LRESULT riprese = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>("[Riprese]"));
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(riprese), 0);
        // LB_SETCURSEL only moves the selection. The double click's notification is sent by hand,
        // with the list's id and handle, to make the chooser enter the folder. The same goes for
        // the type box and CBN_SELCHANGE further down.
        SendMessage(chooser, WM_COMMAND, MAKEWPARAM(100, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
        listedInside = listed(list);
        linesInside = lines();
        HWND types = GetDlgItem(chooser, 102);
        SendMessage(types, CB_SETCURSEL, 1, 0);
        SendMessage(chooser, WM_COMMAND, MAKEWPARAM(102, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
        listedVideo = listed(list);
        SetWindowText(GetDlgItem(chooser, 106), "due");
        // Item 0 is the parent entry and item 1 is clip.avi, the only file that the second type
        // lets through.
        SendMessage(list, LB_SETCURSEL, 1, 0);
        Click(GetDlgItem(chooser, IDOK));
    });
    std::vector<std::string> paths;
    ASSERT_TRUE(ChooseFiles(m_dialog, request, &paths));
    EXPECT_EQ(linesAtStart, (std::vector<std::string>{"In " + root.Path().filename().string(), "Seconda"}));
    EXPECT_EQ(linesInside, (std::vector<std::string>{"In Riprese", "Seconda"}));
    EXPECT_EQ(extraAtStart, "uno");
    EXPECT_EQ(listedInside, (std::vector<std::string>{"[..]"})) << "the first type lists folders only";
    EXPECT_EQ(listedVideo, (std::vector<std::string>{"[..]", "clip.avi"}));
    EXPECT_EQ(paths, (std::vector<std::string>{(root.Path() / "Riprese/clip.avi").string()}))
        << "a chosen file is answered as it is";
    EXPECT_EQ(request.extraText, "due");
    EXPECT_EQ(request.filterIndex, 1);
}

TEST_F(ModalWindowsTest, CallWndProcHooksSeeSentMessagesAroundTheProcedure)
{
    // Static because the hook procedures are plain function pointers made from lambdas that
    // capture nothing. It is cleared since it would keep its entries if the test ran again in the
    // same process.
    static std::vector<std::string> seen;
    seen.clear();
    m_handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 5) {
            seen.push_back("proc");
            return 42;
        }
        return std::nullopt;
    };
    HHOOK before = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int, WPARAM w, LPARAM l) -> LRESULT {
            if (reinterpret_cast<CWPSTRUCT*>(l)->message == WM_APP + 5)
                seen.push_back("before " + std::to_string(w));
            return 0;
        },
        nullptr, GetCurrentThreadId());
    HHOOK after = SetWindowsHookEx(
        WH_CALLWNDPROCRET,
        [](int, WPARAM, LPARAM l) -> LRESULT {
            auto* ret = reinterpret_cast<CWPRETSTRUCT*>(l);
            if (ret->message == WM_APP + 5)
                seen.push_back("after " + std::to_string(ret->lResult));
            return 0;
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(before && after);
    EXPECT_EQ(SendMessage(m_dialog, WM_APP + 5, 0, 0), 42);
    PostMessage(m_dialog, WM_APP + 5, 0, 0); // posted messages pass no such hook
    PumpPendingMessages();
    // The sent message gives the first three entries: the 1 is the hook's wParam, which says that
    // the current thread sent it, and 42 is the procedure's result as seen by the second hook. The
    // posted one adds only the last "proc".
    EXPECT_EQ(seen, (std::vector<std::string>{"before 1", "proc", "after 42", "proc"}));
    UnhookWindowsHookEx(before);
    UnhookWindowsHookEx(after);
}

TEST_F(ModalWindowsTest, SendMessageTimeoutGivesUpOnABusyThread)
{
    std::atomic<bool> stop{false}, finished{false};
    std::atomic<HWND> other{nullptr};
    std::thread worker([&] {
        // Static because the window is given its address and uses it for as long as it handles
        // messages.
        static Handler slow = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            return m == WM_APP + 1 ? std::optional<LRESULT>(7) : std::nullopt;
        };
        HWND w = MakeWindow(WS_POPUP, 0, 0, 10, 10, nullptr, 0, &slow);
        // Published only once the window exists; the main thread waits for it to be non-null
        // before sending.
        other = w;
        // Busy without looking at its queue, then handling it.
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        MSG msg;
        // Keeps answering until told to finish, so the thread and its window are still there for
        // the second send, however late it comes.
        while (!finished) {
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DestroyWindow(w);
    });
    while (!other)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DWORD_PTR result = 0;
    // The worker is sleeping without looking at its queue, so nothing can answer within 30 ms. The
    // error code is read straight away, before another call can change it.
    EXPECT_FALSE(SendMessageTimeout(other, WM_APP + 1, 0, 0, SMTO_NORMAL, 30, &result));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    stop = true;
    // Now that the worker has been let into its message loop, the long limit allows for a slow
    // start, and the 7 from its handler arrives in `result`.
    EXPECT_TRUE(SendMessageTimeout(other, WM_APP + 1, 0, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 7u);
    finished = true;
    // Even with a limit of 0 this succeeds, because the window's procedure is called directly and
    // nothing is waited for.
    EXPECT_TRUE(SendMessageTimeout(m_dialog, WM_NULL, 0, 0, SMTO_NORMAL, 0, &result)); // own thread: direct
    // Both flags have to be set by now: the worker leaves its first loop on `stop` and its second
    // on `finished`, and the join would wait for ever otherwise.
    worker.join();
}

} // namespace
