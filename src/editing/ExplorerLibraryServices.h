// Services of the media explorer library (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"

#include <string>
#include <vector>

struct ExplorerLibraryServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ExplorerLibraryServices", 31, "media explorer library"};

    // Empty: No explorer file list, left empty.
    SERVICE(GetExplorerFolderFiles, void(std::vector<std::string>* files));
};

inline ExplorerLibraryServices& GetExplorerLibraryServices() { return ServiceTable<ExplorerLibraryServices>(); }
