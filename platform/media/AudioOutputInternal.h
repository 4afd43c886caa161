// The ALSA playback devices behind the output devices after the system's
// default output (AudioOutputAlsa.cpp).
#pragma once

#include "platform/media/AudioOutput.h"

#include <memory>
#include <string>
#include <vector>

// The PCM names that offer playback, in the configuration's order of hints;
// none without libasound.
std::vector<std::string> ListAlsaPlaybackPcms();
// The classic wave-out format bits the PCM accepts; 0 when it cannot be opened.
DWORD ProbeAlsaPcmFormats(const std::string& name);
std::unique_ptr<IAudioOutputBackend> OpenAlsaPcmBackend(const std::string& name);
