// The diagnostic hook of the stretch engine and the tempo analysis: checks
// that find something odd pass a text here and carry on. The program
// installs no recorder, so the texts go nowhere; tests install one to see
// which checks fired.
#pragma once

#include <functional>
#include <string_view>

using StretchDiagnosticRecorder = std::function<void(std::string_view text)>;

// Replaces the recorder (an empty one records nothing) and returns the previous one.
StretchDiagnosticRecorder SetStretchDiagnosticRecorder(StretchDiagnosticRecorder recorder);

void EmitStretchDiagnostic(std::string_view text);
