// The online and external-program commands' own types: what they hand the
// online album and the programs they start.
#pragma once

#include "core/MainFrameServices.h"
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
    // The online menu's entries the component offers; false when it lists none.
    virtual bool QueryMenuEntries(std::vector<OnlineMenuEntry>* entries)
    {
        (void)entries;
        return false;
    }
    // Whether the component sends videos to communities.
    virtual bool OffersVideoPortal() { return false; }
    // The component's texts for the movie upload and the print service
    // entries (either may be empty); false when it names none.
    virtual bool ReadMenuTexts(std::string* uploadMovie, std::string* printService)
    {
        (void)uploadMovie;
        (void)printService;
        return false;
    }
    // The component's services fetched at once, due or not (the online
    // update renews them first); a bridge without a component does nothing.
    virtual void UpdateComponentNow() {}
};
