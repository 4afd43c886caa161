// "Orvex Album Online": the user's online album browsed and downloaded.
// The account's folders and albums fill the left list, the chosen one's
// media the right list as thumbnails with check boxes; the checked media
// download into folder and album sub-folders of the download folder. Every
// call to the component runs on a worker thread; what a worker found
// reaches the lists on the dialog's thread through its mailbox.
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "online/AlbumSyncList.h"

class CZQ_ToolTip;
class CZQ_ProgressCtrl;

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The dialog's thread is told that a worker left something in the mailbox.
constexpr UINT WM_ALBUM_SYNC_MAIL = WM_APP + 0x61;

class CZqKEBSyncDlg : public CZQPako_BeautyDialog,
                      public CZQ_BeautyDialogDesignerListener,
                      public CZQ_ZQTLCBaseListboxListener,
                      public zqkeb::IZqKEBCB_SyncInfo,
                      public zqkeb::IZqUserDataCB,
                      public zqkeb::IZqKEBCB_GetProductInfo {
public:
    // The collision question's answers.
    static constexpr int kOnlyNewFiles = 0, kOverwrite = 1, kCancelled = 2;

    // Takes a reference to the component; every text may be null.
    CZqKEBSyncDlg(IUnknown* component, const char* syncAddress, const char* user, const char* password, CWnd* parent);
    ~CZqKEBSyncDlg() override;

    // The folder of the last file downloaded (empty when none was).
    const std::string& LastDownloadFolder() const { return m_lastDownloadFolder; }
    const std::string& DownloadFolder() const { return m_downloadFolder; }
    void SetDownloadFolder(const std::string& folder);
    // Asked when a file to download exists: one of the answers above. The
    // requester on the main window unless the caller sets another.
    std::function<int()> askCollision;
    // Asks the user for the album's login (the login dialog unless set).
    std::function<HRESULT(zqkeb::KebCredentials* login, int32_t* save, const zqkeb::KebServiceRecord* service)>
        askLogin;
    // Tells the user a message of the string table (the main window's box unless set).
    std::function<void(UINT id)> showMessage;

    // ---- downloading ----
    // The file a media is saved as below the download folder, its folder
    // and album sub-folders made; empty when it is not to be downloaded.
    std::string MakeTargetPath(const std::string& folder, const std::string& album, const std::string& media,
                               const std::string& extension);
    // 1 when the file of the path (moved into the sub-folders) exists.
    int PrepareTargetFolders(const std::string& folder, const std::string& album, std::string* path);
    bool HasFreeSpaceFor(int64_t size) const;
    static std::string FormatSize(int64_t bytes);
    std::string FormatProgressText(int64_t position, int64_t maximum, double elapsed, int64_t total) const;
    static std::string ExtensionOfMediaType(int32_t type);
    // The animation's opacity at a tick.
    static double WaitOpacity(int tick);
    bool AskOnCollision() const { return m_askOnCollision; }
    void ResetCollisionQuestion() { m_askOnCollision = true; }

    // ---- what the tests and the opener see ----
    CZqKEBSyncDlgBaseListbox* LeftList() const { return m_left.get(); }
    CZqKEBSyncDlgBaseListbox* RightList() const { return m_right.get(); }
    // Waits until no worker runs, handing the mail to the lists meanwhile.
    void WaitForWorkers();
    bool IsBusy() const { return m_goOn.load(); }
    int AnimationTick() const { return m_animation; }
    std::string ToolTipText(CZqKEBSyncDlgBaseListbox* list, CZqKEBSyncDlgTreeViewItem* item) const;
    void OnDownload();
    void OnSelectAll();
    std::string SelectAllText() const;

    // IUnknown, counted.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;
    // The component's questions while it works.
    HRESULT Reserved1(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT Reserved2(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT GetMandant(char* buffer, uint32_t size) override;
    HRESULT GetProgressCallback(void** callback) override;
    // Progress of a file in bytes; E_FAIL stops the component.
    HRESULT CheckContinuePaint(int32_t position, int32_t maximum) override;
    HRESULT CheckContinue(int32_t, int32_t) override { return m_goOn ? S_OK : E_FAIL; }
    HRESULT GetUserData(zqkeb::KebCredentials* credentials, int32_t* result, int32_t request,
                        const zqkeb::KebServiceRecord* service) override;
    HRESULT GetProductInfo(void* info) override;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override;
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override;
    bool OnSelectionChanged(const CZQ_Sender& sender, int cause) override;
    bool OnHoverItem(const CZQ_Sender& sender, CZQ_ZQTLCViewItem* item) override;

private:
    struct Mail;
    struct DownloadJob;
    struct MediaJob;

    bool ConnectToAlbum();
    CZQ_ProgressCtrl* ProgressBar();
    void InitAlbumTreeList(int kind, CZqKEBSyncDlgBaseListbox* list, const RECT& rect);
    void Post(std::unique_ptr<Mail> mail);
    void PostProgress();
    void DeliverMail();
    void Deliver(Mail& mail);
    template <class Work>
    void StartWorker(Work work);
    void JoinWorkers();

    void BuildAlbumTree();
    void RestoreSelection();
    void SelectInCode(CZqKEBSyncDlgTreeViewItem* item);
    CZqKEBSyncDlgTreeViewItem* FindSavedSelection() const;
    void SaveSelection();
    void LoadSelection(CZqKEBSyncDlgTreeViewItem* item);
    // Media of the albums without children read on a worker, then the right list filled.
    void LoadMedia(std::vector<MediaJob> jobs, uint64_t generation);
    void FillMediaList();
    void AddMediaItems(CZqKEBSyncDlgTreeViewItem* parent, std::vector<std::pair<int32_t, int32_t>>& thumbnails);
    void ClearMediaList();
    void RefreshSelectAllText();
    void RefreshDownloadPathText();
    void ChooseDownloadFolder();

    void StartWaitAnimation();
    void StopWaitAnimation();
    void OnAnimationTimer();

    void DownloadCheckedMedia(std::vector<DownloadJob> jobs);
    HRESULT DownloadMedia(int32_t albumId, int32_t mediaId, std::string* path);

    std::unique_ptr<CZqKEBSyncDlgBaseListbox> m_right, m_left;
    std::unique_ptr<CZQ_ToolTip> m_leftTip, m_rightTip;
    CImageList m_mediaImages, m_leftImages, m_checkImages;
    std::atomic<ULONG> m_references{1};
    std::string m_syncAddress, m_password, m_user;
    IUnknown* m_component = nullptr;
    zqkeb::IZqKEBAlbumAccess* m_sync = nullptr;
    std::string m_downloadFolder, m_cacheFolder;

    // Download state: the collision question, the current file.
    int m_collisionAnswer = kOnlyNewFiles;
    bool m_askOnCollision = true;
    std::atomic<int64_t> m_currentSize{0};
    std::atomic<int64_t> m_startTime{0}, m_lastReportTime{0};
    std::string m_shownFileName;
    // The last folder made for a file: its download folder, folder and album
    // names and its path; the next file of the same album goes beside it.
    std::string m_preparedParts, m_preparedBase;
    mutable std::mutex m_textLock; // the shown file name and the status text
    std::string m_statusText;
    std::atomic<int64_t> m_progressPosition{0}, m_progressMaximum{100};
    std::atomic<bool> m_progressPending{false}; // a progress mail waits

    int m_selectAll = 0;
    std::unique_ptr<CZQ_DIB> m_waitPicture;
    int m_animation = -1;
    UINT_PTR m_animationTimer = 0;

    std::mutex m_treeLock;
    std::atomic<bool> m_goOn{true};
    std::string m_lastDownloadFolder;

    std::mutex m_mailLock;
    std::deque<std::unique_ptr<Mail>> m_mail;
    std::vector<std::thread> m_workers;
    std::atomic<int> m_running{0};
    uint64_t m_generation = 0;                    // of the right list's content
    CZqKEBSyncDlgTreeViewItem* m_shown = nullptr; // the left item the right list shows
    bool m_selectingInCode = false;               // a selection the dialog makes itself
    // The tree builder's items by number, so later ones find their parent.
    std::vector<CZqKEBSyncDlgTreeViewItem*> m_treeItems;
};

// The album's sync address: [WEB] SyncURL of the program ini, else of the
// installation settings, else the service's own.
std::string AlbumSyncAddress();

// The album download: the dialog on the album component with the sync
// address of the settings; afterwards the explorer shows the folder of the
// last download.
void OpenAlbumDownloadDialog();
