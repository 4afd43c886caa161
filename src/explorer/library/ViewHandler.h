// Which view a file list uses at an explorer path: the path's own, else the
// first registered path (in sorted order) that it begins with.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CZQExplorerViewHandler {
public:
    virtual ~CZQExplorerViewHandler() = default;
    void SetViewForPath(const std::string& path, int32_t view);
    // 0 when no registered path covers it.
    int32_t GetViewForPath(const std::string& path) const;

private:
    std::map<std::string, int32_t> m_views;
};

// A path without a kind prefix is a file-system one; it ends in the
// separator of its kind.
std::string NormalisedExplorerPath(const std::string& path);
