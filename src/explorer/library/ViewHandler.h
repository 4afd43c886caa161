// Which view a file list uses at an explorer path: the path's own, else the
// first registered path (in sorted order) that it begins with and that
// covers its sub-folders.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CZQExplorerViewHandler {
public:
    virtual ~CZQExplorerViewHandler() = default;
    // A path registered again keeps what it covers.
    void SetViewForPath(const std::string& path, int32_t view);
    // A path for itself alone (the list of drives, the home folder): the
    // folders below it keep their own views.
    void SetViewForFolderAlone(const std::string& path, int32_t view);
    // 0 when no registered path covers it.
    int32_t GetViewForPath(const std::string& path) const;

private:
    struct RegisteredView {
        int32_t view;
        bool coversSubFolders;
    };
    std::map<std::string, RegisteredView> m_views;
};

// A path without a kind prefix is a file-system one; it ends in the
// separator of its kind.
std::string NormalisedExplorerPath(const std::string& path);
