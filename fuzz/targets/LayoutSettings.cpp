// Window layouts as the skin's surface.ini and the program ini hold them:
// the layout list, every header and window section (in both reading
// orders), the dependency graph of the rules, and what the program would
// write back, parsed again.
#include "FuzzInput.h"

#include "mainframe/LayoutDependencyGraph.h"
#include "mainframe/LayoutSettings.h"

#include "platform/profile/Profile.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("surface.ini", data, size);
    // Returns nullopt for a missing key and an empty string for a key with no value. It holds path
    // by reference, so it must not outlive this call.
    const LayoutValueReader read = [&path](const std::string& section, const char* key) -> std::optional<std::string> {
        // Handed in as the default, so getting it back means the key is absent; an empty default
        // would look like an empty value.
        static const char* const absent = "\x01\x02";
        char buffer[4096] = {};
        GetPrivateProfileString(section.c_str(), key, absent, buffer, sizeof buffer, path.c_str());
        return std::string(buffer) == absent ? std::nullopt : std::optional<std::string>(buffer);
    };
    const std::optional<std::string> count = read("LAYOUT", "count");
    // Bounds the work per input: "1000" gives 64 layouts, while "-3" or text without a number
    // gives none.
    const long layouts = count ? std::min(std::strtol(count->c_str(), nullptr, 10), 64L) : 0;
    for (long i = 0; i < layouts; ++i) {
        const std::optional<std::string> name = read("LAYOUT", std::to_string(i).c_str());
        if (!name || name->empty())
            continue;
        _tLayoutPresetData header;
        // A longer name is cut to fit, and the section reads below use the cut name.
        std::snprintf(header.name, sizeof header.name, "%s", name->c_str());
        if (!ReadLayoutHeader(read, header, LAYOUT_SECTION_NAMED))
            continue;
        (void)FormatLayoutNames(header.options, LayoutOptionNames(), true);
        LayoutInfoMap infos;
        CLayoutDependencyGraph graph;
        for (const LayoutName& window : LayoutWindowNames()) {
            const _tLayoutWndID id = _tLayoutWndID(window.value);
            // Both reading orders work on the same map, so the second meets the entries the first
            // left.
            ReadLayoutWindowInfo(read, header.name, id, infos, LAYOUT_SECTION_GLOBAL);
            ReadLayoutWindowInfo(read, header.name, id, infos, LAYOUT_SECTION_NAMED | LAYOUT_SECTION_OR_FLAGS);
        }
        for (const auto& [id, info] : infos)
            for (int r = 0; r < std::min(info.alignCount, kLayoutMaxRules); ++r) {
                graph.AddDependency(id, _tLayoutWndID(info.align[r].refWindow));
                _tLayoutAlign again;
                ParseLayoutRule(FormatLayoutRule(info.align[r]), &again);
            }
        // Runs once all rules are in the graph. Each ordered pair is asked, a window with itself
        // included: 3 windows make 9 queries.
        for (const auto& a : infos)
            for (const auto& b : infos)
                (void)graph.DependsOn(a.first, b.first);
    }
    return 0;
}
