#include "content/ShippedContent.h"

#include "content/ContentSession.h"
#include "content/TitleTemplateSet.h"

#include <filesystem>

namespace fs = std::filesystem;

bool WriteShippedContent(const std::string& programFolder)
{
    const fs::path content = fs::path(programFolder) / kShippedContentFolder;
    std::error_code error;
    fs::remove_all(content, error);
    ContentSession session;
    return session.Ready() && WriteTitleTemplates(session, (content / "Titles").string());
}
