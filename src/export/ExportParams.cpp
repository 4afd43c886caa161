/*
 * Fills, copies and clears the two flat export records and derives the engine's ExportJob from an
 * ExportParams. Both records are handled as raw bytes, so their members must stay trivially
 * copyable, and a copy shares the objects its pointers refer to. Neither record has a constructor,
 * so a local one holds indeterminate values until it is cleared or copied into.
 */
#include "export/ExportParams.h"

#include <cstring>

namespace {

template <size_t N>
void CopyText(char (&field)[N], const char* text)
{
    field[0] = 0;
    if (text) {
        // strncpy writes no terminator when the text reaches the limit, so the last byte is set by
        // hand: with N = 260, a 300-character text keeps its first 259 characters.
        std::strncpy(field, text, N - 1);
        field[N - 1] = 0;
    }
}

template <size_t N>
void CopyField(char (&to)[N], const char (&from)[N])
{
    std::memcpy(to, from, N);
}

} // namespace

void ExportParams::Clear() { std::memset(this, 0, sizeof *this); }

void ExportParams::CopyFrom(const ExportParams& other)
{
    // memcpy must not be given overlapping ranges, so copying a record onto itself is skipped.
    if (this != &other)
        std::memcpy(this, &other, sizeof *this);
}

void ExportParams::SetFileName(const char* text) { CopyText(ep_szFileName, text); }
void ExportParams::SetProgressText(const char* text) { CopyText(ep_szProgressText, text); }
void ExportParams::SetExtraText2(const char* text) { CopyText(ep_szExtraText2, text); }
void ExportParams::SetDefaultExtension(const char* text) { CopyText(ep_szDefaultExtension, text); }

void ExportJob::Clear() { std::memset(this, 0, sizeof *this); }

void ExportJob::CopyFrom(const ExportJob& other)
{
    if (this != &other)
        std::memcpy(this, &other, sizeof *this);
}

void ExportJob::FromParams(const ExportParams& p)
{
    // Clearing first means that a field of ExportJob without a copy line below reads as zero, not
    // as leftover data.
    Clear();
    ep_pProject = p.ep_pProject;
    ep_pfnCreateExporter = p.ep_pfnCreateExporter;
    ep_pExporter = p.ep_pExporter;
    ep_uFilterTextId = p.ep_uFilterTextId;
    CopyField(ep_szFileName, p.ep_szFileName);
    ep_pUserInterface = p.ep_pUserInterface;
    CopyField(ep_szDefaultExtension, p.ep_szDefaultExtension);
    CopyField(ep_szProgressText, p.ep_szProgressText);
    ep_lFormatMode = p.ep_lFormatMode;
    ep_ulWriterFlags = p.ep_ulWriterFlags;
    ep_ullFlags = p.ep_ullFlags;
    ep_lRangeMode = p.ep_lRangeMode;
    ep_llRangeStart = p.ep_llRangeStart;
    ep_llRangeLength = p.ep_llRangeLength;
    ep_lShutdownMode = p.ep_lShutdownMode;
    ep_lTransferTarget = p.ep_lTransferTarget;
    CopyField(ep_szExtraText1, p.ep_szExtraText1);
    CopyField(ep_szExtraText2, p.ep_szExtraText2);
    ep_ullMaxFileSize = p.ep_ullMaxFileSize;
}
