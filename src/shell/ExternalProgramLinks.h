// What the online and external-program commands ask of the subsystems that
// reach outside the program (online services, media explorer, system
// integration, main frame). An empty entry gives the answer beside it.
#pragma once

#include "platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

struct ProjektInfo;
class CCmdUI;

// The bridge to the online-album component, built for one command.
class IAlbumBridge {
public:
    virtual ~IAlbumBridge() = default;
    virtual bool IsComponentLoaded() = 0;
    // Whether the component takes the file; its type code either way.
    virtual bool IsAcceptedMediaFile(const char* path, int* typeCode) = 0;
    virtual void ShowUnsupportedMediaMessage() = 0;
    virtual void AddFile(const char* path, int first, int second) = 0;
    virtual void Run(uint32_t runFlags) = 0;
};

struct ExternalProgramLinks {
    std::unique_ptr<IAlbumBridge> (*CreateAlbumBridge)(int mode) = nullptr; // none: no component
    std::vector<std::string> (*GetExplorerSelectedFiles)() = nullptr;       // none selected
    // The online link table's value of the key, else the default.
    std::string (*QueryRedirectValue)(const char* application, const char* key,
                                      const char* defaultLink) = nullptr; // the default
    // Update rules of the album export commands; without them the commands
    // are disabled.
    void (*ExportToOnlineAlbum)(ProjektInfo* project, int mode, int kind, CCmdUI* ui) = nullptr;
    void (*UpdateAlbumMovieCommand)(ProjektInfo* project, int mode, int video, CCmdUI* ui) = nullptr;
    void (*UpdateAlbumRangeCommand)(ProjektInfo* project, CCmdUI* ui) = nullptr;

    // The installed photo editor's program file; false when not installed.
    bool (*FindPhotoEditorProgram)(std::string* path) = nullptr; // false
    // The editor's start dialog: -1 cancelled, else the assistant to open.
    int (*RunPhotoEditorStartDialog)() = nullptr; // 0: no assistant
    void (*OpenPhotoEditorDownloadPage)() = nullptr;
    bool (*IsProtectedPicture)(const char* path) = nullptr; // false
    void (*ReportProgramStartError)(const char* program) = nullptr;
    // Offers the settings page where the program is set up; true when the
    // user went there (the start is then tried again).
    bool (*AskThenOpenSystemSettingsPage)(int page) = nullptr; // false
};
ExternalProgramLinks& GetExternalProgramLinks();
