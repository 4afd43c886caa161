// The rich tooltip's pictures: picture links (a picture per state, cut out
// of the link's own files or the shared link pictures, optionally
// stretched around a caption) and static pictures placed in a row.
#include "gui/composite/ToolTip.h"

#include "core/ProgramVersion.h"
#include "gui/core/DIB.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <filesystem>

namespace {

// Link pictures leave out this colour.
constexpr COLORREF kPictureKey = 0xFF00FF;
constexpr int kMaxPictureIniText = 1024;
enum { kPlain, kMouseOver, kPressed };

struct SharedPictures {
    int instances = 0;
    bool loaded = false;
    std::shared_ptr<const CZQ_DIB> pictures[3]; // LnkU, LnkH, LnkD
};

SharedPictures& Shared()
{
    static SharedPictures shared;
    return shared;
}

std::string ProgramFolderPath(const std::string& relative)
{
    return (std::filesystem::path(GetProgramFilePath()).parent_path() / relative).string();
}

std::shared_ptr<const CZQ_DIB> LoadPicture(const std::string& path)
{
    auto picture = std::make_shared<CZQ_DIB>();
    if (path.empty() || !picture->LoadFile(path.c_str()) || picture->IsEmpty())
        return nullptr;
    return picture;
}

// The part of a picture inside a rectangle (clamped to the picture); null
// when nothing is left.
std::shared_ptr<const CZQ_DIB> CutOut(const std::shared_ptr<const CZQ_DIB>& picture, const RECT& placement)
{
    if (!picture || picture->IsEmpty())
        return nullptr;
    const RECT clamped = picture->ClampRect(placement);
    if (IsRectEmpty(&clamped))
        return nullptr;
    auto part = std::make_shared<CZQ_DIB>();
    if (!part->CopyFrom(*picture, &clamped) || part->IsEmpty())
        return nullptr;
    return part;
}

// A colour-keyed copy of part of a picture, scaled to width x height.
void DrawScaledKeyed(CDC* dc, const CZQ_DIB& picture, const RECT& source, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0 || IsRectEmpty(&source))
        return;
    constexpr int kStretch = 0x1;
    CZQ_DIB scaled;
    if (scaled.CopyFromScaled(picture, &source, width, height, kStretch, 0))
        scaled.DrawColorKeyed(dc->GetSafeHdc(), x, y, kPictureKey, 0, false);
}

} // namespace

void CZQ_ToolTip::CountInstance(int delta)
{
    SharedPictures& shared = Shared();
    shared.instances += delta;
    if (shared.instances <= 0) {
        shared.instances = 0;
        shared.loaded = false;
        for (auto& picture : shared.pictures)
            picture.reset();
    }
}

const std::shared_ptr<const CZQ_DIB>* CZQ_ToolTip::SharedLinkPictures()
{
    SharedPictures& shared = Shared();
    if (!shared.loaded) {
        shared.loaded = true;
        const char* names[] = {"Bitmaps/LnkU.bmp", "Bitmaps/LnkH.bmp", "Bitmaps/LnkD.bmp"};
        for (int i = 0; i < 3; ++i)
            shared.pictures[i] = LoadPicture(AdjustBitmapPath(ProgramFolderPath(names[i])));
    }
    return shared.pictures;
}

// LNK_PLACEMENT is required, and every state needs a picture to cut from;
// otherwise no link is added.
bool CZQ_ToolTip::AddPictureLink(tagsZQTTLink& link, const std::string& section)
{
    const std::string description = DescriptionFile();
    const char* file = description.c_str();
    int v[4] = {};
    if (ReadNumbers(section.c_str(), "LNK_PLACEMENT", v, nullptr) < 4)
        return false;
    const RECT placement{v[0], v[1], v[2], v[3]};
    auto fileKey = [&](const char* key, bool* present) {
        char text[kMaxPictureIniText] = {};
        GetPrivateProfileString(section.c_str(), key, "\x01", text, sizeof(text), file);
        *present = text[0] != '\x01';
        return *present && text[0] ? ProgramFolderPath(text) : std::string();
    };
    // The shared pictures: plain LnkU, mouse over LnkH, pressed LnkD.
    const std::shared_ptr<const CZQ_DIB>* shared = SharedLinkPictures();
    std::shared_ptr<const CZQ_DIB> pictures[3] = {shared[0], shared[1], shared[2]};
    bool present = false;
    if (auto plain = LoadPicture(fileKey("LNK_DIBPlain", &present))) {
        pictures[kPlain] = plain;
        const std::pair<const char*, int> others[] = {{"LNK_DIBMover", kMouseOver}, {"LNK_DIBPress", kPressed}};
        for (const auto& [key, state] : others) {
            const std::string path = fileKey(key, &present);
            if (!present)
                pictures[state] = plain;
            else if (auto own = LoadPicture(path))
                pictures[state] = own;
        }
    }
    for (int i = 0; i < 3; ++i) {
        link.pictures[i] = CutOut(pictures[i], placement);
        if (!link.pictures[i])
            return false;
    }
    link.picture = true;
    if (ReadNumbers(section.c_str(), "LNK_STRETCH", v, nullptr) >= 2) {
        link.capLeft = v[0];
        link.capRight = v[1];
    }
    return true;
}

