// "Apri registrazione....": the recordings of the record folder with their
// date and channel, the folder and the free space of its drive. The user
// opens a recording for playback, reads its programme details or deletes it
// with its files.
#pragma once

#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListViewItem.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "projectfiles/VideoDescription.h"
#include "shell/RemoteControlDialog.h"

#include <ctime>
#include <string>
#include <vector>

class CRecorder;

// The recorder's commands: the archive ("Carica") and a recording from a file requester.
constexpr UINT ID_RECORDER_ARCHIVE = 4177, ID_RECORDER_OPEN_RECORDING = 4175;

// The list's columns: the file name, the recording time and the channel.
constexpr int RECARC_COLUMN_FILE = 1, RECARC_COLUMN_RECORDED = 2, RECARC_COLUMN_CHANNEL = 3;

class CRecordArchiveZQTLCItem : public CZQ_ZQTLCViewItem {
public:
    // Reads the programme description beside the media file and whether
    // the listed file is open as a project.
    CRecordArchiveZQTLCItem(const std::string& file, const std::string& mediaFile, time_t recorded);

    bool GetColumnText(int key, char* buffer, int size) override;
    bool CanExpand() override { return false; }
    bool WantsCheckBox() override { return false; }

    ProgramGuideRecord m_Description;
    std::string m_szFile;
    std::string m_szMediaFile;
    time_t m_tRecorded = 0;
    bool m_bHasDescription = false;
    bool m_bIsOpen = false;

    const std::string& ChannelName() const;
};

class CRecordArchiveZQTLC : public CZQ_ZQTLCBaseListbox {
public:
    int CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending) override;
};

class CVideoRecorderRecordArchive : public CRemoteControlDialog<CZQPako_BeautyDialog>,
                                    public CZQ_BeautyDialogDesignerListener,
                                    public CZQ_ZQTLCBaseListboxListener {
public:
    CVideoRecorderRecordArchive(const char* folder, CWnd* owner);
    ~CVideoRecorderRecordArchive() override;

    const std::string& ChosenFile() const { return m_szChosenFile; }
    CRecordArchiveZQTLC* List() const { return m_pList; }
    CRecordArchiveZQTLCItem* SelectedEntry() const;

    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override;
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override;
    bool OnSelectionChanged(const CZQ_Sender&, int cause) override;
    bool OnDoubleClick(const CZQ_Sender&, CZQ_ZQTLCViewItem*, POINT) override;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetInitialRemoteFocus() override;
    void ActivateTreeList(CWnd* list) override;

private:
    void ShowFolderInfo();
    void FillList();
    void OnListSelectionChanged();
    void OnMoreInfo();
    void OnDeleteRecording();
    void OnBrowse();
    // The recording's project closed when it is open, the recorder's
    // playback going back to live first.
    void CloseOpenProject(const CRecordArchiveZQTLCItem& entry);

    CRecordArchiveZQTLC* m_pList = nullptr;
    std::string m_szFolder;
    std::string m_szChosenFile;
};

// The recordings of a folder in archive order (the oldest first): every
// movie project and every other media file of the listed kinds.
struct RecordArchiveEntry {
    std::string file, mediaFile;
    time_t recorded = 0;
};
std::vector<RecordArchiveEntry> ListRecordArchive(const std::string& folder);
// "%s MB": the free bytes of the folder's drive in whole megabytes, with thousands separators.
std::string RecordArchiveFreeSpaceText(const std::string& folder);

// The archive on the folder; a recording chosen there is opened for
// playback. True when one was opened.
bool ShowRecordArchive(CRecorder* recorder, const char* folder);
// "Carica": the archive of the record folder.
bool ShowRecorderArchive(CRecorder* recorder);
// A recording chosen in a file requester, opened for playback.
bool OpenRecordingFromFileRequester(CRecorder* recorder);
// The archive's commands at the recorder window; false for any other command.
bool OnRecordArchiveCommand(CRecorder* recorder, UINT command);
