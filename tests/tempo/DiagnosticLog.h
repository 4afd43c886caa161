// Records the texts the stretch code passes to its diagnostic hook while
// the object lives.
#pragma once

#include "tempo/StretchDiagnostics.h"

#include <algorithm>
#include <string>
#include <vector>

class DiagnosticLog {
public:
    DiagnosticLog()
        : m_previous(SetStretchDiagnosticRecorder([this](std::string_view text) { texts.emplace_back(text); }))
    {
    }
    ~DiagnosticLog() { SetStretchDiagnosticRecorder(std::move(m_previous)); }
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

    bool Has(const std::string& text) const { return std::ranges::find(texts, text) != texts.end(); }

    std::vector<std::string> texts;

private:
    StretchDiagnosticRecorder m_previous;
};
