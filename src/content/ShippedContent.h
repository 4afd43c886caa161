// The content made by the build, laid out as it lies in the program folder:
// the title templates below the content folder's "Titles", the effect
// previews in its default-files folder "Default", the decorations, the
// transition presets, the noise prints in "NoiseSample", the FFT
// filter presets, the emotion music generator's styles and the MPEG-4
// module's web presets, made with the module libraries of `moduleFolder`. Text content
// (ini files, help topics) is committed under resources/content and copied
// beside it.
#pragma once

#include <string>

class ContentSession;

// The content folder below the program folder while it can be written.
constexpr const char* kShippedContentFolder = "_Content";

// Writes everything into `programFolder`, replacing what an earlier run
// left there; false when a file could not be made.
[[nodiscard]] bool WriteShippedContent(ContentSession& session, const std::string& programFolder,
                                       const std::string& moduleFolder);
