#include "explorer/pane/ExplorerEntryImages.h"

#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "gui/core/DIB.h"

#include <algorithm>
#include <cctype>

namespace {

const std::string& KnownExtensions()
{
    static const std::string known = [] {
        std::string text;
        for (const char* piece : {".wav.mp3.wma.aif.aiff.aifc.mpa.m1a.m2a.ogg",
                                  ".avi.mov.mpg.zqv.mp2.qt.m1v.m2v.mpeg.dv.raw.dif",
                                  ".mp4.3gp",
                                  ".wmv.asf.vob.m2t.pva.ts.mts.m2ts",
                                  ".vis",
                                  ".bmp.jpg.tif.tga.jpeg.tiff.gif",
                                  ".zqb",
                                  ".dib.rle.jpe.jfif.pcx.png.ppm.pgm.psd.ras.sun.pdp.pcd",
                                  ".cda",
                                  ".mid",
                                  ".vfx",
                                  ".ttl",
                                  ".RTF",
                                  ".tpt.tfx",
                                  ".VIP",
                                  ".MMM",
                                  ".MRM",
                                  ".ZUR",
                                  ".MVM",
                                  ".DIP",
                                  ".SYN",
                                  ".asx.url.cmf",
                                  ".tak",
                                  ".cfx",
                                  ".afx.ifx.3fx",
                                  ".snd",
                                  ".LMS",
                                  ".alb",
                                  ".zav",
                                  ".M3D",
                                  ".T3D",
                                  ".SIS",
                                  ".MTP",
                                  ".S3D",
                                  ".MIS",
                                  ".LNK",
                                  ".EDL",
                                  ".CTF",
                                  ".FLV",
                                  ".MVP",
                                  ".DLL",
                                  ".MFI",
                                  ".MPH",
                                  ".x3d",
                                  ".tod",
                                  ".mod"})
            text += piece;
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }();
    return known;
}

// Items of a list show large pictures in the icon look alone.
constexpr int kLargeImageList = 0;

} // namespace

int GetMediaKind(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? name : name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A lone dot names no kind (it would find the list's first entry).
    if (extension.empty() || extension == ".")
        return -1;
    const size_t at = KnownExtensions().find(extension);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

bool IsPictureKind(int kind) { return kind >= 130 && kind <= 216; }

CBitmap* MakePictureThumbnail(const std::string& path)
{
    CZQ_DIB picture;
    if (!picture.LoadFile(path.c_str()) || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return nullptr;
    const int width = picture.GetWidth(), height = picture.GetHeight();
    // Scaled whole into the large size, its sides in proportion.
    const double scale = std::min(double(kLargeImageSize.cx) / width, double(kLargeImageSize.cy) / height);
    const int w = std::max(1, int(width * scale + 0.5)), h = std::max(1, int(height * scale + 0.5));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    auto bitmap = std::make_unique<CBitmap>();
    const bool made = bitmap->CreateCompatibleBitmap(CDC::FromHandle(screen), kLargeImageSize.cx, kLargeImageSize.cy);
    if (made) {
        HGDIOBJ old = SelectObject(memory, *bitmap);
        const RECT all{0, 0, kLargeImageSize.cx, kLargeImageSize.cy};
        CDC::FromHandle(memory)->FillSolidRect(&all, kImageMaskColour);
        picture.StretchDraw(memory, (kLargeImageSize.cx - w) / 2, (kLargeImageSize.cy - h) / 2, w, h, 0, 0, width,
                            height, SRCCOPY);
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return made ? bitmap.release() : nullptr;
}

bool CExplorerConfigEasyKRVT::DrawFileEntryImage(CZQExplorerZqtlcFileEntry* item, CDC* dc, RECT* rect, int)
{
    auto* list = item ? dynamic_cast<CZQExplorerZqtlcFileList*>(item->GetList()) : nullptr;
    CZQExplorerFileEntry* entry = item ? item->GetEntry() : nullptr;
    if (!list || list->GetViewMode() != IconsMode || !entry || !entry->IsFile() || !dc || !rect)
        return false;
    const std::string path = entry->GetFullPath().GetString();
    if (!IsPictureKind(GetMediaKind(path)))
        return false;
    if (m_imageLists.List(kLargeImageList) == nullptr)
        m_imageLists.AddImageList(nullptr, 0, kLargeImageSize.cx, kLargeImageSize.cy, kImageMaskColour);
    // Each item holds one reference to its path's picture while it lives.
    if (item->GetImageIndex() == -1) {
        const bool known = m_imageLists.GetImageIndex(kLargeImageList, path) != -1;
        CBitmap* thumbnail = known ? nullptr : MakePictureThumbnail(path);
        if (!known && !thumbnail)
            return false;
        m_imageLists.AddBitmap(kLargeImageList, path, thumbnail, false);
        item->SetImageIndex(m_imageLists.GetImageIndex(kLargeImageList, path));
    }
    const int x = (rect->left + rect->right - kLargeImageSize.cx) / 2;
    const int y = (rect->top + rect->bottom - kLargeImageSize.cy) / 2;
    m_imageLists.Draw(kLargeImageList, dc, path, x, y);
    *rect = RECT{x, y, x + kLargeImageSize.cx, y + kLargeImageSize.cy};
    return true;
}

void CExplorerConfigEasyKRVT::OnFileEntryDestroyed(CZQExplorerZqtlcFileEntry* item)
{
    CZQExplorerFileEntry* entry = item ? item->GetEntry() : nullptr;
    if (entry && item->GetImageIndex() != -1)
        m_imageLists.ReleaseKey(kLargeImageList, entry->GetFullPath().GetString());
}
