/*
 * Keeps one program-wide recorder in a function-local static, built on first use, and hands it
 * each text unless it is empty.
 */
#include "tempo/StretchDiagnostics.h"

#include <utility>

namespace {

StretchDiagnosticRecorder& Recorder()
{
    static StretchDiagnosticRecorder recorder;
    return recorder;
}

} // namespace

StretchDiagnosticRecorder SetStretchDiagnosticRecorder(StretchDiagnosticRecorder recorder)
{
    return std::exchange(Recorder(), std::move(recorder));
}

void EmitStretchDiagnostic(std::string_view text)
{
    if (const auto& recorder = Recorder())
        recorder(text);
}
