#include "online/UploadCommands.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "online/OnlineHelpers.h"
#include "core/UiSink.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "online/OrvexKeb.h"
#include "platform/mfc/CmdTarget.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/ProgramIni.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"

#include <ctime>
#include <filesystem>

namespace {

constexpr uint32_t kUploadSelectionBit = 1;
constexpr int kReuseExportButton = 2;

// The program-wide switch that renders pictures with their effects.
bool IsUploadRenderEnabled() { return (SaveSampleBase.Flags & (1u << 23)) != 0; }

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
        int32_t kind = 0;
        const bool accepted = m_bridge.IsFileAccepted(path, &kind);
        if (typeCode)
            *typeCode = kind;
        return accepted;
    }
    void ShowUnsupportedMediaMessage() override { ShowMessage(LoadResStringDefault(5846, "")); }
    void AddFile(const char* path, int, int) override { m_bridge.AddFile(path, true, m_mode); }
    void Run(uint32_t runFlags) override { m_bridge.Run(runFlags); }
    void UpdateComponentNow() override { m_bridge.UpdateServices(true, static_cast<int64_t>(std::time(nullptr))); }

private:
    COrvexKeb m_bridge;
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
        const std::string lastProject = ini->GetIniText("keb", "LastExportedProject", "");
        const std::string lastFile = ini->GetIniText("keb", "LastExportedFile", "");
        std::error_code error;
        if (arrangement->pi_FileName[0] && lastProject == arrangement->pi_FileName && !lastFile.empty() &&
            std::filesystem::is_regular_file(lastFile, error) &&
            AskTwoButtonsId(5763, 402, 5762) == kReuseExportButton) {
            file = lastFile;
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
    item.render = IsUploadRenderEnabled();
    bridge.AddItem(item, asVideo != 0, mode, flags);
    if (SUCCEEDED(bridge.Run(flags | zqkeb::KEB_RUN_UPLOAD_FLAGS)) && !keep)
        ClearObjectFlagsInProjekt(arrangement, kUploadSelectionBit);
}

bool CanUploadCurrentMovie(ProjektInfo* arrangement, int mode, int asVideo, CCmdUI* state)
{
    bool can = false;
    if (arrangement) {
        COrvexKeb bridge(mode);
        can = bridge.IsComponentLoaded() && (asVideo ? CountVisualObjects(arrangement) : CountObjects(arrangement)) > 0;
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

std::unique_ptr<IAlbumBridge> CreateKebAlbumBridge(int mode) { return std::make_unique<KebAlbumBridge>(mode); }
