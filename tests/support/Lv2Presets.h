// A bundle of two presets of the example amplifier ("Quiet" at -20 dB and
// "Too loud" at 100 dB, beyond its range), put before the plug-in folders.
// The folders are read once per process, at the first look at the plug-ins:
// a test file that wants the presets holds one AmplifierPresets at namespace
// scope, so they are in place before any of its tests runs, whether ctest
// runs each test in a process of its own or the whole program in one.
#pragma once

#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

namespace tev::test {

inline void AddAmplifierPresets(const std::filesystem::path& folder)
{
    const std::filesystem::path bundle = folder / "amp-presets.lv2";
    std::filesystem::create_directories(bundle);
    const char* prefixes =
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    std::ofstream manifest(bundle / "manifest.ttl");
    manifest << prefixes;
    for (const auto& [file, label, gain] :
         {std::tuple{"quiet.ttl", "Quiet", "-20.0"}, std::tuple{"loud.ttl", "Too loud", "100.0"}}) {
        manifest << "<" << file << "> a pset:Preset ; lv2:appliesTo <http://lv2plug.in/plugins/eg-amp> ; "
                 << "rdfs:seeAlso <" << file << "> .\n";
        std::ofstream(bundle / file) << prefixes << "<> a pset:Preset ; rdfs:label \"" << label
                                     << "\" ; lv2:port [ lv2:symbol \"gain\" ; pset:value " << gain << " ] .\n";
    }
    const char* old = std::getenv("LV2_PATH");
    const std::string path = folder.string() + ":" + (old ? old : "/usr/lib/lv2");
    setenv("LV2_PATH", path.c_str(), 1);
}

class AmplifierPresets {
public:
    AmplifierPresets() { AddAmplifierPresets(m_folder.Path()); }

private:
    TempDir m_folder;
};

} // namespace tev::test
