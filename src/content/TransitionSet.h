// The transitions tev4 ships into the transitions folder, each named there
// by its "translation.ini": the video engine's own kinds (the cut, the
// cross-fade and the passage through black) at the lengths and balances a
// movie most often wants, each a transition preset (".TRP") written by the
// program's own preset writer, and the wipes, alpha videos the engine lays
// as the junction's mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ContentSession;

struct TransitionLook {
    const char* stem;
    const char* name;
    int32_t type;        // CTransitionInfo::Type
    double seconds;      // the whole transition
    double earlierShare; // of a passage through black: the part the earlier object fades out in
};

// The transitions folder below the content folder: the first folder of
// the transitions tab.
constexpr const char* kTransitionsFolder = "Plugins/standard";

const std::vector<TransitionLook>& ShippedTransitions();

[[nodiscard]] bool WriteTransitions(ContentSession& session, const std::string& contentFolder);
