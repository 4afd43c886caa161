#include "content/ShippedContent.h"

#include "content/ContentSession.h"
#include "content/TitleTemplateSet.h"

#include <filesystem>

namespace fs = std::filesystem;

bool WriteShippedContent(ContentSession& session, const std::string& programFolder)
{
    const fs::path content = fs::path(programFolder) / kShippedContentFolder;
    std::error_code error;
    fs::remove_all(content, error);
    return session.Ready() && WriteTitleTemplates(session, (content / "Titles").string());
}
