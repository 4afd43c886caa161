/*
 * Turns the upload commands into runs of a COrvexKeb bridge, for the current movie, for the disc
 * maker's files and for the entries of the online menu. A bridge is built for a mode, asked
 * whether its component is loaded, given its items and only then run. The album bridge wraps the
 * same class behind IAlbumBridge, so its callers need not know the component's records. A menu
 * command and its enabling look the entry up in the same way and switch over the same kinds, so a
 * change to one switch belongs in the other too.
 */
#include "online/UploadCommands.h"

#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/ProgramLaunch.h"
#include "disc/module/DiscMakerRecords.h"
#include "core/Messages.h"
#include "online/OnlineHelpers.h"
#include "core/UiSink.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "online/OrvexKeb.h"
#include "platform/mfc/CmdTarget.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/OnlineCommands.h"
#include "shell/ProgramIni.h"
#include "shell/RequesterQuestions.h"

#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

constexpr uint32_t kUploadSelectionBit = 1;
// The reuse question's first button, "Esporta film...": any other answer
// ("Carica film...") sends the earlier export.
constexpr int kExportAgainAnswer = 1;
// The online menu's entries that open their address.
constexpr int32_t kBrowserEntryMode = 6;
// Their kinds of upload.
constexpr int32_t kEntryExplorerFiles = 1, kEntryExplorerFilesToo = 2, kEntrySelectedMedia = 3, kEntryMovieVideo = 4,
                  kEntryMovieSound = 5;

// Adds the slash only where the folder lacks one: "/films" and "/films/" both give "/films/a" for
// the file "a". An empty folder gives the bare file name, not a path at the root.
std::string MoviePath(const ProjektInfo* arrangement)
{
    std::string folder = arrangement->pi_DirName;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + arrangement->pi_FileName;
}

// What the explorer's upload and the online menu ask of a bridge.
class KebAlbumBridge final : public IAlbumBridge {
public:
    explicit KebAlbumBridge(int mode) : m_bridge(mode), m_mode(mode) {}
    bool IsComponentLoaded() override { return m_bridge.IsComponentLoaded(); }
    bool IsAcceptedMediaFile(const char* path, int* typeCode) override
    {
        // A local takes the kind because the caller may pass no typeCode; it starts at 0, so a
        // defined value is handed on in any case.
        int32_t kind = 0;
        const bool accepted = m_bridge.IsFileAccepted(path, &kind);
        if (typeCode)
            *typeCode = kind;
        return accepted;
    }
    void ShowUnsupportedMediaMessage() override { ShowUnsupportedMediaType(); }
    // The two numbers of the interface are ignored; the file goes in under the mode the bridge was
    // built with.
    void AddFile(const char* path, int, int) override { m_bridge.AddFile(path, true, m_mode); }
    void Run(uint32_t runFlags) override { m_bridge.Run(runFlags); }
    bool QueryMenuEntries(std::vector<OnlineMenuEntry>* entries) override
    {
        std::vector<zqkeb::KebMandator> records;
        // A failure here leaves the caller's list as it was, while an answer without records
        // empties it; both return false.
        if (!m_bridge.IsComponentLoaded() || FAILED(m_bridge.QueryMandators(&records)))
            return false;
        entries->clear();
        for (const zqkeb::KebMandator& record : records)
            entries->push_back({record.kind, record.runFlags, record.mode, record.text, record.address});
        return !entries->empty();
    }
    bool OffersVideoPortal() override
    {
        auto* community = m_bridge.QueryComponent<zqkeb::IZqKEBCommunity>(zqkeb::IID_IZqKEBCommunity);
        // The query serves only as a test, so its reference is given back at once. Afterwards the
        // pointer is compared with null and must not be used for a call.
        if (community)
            community->Release();
        return community != nullptr;
    }
    bool ReadMenuTexts(std::string* uploadMovie, std::string* printService) override
    {
        zqkeb::KebComponentRecord record{};
        // On failure both texts stay untouched. The record's texts are fixed arrays, so strnlen
        // bounds the copy even when a text fills its array without a closing zero.
        if (FAILED(m_bridge.GetComponentRecord(&record)))
            return false;
        *uploadMovie = std::string(record.uploadMovieText,
                                   strnlen(record.uploadMovieText, sizeof record.uploadMovieText));
        *printService = std::string(record.photoOrderText,
                                    strnlen(record.photoOrderText, sizeof record.photoOrderText));
        return true;
    }
    void UpdateComponentNow() override { m_bridge.UpdateServices(true, static_cast<int64_t>(std::time(nullptr))); }

private:
    COrvexKeb m_bridge;
    // Kept beside the bridge because AddFile has to name the mode again for each file.
    int m_mode;
};

} // namespace

