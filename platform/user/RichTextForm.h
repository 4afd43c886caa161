// The rich edit's own rich text form (what SF_RTF streams here; see
// RichEdit.h) read without a window: the text, a character format per byte
// and an alignment per paragraph. Text drawn outside the UI thread (title
// frames) is laid out from this.
#pragma once

#include "platform/user/RichEdit.h"

#include <string>
#include <vector>

constexpr const char* kRichTextFormHeader = "TEVRICH 1\n";
constexpr size_t kRichTextFormMaxFormats = 4096;

struct RichTextFormat {
    DWORD effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    LONG twips = 160; // 8 points
    COLORREF color = 0;
    COLORREF back = 0; // without CFE_AUTOBACKCOLOR
    std::string face = "Tahoma";
    bool operator==(const RichTextFormat&) const = default;
};

struct RichTextDocument {
    std::string text;
    std::vector<RichTextFormat> formats; // per byte
    std::vector<WORD> aligns;            // per paragraph
};

// Adds the form's content to `out`; false for data that is not the form or
// is damaged.
bool ParseRichTextForm(const std::string& data, RichTextDocument* out);
