/*
 * Tells the user about a program exception, lets them save open movies and returns their choice to
 * HandleCrashException. AskCrashGuardDialog takes the fault's text from DescribeCrash, which has
 * one only while HandleCrashException is handling a fault, and shows it in the dialog or, without
 * a main window, as a two-button question. In the dialog only an IDOK result ends the program. The
 * list rows carry the project pointers, which the saving reads back.
 */
#include "shell/CrashGuardDialog.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "import/FileKinds.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "shell/CrashGuard.h"
#include "ResourceIds.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kCloseText = "Chiudi il programma";
constexpr const char* kContinueText = "Prosegui il programma";
constexpr size_t kDescriptionLimit = 255;

std::string CurrentDescription()
{
    std::string text;
    DescribeCrash(text, nullptr);
    if (text.size() > kDescriptionLimit)
        text.resize(kDescriptionLimit);
    return text;
}

// The changed wave projects that the movie uses are saved first, under their own names, and then
// the movie under a new one. The pointer is looked up in the lists before anything is read through
// it; found in neither, nothing is saved.
void SaveMovieWithItsWaveProjects(ProjektInfo* movie)
{
    if (IsVIPInList(movie)) {
        for (auto* wave = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); wave; wave = NextEntry(wave))
            if ((wave->pi_StateFlags & PI_STATE_CHANGED) && ProjectUsesSample(movie, wave))
                SaveProjekt(wave);
        bool asked = false;
        (void)SaveProjektAs(movie, 0, nullptr, &asked, 0);
    } else if (IsWaveProjektInList(movie) && (movie->pi_StateFlags & PI_STATE_CHANGED)) {
        SaveProjekt(movie);
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CCrashGuardDlg, CDialog)
    ON_BN_CLICKED(IDC_CRASH_CONTINUE, OnContinue)
    ON_BN_CLICKED(IDC_CRASH_SAVE_MOVIES, OnSaveMovies)
END_MESSAGE_MAP()

CCrashGuardDlg::CCrashGuardDlg(CWnd* parent, std::string description)
    : CDialog(IDD_CRASH_GUARD, parent), m_Description(std::move(description))
{
    if (m_Description.size() > kDescriptionLimit)
        m_Description.resize(kDescriptionLimit);
}

BOOL CCrashGuardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_CRASH_DESCRIPTION, m_Description.c_str());
    FillOpenMoviesList();
    return TRUE;
}

void CCrashGuardDlg::FillOpenMoviesList()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_CRASH_OPEN_MOVIES));
    if (!list)
        return;
    list->ResetContent();
    try {
        int changedCount = 0;
        for (auto* movie = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; movie;
             movie = NextEntry(movie)) {
            if (!HasProjektView(movie))
                continue;
            std::string path = JoinPathString(movie->pi_DirName, movie->pi_FileName);
            const bool changed = (movie->pi_StateFlags & PI_STATE_CHANGED) != 0;
            if (changed)
                path += " *";
            const std::string text = "   " + ShortenPathForDisplay(path.c_str(), 255, false);
            // changedCount is the row behind the last changed movie, so the changed ones keep
            // their order at the top: A, B*, C, D* become B*, D*, A, C.
            const int index = changed ? list->InsertString(changedCount++, text.c_str())
                                      : list->AddString(text.c_str());
            list->SetItemData(index, reinterpret_cast<DWORD_PTR>(movie));
        }
    } catch (...) {
        list->ResetContent();
        list->EnableWindow(FALSE);
        if (CWnd* save = GetDlgItem(IDC_CRASH_SAVE_MOVIES))
            save->EnableWindow(FALSE);
    }
}

void CCrashGuardDlg::SaveSelectedMovies()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_CRASH_OPEN_MOVIES));
    const int count = list ? list->GetSelCount() : 0;
    // GetSelCount gives -1 for a list without multiple selection, which ends here like an empty
    // selection.
    if (count <= 0) {
        ShowMessageId(3580, MB_OK);
        return;
    }
    std::vector<int> items(size_t(count), 0);
    list->GetSelItems(count, items.data());
    // The row numbers were fetched beforehand and the list is refilled only after the loop, so
    // they stay valid while the movies are saved.
    for (int item : items) {
        auto* movie = reinterpret_cast<ProjektInfo*>(list->GetItemData(item));
        try {
            SaveMovieWithItsWaveProjects(movie);
        } catch (...) {
            UiMessageBox box;
            box.kind = UiBoxKind::System;
            box.caption = "Crash Guard";
            box.text = std::string("The project '") + movie->pi_FileName + "' is damaged and cannot be saved !";
            if (box.text.size() > 127)
                box.text.resize(127);
            box.type = MB_OK | MB_ICONSTOP;
            GetUiSink().ShowBox(box);
        }
    }
    FillOpenMoviesList();
}

void CCrashGuardDlg::OnContinue()
{
    ShowMessageId(1047, MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDC_CRASH_CONTINUE);
}

void CCrashGuardDlg::OnSaveMovies() { SaveSelectedMovies(); }

bool AskCrashGuardDialog()
{
    if (CWnd* main = AfxGetMainWnd()) {
        CCrashGuardDlg dialog(main, CurrentDescription());
        // OnContinue ends the dialog with its own button's id; a result other than IDOK goes on,
        // also the -1 of a dialog that could not be created.
        return dialog.DoModal() == IDOK;
    }
    UiTwoButtonQuestion question;
    question.text = CurrentDescription();
    question.firstButton = kCloseText;
    question.secondButton = kContinueText;
    question.icon = MB_ICONSTOP;
    if (GetUiSink().AskTwoButtons(question) == 1)
        return true;
    // The same notice as in OnContinue, which this way does not pass through.
    ShowMessageId(1047, MB_OK | MB_ICONEXCLAMATION);
    return false;
}
