// The web presets of the MPEG-4 module (export/WebPresets.h), each the
// module's own state for its frame, rate and bit rate, as the preset
// writer of the export dialog saves it.
#pragma once

#include <string>

// Writes the presets into the presets folder of the MPEG-4 module's web
// target below `defaultFolder`, through the module of `moduleFolder`. A
// build without that module writes none (the program then offers no MP4).
[[nodiscard]] bool WriteWebPresets(const std::string& defaultFolder, const std::string& moduleFolder);