void UploadCurrentMovie(ProjektInfo* arrangement, int mode, int keep, int asVideo, uint32_t flags)
{
    if (!arrangement)
        return;
    std::string file = MoviePath(arrangement);
    ProjektInfo* source = arrangement;
    if (CProgramIni* ini = GetAppIni()) {
        // Both values come back empty when nothing was noted, which the condition below has to
        // rule out.
        const std::string lastProject = ini->GetIniText("keb", "LastExportedProject", "");
        const std::string lastFile = ini->GetIniText("keb", "LastExportedFile", "");
        std::error_code error;
        // The question stands last, so the user is asked only when the noted project has this
        // movie's file name and its export still exists. Without the first test a movie with no
        // file name would equal the empty default.
        if (arrangement->pi_FileName[0] && lastProject == arrangement->pi_FileName && !lastFile.empty() &&
            std::filesystem::is_regular_file(lastFile, error) &&
            AskTwoButtonsId(5763, 402, 5762) != kExportAgainAnswer) {
            file = lastFile;
            // The earlier export goes out as a plain file, so the item carries no project.
            source = nullptr;
        }
    }
    COrvexKeb bridge(mode);
    if (!bridge.IsComponentLoaded()) {
        LogPrintfAlways("online album: no upload of \"%s\": %s\n", file.c_str(),
                        bridge.ErrorText().empty() ? "the component does not answer" : bridge.ErrorText().c_str());
        return;
    }
    LogPrintfAlways("online album: uploading \"%s\" as %s\n", file.c_str(), asVideo ? "video" : "sound");
    COrvexKeb::_TExtPicInfo item;
    item.project = source;
    item.sourceName = file;
    item.render = COrvexKeb::IsRenderEnabled();
    bridge.AddItem(item, asVideo != 0, mode, flags);
    // The selection is cleared through arrangement, not source, which is null when an earlier
    // export was sent. A failed run keeps the selection, so the user can try again with the same
    // objects.
    if (SUCCEEDED(bridge.Run(flags | zqkeb::KEB_RUN_UPLOAD_FLAGS)) && !keep)
        ClearObjectFlagsInProjekt(arrangement, kUploadSelectionBit);
}

bool CanUploadCurrentMovie(ProjektInfo* arrangement, int mode, int asVideo, CCmdUI* state)
{
    bool can = false;
    if (arrangement) {
        COrvexKeb bridge(mode);
        // The objects are searched only once the component is known to be loaded. A null
        // arrangement skips the bridge altogether and disables the command.
        can = bridge.IsComponentLoaded() && HasObjectOfUploadKind(arrangement, asVideo != 0);
    }
    if (state)
        state->Enable(can);
    return can;
}

void ShowUnsupportedAudioType()
{
    ShowFlexMessage(LoadResStringDefault(8449, ""), 2719, true, "ShowUnsupportedAudioType", nullptr,
                    MB_ICONINFORMATION);
}

void ShowUnsupportedMediaType()
{
    ShowFlexMessage(LoadResStringDefault(5846, ""), 2719, true, "ShowUnsupportedMediaType", nullptr,
                    MB_ICONINFORMATION);
}

std::unique_ptr<IAlbumBridge> CreateKebAlbumBridge(int mode) { return std::make_unique<KebAlbumBridge>(mode); }

HRESULT UploadDiscFilesToAlbum(uint32_t count, const TUploadEntry* entries)
{
    // Nothing to send is a failure here, not an empty success.
    if (!count || !entries)
        return E_FAIL;
    COrvexKeb bridge(zqkeb::KEB_RUN_ALBUM_UPLOAD);
    if (!bridge.IsComponentLoaded())
        return E_FAIL;
    for (uint32_t at = 0; at < count; ++at) {
        const char* path = entries[at].path;
        std::error_code error;
        // A missing file ends the list but not the upload: of three entries with the second
        // missing, the first is still sent and the third is not. The run below happens even if no
        // entry got in, and its result is the answer.
        if (!path || !*path || !std::filesystem::is_regular_file(path, error))
            break;
        bridge.AddDiscItem(static_cast<ProjektInfo*>(entries[at].project), path);
    }
    return bridge.Run(zqkeb::KEB_RUN_UPLOAD_FLAGS);
}

void OnOnlineMenuCommand(uint32_t command, ProjektInfo* arrangement)
{
    OnlineMenuEntry entry;
    if (!GetMainFrameServices().FindOnlineMenuEntry(command, &entry))
        return;
    // The mode is tested before the kind, so the kind of a browser entry plays no part.
    if (entry.mode == kBrowserEntryMode) {
        OpenUrlInBrowser(entry.address.c_str());
        return;
    }
    switch (entry.kind) {
    case kEntryExplorerFiles:
    case kEntryExplorerFilesToo: UploadExplorerSelectionToAlbum(entry.mode, entry.runFlags); break;
    case kEntrySelectedMedia: ExportToOnlineAlbum(arrangement, entry.mode, 0, entry.runFlags); break;
    // The 1 after the mode is `keep`: an upload from the menu leaves the selection alone. The next
    // argument chooses video or sound.
    case kEntryMovieVideo: UploadCurrentMovie(arrangement, entry.mode, 1, 1, entry.runFlags); break;
    case kEntryMovieSound: UploadCurrentMovie(arrangement, entry.mode, 1, 0, entry.runFlags); break;
    default: break;
    }
}

void OnUpdateOnlineMenuCommand(ProjektInfo* arrangement, CCmdUI* state)
{
    OnlineMenuEntry entry;
    // Without an arrangement the state is left as it came, for browser entries too.
    if (!arrangement || !state || !GetMainFrameServices().FindOnlineMenuEntry(state->m_nID, &entry))
        return;
    if (entry.mode == kBrowserEntryMode) {
        state->Enable(TRUE);
        return;
    }
    switch (entry.kind) {
    case kEntryExplorerFiles:
    case kEntryExplorerFilesToo: CanUploadExplorerSelectionToAlbum(entry.mode, state); break;
    case kEntrySelectedMedia: CanExportToOnlineAlbum(arrangement, entry.mode, 0, state); break;
    case kEntryMovieVideo: CanUploadCurrentMovie(arrangement, entry.mode, 1, state); break;
    case kEntryMovieSound: CanUploadCurrentMovie(arrangement, entry.mode, 0, state); break;
    default: break;
    }
}
