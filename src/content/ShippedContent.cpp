/*
 * Rebuilds the content folder from nothing. It clears the output of an earlier run, then calls the
 * content writers in one && chain, so the first failure ends the run with false and skips the
 * writers behind it. The order counts: the preview clip must lie in "Default" before the video
 * presets and the video styles are made, as both save effects from that clip.
 */
#include "content/ShippedContent.h"

#include "content/ContentSession.h"
#include "content/DecorationSet.h"
#include "content/DvDefaultClips.h"
#include "content/EmotionStyleSet.h"
#include "content/FilterPresetSet.h"
#include "content/MenuTemplateSet.h"
#include "content/NoisePrintSet.h"
#include "content/PreviewFiles.h"
#include "content/TransitionSet.h"
#include "content/VideoPresetSet.h"
#include "content/VideoStyleSet.h"
#include "content/WebPresetSet.h"
#include "content/TitleTemplateSet.h"

#include <filesystem>

namespace fs = std::filesystem;

bool WriteShippedContent(ContentSession& session, const std::string& programFolder, const std::string& moduleFolder)
{
    const fs::path content = fs::path(programFolder) / kShippedContentFolder;
    std::error_code error;
    // The error_code form keeps a file system error from throwing, and a folder that isn't there
    // counts as no error, so a first run passes here too.
    fs::remove_all(content, error);
    fs::remove_all(fs::path(programFolder) / "Bitmaps", error);
    fs::create_directories(content / "Default", error);
    return session.Ready() && WriteTitleTemplates(session, (content / "Titles").string()) &&
           WriteAudioPreview(session, (content / "Default").string()) &&
           WriteVideoPreview((content / "Default").string()) && WriteDvDefaultClips((content / "Default").string()) &&
           WriteVideoPresets(session, (content / "Default").string()) &&
           WriteWebPresets((content / "Default").string(), moduleFolder) &&
           WriteDecorations(session, content.string(), programFolder) && WriteTransitions(session, content.string()) &&
           WriteNoisePrints(session, (content / kShippedNoisePrintFolder).string()) &&
           WriteFilterPresets((content / kShippedFilterPresetFolder).string()) &&
           WriteEmotionStyles(session, (content / kShippedEmotionStyleFolder).string()) &&
           WriteVideoStyles(session, content.string()) &&
           WriteMenuTemplates(session, (content / kShippedMenuTemplateFolder).string());
}
