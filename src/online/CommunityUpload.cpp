// The movie, or the files chosen in the media explorer, sent to a video
// community: the user describes each one in the community dialog; the movie
// is exported first in the form the program ini's "YouTube" section gives.
#include "online/UploadCommands.h"

#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "online/CommunityDialog.h"
#include "online/OrvexKeb.h"
#include "online/UploadExport.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramIni.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr int kExportFolderSetting = 7;
constexpr int32_t kCommunityMp4 = 11, kCommunityWmv = 4;

// Lets unique_ptr hold counted objects by giving back one reference instead of deleting.
// unique_ptr does not call it for null, so no check is needed. CCommunityDialog needs it too, as
// its destructor is protected.
struct CommunityReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

// Only the last extension goes: "clips/My.Movie.mp4" gives "My.Movie".
std::string CommunityFileTitle(const std::string& path) { return std::filesystem::path(path).stem().string(); }

void CopyCommunityFile(zqkeb::KebCommunityUpload& upload, const std::string& path)
{
    const size_t length = std::min(path.size(), sizeof upload.file - 1);
    std::memcpy(upload.file, path.data(), length);
    upload.file[length] = '\0';
}

int32_t CommunityIni(const char* key, int32_t defaultValue)
{
    CProgramIni* ini = GetAppIni();
    return ini ? ini->GetIniIntText("YouTube", key, defaultValue) : defaultValue;
}

// The request of the "YouTube" section; a WMV in a web size when MP4 was
// asked for and cannot be made.
zqkeb::KebExportRequest CommunityExportRequest(ProjektInfo* arrangement)
{
    zqkeb::KebExportRequest request{};
    request.size = sizeof request;
    // The cast drops a fraction, so a rate of 29.97 would be requested as 29.
    const int32_t frameRate = int32_t(GetProjektFrameRate(arrangement));
    request.audioChannels = CommunityIni("Channels", 2);
    request.kind = CommunityIni("Format", kCommunityMp4);
    request.frameRate = CommunityIni("Framerate", frameRate);
    request.audioBitRate = CommunityIni("MaxBitrate", 128000);
    request.maxWidth = CommunityIni("MaxWidth", 1280);
    request.maxHeight = CommunityIni("MaxHeight", 720);
    request.videoBitRate = CommunityIni("VideoBitrate", 3850000);
    // A height of 0 from the ini would divide by zero, so the ratio is 0 then; the defaults give
    // 1280 / 720, about 1.78.
    request.aspectRatio = request.maxHeight ? double(request.maxWidth) / request.maxHeight : 0;
    request.sampleRate = 48000;
    // Replaces the ini's values for channels, frame rate, audio bit rate and size. A project
    // within 0.000001 of 16:9 gets 640 x 360, any other 480 x 360.
    if (request.kind == kCommunityMp4 && !IsMp4ExportAvailable()) {
        request.kind = kCommunityWmv;
        request.audioChannels = 2;
        request.frameRate = frameRate;
        request.audioBitRate = 128000;
        request.maxWidth = std::fabs(GetProjektAspectRatio(arrangement) - 16.0 / 9.0) < 0.000001 ? 640 : 480;
        request.maxHeight = 360;
        request.aspectRatio = request.maxWidth / 360.0;
        request.quality = CommunityIni("Quality", 85);
        // Quality and bit rate exclude each other: the default quality of 85 leaves the bit rate
        // at 0, and only a quality below 1 sets it to 800000.
        request.videoBitRate = request.quality < 1 ? 800000 : 0;
    }
    return request;
}

// The movie exported into the project's export folder under its title.
bool ExportMovieForCommunity(ProjektInfo* arrangement, const std::string& title, zqkeb::KebCommunityUpload& upload)
{
    std::string folder;
    if (FAILED(GetPathSettingStr(kExportFolderSetting, arrangement, &folder, 0)) || folder.empty())
        return false;
    std::error_code error;
    // The error_code form does not throw. Its result is not used, because it also answers false
    // for a folder that already exists; the directory check below decides.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        return false;
    if (folder.back() != '/')
        folder += '/';
    std::string target = folder + title;
    zqkeb::KebExportRequest request = CommunityExportRequest(arrangement);
    // The target goes in as folder plus title without an extension and by pointer; the record
    // takes the path only after the call, so a name changed by the export is the one uploaded.
    if (!ExportForUpload(arrangement, request, &target))
        return false;
    CopyCommunityFile(upload, target);
    return true;
}

} // namespace

void UploadToCommunity(ProjektInfo* arrangement)
{
    // The bridge serves as callback for the dialog and the uploads. It is declared first so that
    // it is destroyed last, after the dialog has released its reference to it.
    COrvexKeb bridge(0);
    std::unique_ptr<IUnknown, CommunityReleaser> component(bridge.QueryComponent<IUnknown>(IID_IUnknown));
    if (!component)
        return;
    zqkeb::IZqKEBCB_ApplicationInfo* callback = &bridge;
    std::unique_ptr<CCommunityDialog, CommunityReleaser> made(
        new CCommunityDialog(component.get(), callback, AfxGetMainWnd()));
    CCommunityDialog& dialog = *made;
    std::unique_ptr<zqkeb::IZqKEBCommunity, CommunityReleaser> community(
        bridge.QueryComponent<zqkeb::IZqKEBCommunity>(zqkeb::IID_IZqKEBCommunity));
    if (!community)
        return;
    auto upload = std::make_unique<zqkeb::KebCommunityUpload>();
    upload->size = sizeof *upload;
    // Starts as a failure, so Finish is not called when nothing was uploaded.
    HRESULT last = E_FAIL;
    if (arrangement) {
        // The project's title also names the exported file; changing the title in the dialog
        // changes only the text in the record.
        const std::string title = CommunityFileTitle(GetProjektNameOrNoVIP(arrangement));
        dialog.title = title;
        if (dialog.DoModal() != IDOK)
            return;
        dialog.FillUploadRecord(upload.get());
        if (ExportMovieForCommunity(arrangement, title, *upload)) {
            last = community->Upload(callback, dialog.communityId, upload.get());
            CCRMSession::CountUse("UploadFromArrangement", "YOUTUBE_UPLOAD", 0, 1, 1);
        }
    } else {
        std::vector<std::string> files;
        GetExplorerServices().GetExplorerSelectedFiles(&files);
        // One dialog object serves all files, so description, keywords and privacy carry over as
        // presets and only the title is replaced. Leaving the dialog without IDOK ends the loop,
        // but files already sent stay sent.
        for (const std::string& file : files) {
            dialog.title = CommunityFileTitle(file);
            if (dialog.DoModal() != IDOK)
                break;
            dialog.FillUploadRecord(upload.get());
            CopyCommunityFile(*upload, file);
            last = community->Upload(callback, dialog.communityId, upload.get());
            CCRMSession::CountUse("UploadFromExplorer", "YOUTUBE_UPLOAD", 0, 1, 1);
        }
    }
    // Only the latest upload's result counts. If the third of three files is cancelled, the second
    // one decides, and communityId is still its community, as OnOK sets it only on success.
    if (last == S_OK)
        community->Finish(dialog.communityId);
}
