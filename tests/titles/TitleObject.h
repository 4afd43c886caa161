// A title object of the titles' tests: an object whose sample's media is a
// title, with a fresh title record; its text in the rich edit's own form;
// a rendered frame released at the end of its scope; and the texts of a
// title and of a window.
#pragma once

#include "model/ObjectExtras.h"
#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct TitleObject {
    SampleInfo sample{};
    PlayListEntry object{};

    TitleObject()
    {
        sample.si_MediaFlags = MF_TITLE;
        object.ple_SI = &sample;
        (void)CreateTitleData(&object);
    }
    ~TitleObject() { FreeTitleData(&object); }
    TitleObject(const TitleObject&) = delete;
    TitleObject& operator=(const TitleObject&) = delete;
    TitleData* Record() const { return GetTitleData(&object); }
};

// The rich form of one centred paragraph in DejaVu Sans: `pixels` high in
// the reference box, in `colour`.
inline std::string RichText(const std::string& text, int pixels, COLORREF colour)
{
    std::ostringstream out;
    out << "TEVRICH 1\nF 0 0 0 0 0 " << pixels * 15 << ' ' << colour << " DejaVu Sans\nP 3\nR 0 " << text.size() << '\n'
        << text << '\n';
    return out.str();
}

inline void SetText(PlayListEntry* title, const std::string& text, int pixels = 30, COLORREF colour = 0x0000FF)
{
    const std::string rich = RichText(text, pixels, colour);
    ASSERT_TRUE(SetTitleText(title, rich.data(), static_cast<int32_t>(rich.size())));
}

// The title's stored text, in the rich edit's form.
inline std::string TextOf(const PlayListEntry* o)
{
    int32_t length = 0;
    const char* text = GetTitleText(o, &length);
    return text ? std::string(text, static_cast<size_t>(length)) : std::string();
}

inline std::string TextOf(HWND window)
{
    char text[256] = {};
    ::GetWindowText(window, text, sizeof text);
    return text;
}

struct Rendered {
    IZQVideoFrame* frame;
    explicit Rendered(IZQVideoFrame* f) : frame(f) {}
    ~Rendered()
    {
        if (frame)
            frame->Release();
    }
    Rendered(const Rendered&) = delete;
    Rendered& operator=(const Rendered&) = delete;
    int32_t Width() const { return frame->GetFormat()->biWidth; }
    int32_t Height() const { return DibHeight(frame->GetFormat()); }
};

// The colour and alpha rows of a frame, without row padding, after its size.
inline std::vector<BYTE> PixelBytes(const Rendered& r)
{
    std::vector<BYTE> bytes;
    if (!r.frame)
        return bytes;
    const auto w = static_cast<size_t>(r.Width());
    bytes.resize(2 * sizeof(int32_t));
    const int32_t size[2] = {r.Width(), r.Height()};
    std::memcpy(bytes.data(), size, sizeof size);
    for (int32_t y = 0; y < r.Height(); ++y) {
        const BYTE* colour = DibRowAddress(r.frame->GetFormat(), r.frame->GetBits(), y);
        const BYTE* alpha = DibRowAddress(r.frame->GetAlphaFormat(), r.frame->GetAlphaBits(), y);
        bytes.insert(bytes.end(), colour, colour + 3 * w);
        bytes.insert(bytes.end(), alpha, alpha + w);
    }
    return bytes;
}

// The "key=value" lines of a checking script's output.
inline std::map<std::string, int> KeyValues(const std::string& output)
{
    std::map<std::string, int> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            fields[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    return fields;
}
