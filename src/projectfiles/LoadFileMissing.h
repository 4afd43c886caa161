// Missing files while a project loads: the question what to do with a
// media file that cannot be opened (try again, skip it, skip all, point to
// it, cancel) and the folders where the user found files, remembered for
// the rest of the program's run so that the next search starts there.
//
// With the program's main window up the question is the skinned dialog
// IDD_LOAD_FILE_MISSING and its five buttons. Without one (no display) it
// goes through the requester sink (core/UiSink.h) as a box of type
// MB_ABORTRETRYIGNORE with the dialog's caption and message; the sink
// answers with a button id of the dialog or, a plain three-button box,
// with IDRETRY (try again), IDIGNORE (skip) or IDABORT (cancel; skip all in
// the small layout, which has no cancel). Closing the dialog or the box
// without a button cancels the load; in the small layout, which cannot
// cancel, it skips the file.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;

constexpr HRESULT E_FILEMISSING_RETRY = static_cast<HRESULT>(0x80004F08u);
constexpr HRESULT E_FILEMISSING_NEWPATH = static_cast<HRESULT>(0x80004F09u);
constexpr HRESULT E_FILEMISSING_CANCEL = static_cast<HRESULT>(0x80004F0Au);
constexpr HRESULT E_FILEMISSING_SKIP = static_cast<HRESULT>(0x80004F0Bu);
constexpr HRESULT E_FILEMISSING_SKIPALL = static_cast<HRESULT>(0x80004F0Cu);

// Dialog flags.
constexpr DWORD FILEMISSING_MOVIE_FILE = 0x1;
constexpr DWORD FILEMISSING_UNATTENDED_TEXT = 0x2;
constexpr DWORD FILEMISSING_SMALL = 0x4; // no Annulla button

class CLoadFileMissingDlg : public CZQPako_BeautyDialog {
public:
    // pathBuffer: the caller's 260 characters; receives the chosen path.
    CLoadFileMissingDlg(char* pathBuffer, const char* missingName, int32_t index, int32_t total, ProjektInfo* project,
                        DWORD flags);
    // Asks until one of the five answers is given; stores the result code.
    virtual int DoModalResult(HRESULT* code);
    BOOL OnInitDialog() override;
    // The message shown, formatted from the string of the flags.
    void FormatMessage(char* out, int size) const;
    // A retry met the same failure again: Salta, not Ripeti, is the
    // default button, so the question cannot repeat itself without end.
    void SetRetryFailedAgain(bool again) { m_RetryFailedAgain = again; }
    // The Directory button: false when the requester was cancelled.
    bool OnChooseFile();
    const char* LayoutFileName() const;

    HRESULT m_Result = E_FILEMISSING_SKIP;

protected:
    void OnRetry();
    void OnSkip();
    void OnSkipAll();
    void OnDirectory();
    void OnCancelLoad();
    DECLARE_MESSAGE_MAP()

private:
    HRESULT AskThroughSink();
    void CloseWith(HRESULT code);
    // The answer when the question is closed without one of its buttons.
    HRESULT ClosedAnswer() const;

    char* m_PathBuffer;
    char m_MissingName[260] = {};
    int32_t m_Index;
    int32_t m_Total;
    ProjektInfo* m_Project;
    DWORD m_Flags;
    bool m_RetryFailedAgain = false;
};

// The program's unattended-load state: once a load without anybody at the
// screen was told to skip all missing files, later such loads skip them
// without asking, until the state is cleared.
constexpr DWORD UNATTENDED_SKIP_ALL_MISSING = 0x100;
DWORD GetUnattendedLoadState();
void SetUnattendedLoadState(DWORD state);

// The folders where missing files were found, newest first, remembered
// until the program ends; never written to disk.
class CImportPathMemory {
public:
    struct t_pathEntry {
        char path[260];
        ProjektInfo* project;
    };
    // Also stores the folder as the setting AlternateImportDirectory. 0.
    static int AddPath(const char* folder, ProjektInfo* project);
    // From entry index (0 newest) towards older ones: the next folder of
    // the project, index advanced past it; E_FAIL and index -1 at the end.
    static HRESULT GetNextPathOfProject(char* folder, int32_t* index, ProjektInfo* project);
    static HRESULT GetPathOfOtherProject(char* folder, ProjektInfo* project);
    static int32_t Count();
    static void Clear(); // tests
};