// Always from the description ini; nothing is added when the cut-out of
// the shared plain link picture is empty.
void CZQ_ToolTip::AddStaticPicture(tagsZQTTTool& tool, const std::string& section)
{
    int v[4] = {};
    if (ReadNumbers(section.c_str(), "TT_STATIC_RECT", v, nullptr) < 4)
        return;
    tagsZQTTStaticPicture added;
    added.picture = CutOut(SharedLinkPictures()[kPlain], RECT{v[0], v[1], v[2], v[3]});
    if (!added.picture)
        return;
    if (ReadNumbers(section.c_str(), "TT_STATIC_RGN", v, nullptr) >= 1)
        added.row = v[0];
    if (ReadNumbers(section.c_str(), "TT_STATIC_START", v, nullptr) >= 2)
        added.start = POINT{v[0], v[1]};
    if (ReadNumbers(section.c_str(), "TT_STATIC_ALIGNMENT", v, nullptr) >= 1)
        added.alignment = v[0];
    if (ReadNumbers(section.c_str(), "TT_STATIC_HSTRETCH", v, nullptr) >= 2) {
        added.hStretch[0] = v[0];
        added.hStretch[1] = v[1];
    }
    if (ReadNumbers(section.c_str(), "TT_STATIC_VSTRETCH", v, nullptr) >= 2) {
        added.vStretch[0] = v[0];
        added.vStretch[1] = v[1];
    }
    tool.statics.push_back(std::move(added));
}

// The picture of the link's state at (x, y); with a caption and both caps
// a button stretched around the caption. Returns the width taken.
int CZQ_ToolTip::DrawPictureLink(CDC* dc, const tagsZQTTLink& link, int x, int y)
{
    const int state = link.state == 3 ? kPressed : link.state == 2 ? kMouseOver : kPlain;
    const CZQ_DIB* picture = link.pictures[state] ? link.pictures[state].get() : link.pictures[kPlain].get();
    if (!picture)
        return 0;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    if (link.caption.empty() || link.capLeft < 0 || link.capRight < 0) {
        picture->DrawColorKeyed(dc->GetSafeHdc(), x, y, kPictureKey, 0, false);
        return w;
    }
    const int caption = dc->GetTextExtent(link.caption.c_str(), static_cast<int>(link.caption.size())).cx;
    const int left = std::min(link.capLeft, w), right = std::min(link.capRight, w - left);
    DrawScaledKeyed(dc, *picture, RECT{0, 0, left, h}, x, y, left, h);
    DrawScaledKeyed(dc, *picture, RECT{left, 0, w - right, h}, x + link.capLeft, y, caption, h);
    DrawScaledKeyed(dc, *picture, RECT{w - right, 0, w, h}, x + link.capLeft + caption, y, right, h);
    dc->TextOut(x + link.capLeft, y + std::max(0, (h - m_lineHeight) / 2), link.caption.c_str(),
                static_cast<int>(link.caption.size()));
    return link.capLeft + caption + link.capRight;
}

void CZQ_ToolTip::PaintStaticPictures(CDC* dc, const tagsZQTTTool& tool)
{
    const RECT client = ContentRect();
    const int n = static_cast<int>(tool.lines.size());
    auto lines = [&](int from, int count) {
        int h = 0;
        for (int i = std::max(0, from); i < from + count && i < n; ++i)
            h += tool.lines[static_cast<size_t>(i)].cy;
        return h;
    };
    auto extra = [](const tagsZQTTRowStyle& r) { return r.spacing.top + r.spacing.bottom + 2 * r.frameWidth; };
    const int headLines = std::min(tool.head.lines, n), footerLines = std::min(tool.footer.lines, n);
    const int head = (headLines > 0 ? extra(tool.head) : 0) + lines(0, headLines);
    const int footer = (footerLines > 0 ? extra(tool.footer) : 0) + lines(n - footerLines, footerLines);
    const int body = tool.spacing.top + tool.spacing.bottom + 2 * tool.borderSize +
                     lines(headLines, std::max(0, n - headLines - footerLines));
    for (const tagsZQTTStaticPicture& s : tool.statics) {
        RECT r = client;
        const tagsZQTTRowStyle* row = nullptr;
        switch (s.row) {
        case 1:
            row = &tool.head;
            r.bottom -= body + footer;
            break;
        case 2:
            row = &tool.body;
            r.top += head;
            r.bottom -= footer;
            break;
        case 4:
            row = &tool.footer;
            r.top += head + body;
            break;
        default: break;
        }
        if (row)
            InflateRect(&r, -row->frameWidth, -row->frameWidth);
        const int w = s.picture->GetWidth(), h = s.picture->GetHeight();
        const int sx = std::max<int>(0, s.start.x), sy = std::max<int>(0, s.start.y);
        const int column = s.alignment % 3, line = s.alignment / 3;
        int x = column == 0   ? (s.alignment == 3 ? r.left : r.left + sx)
                : column == 1 ? r.left + (r.right - r.left) / 2 - w / 2
                              : (s.alignment == 5 ? r.right - w : r.right - sx - w);
        const int y = line == 0   ? (s.alignment == 1 ? r.top : r.top + sy)
                      : line == 1 ? r.top + (r.bottom - r.top) / 2 - h / 2
                                  : r.bottom - sy - h;
        if (s.hStretch[0] >= 0 || s.hStretch[1] >= 0) {
            RECT narrowed = r;
            if (row) {
                narrowed.left += row->spacing.left;
                narrowed.right -= row->spacing.right;
            }
            x = narrowed.left + std::max(0, s.hStretch[0]);
            const int right = narrowed.right - std::max(0, s.hStretch[1]);
            DrawScaledKeyed(dc, *s.picture, RECT{0, 0, w, h}, x, y, right - x, h);
        } else {
            s.picture->DrawColorKeyed(dc->GetSafeHdc(), x, y, kPictureKey, 0, false);
        }
    }
}
