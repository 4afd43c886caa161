#include "platform/mfc/GdiObject.h"

#include "platform/mfc/DC.h"

#include <cstring>
#include <memory>
#include <typeindex>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace {

struct TempKey {
    std::type_index type;
    HGDIOBJ handle;
    bool operator==(const TempKey& o) const { return type == o.type && handle == o.handle; }
};
struct TempKeyHash {
    size_t operator()(const TempKey& k) const { return k.type.hash_code() ^ std::hash<HGDIOBJ>()(k.handle); }
};

// Temporary wrappers never own their handle: Detach before they go.
struct TempMap {
    std::unordered_map<TempKey, std::unique_ptr<CGdiObject>, TempKeyHash> objects;
    ~TempMap() { Clear(); }
    void Clear()
    {
        for (auto& entry : objects)
            entry.second->Detach();
        objects.clear();
    }
};

TempMap& Temps()
{
    thread_local TempMap map;
    return map;
}

} // namespace

template <class W>
W* GdiTempObject(HGDIOBJ handle)
{
    if (!handle)
        return nullptr;
    auto& slot = Temps().objects[TempKey{std::type_index(typeid(W)), handle}];
    if (!slot) {
        slot = std::make_unique<W>();
        slot->m_hObject = handle;
    }
    return static_cast<W*>(slot.get());
}

template CGdiObject* GdiTempObject<CGdiObject>(HGDIOBJ);
template CPen* GdiTempObject<CPen>(HGDIOBJ);
template CBrush* GdiTempObject<CBrush>(HGDIOBJ);
template CFont* GdiTempObject<CFont>(HGDIOBJ);
template CBitmap* GdiTempObject<CBitmap>(HGDIOBJ);
template CRgn* GdiTempObject<CRgn>(HGDIOBJ);
template CPalette* GdiTempObject<CPalette>(HGDIOBJ);

void SetLogFontFace(LOGFONT& font, const char* face)
{
    size_t n = face ? std::strlen(face) : 0;
    if (n >= sizeof font.lfFaceName) {
        n = sizeof font.lfFaceName - 1;
        while (n > 0 && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80)
            --n; // never cut inside a UTF-8 sequence
    }
    if (n)
        std::memcpy(font.lfFaceName, face, n);
    font.lfFaceName[n] = '\0';
}

void DeleteGdiTempObjects() { Temps().Clear(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return GdiTempObject<CGdiObject>(object); }

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL ok = ::DeleteObject(Detach());
    return ok;
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) { return bitmap && Attach(::CreatePatternBrush(*bitmap)); }

BOOL CFont::CreatePointFont(int pointSize, LPCSTR face)
{
    LOGFONT lf{};
    lf.lfHeight = -((pointSize * 96 + 360) / 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetLogFontFace(lf, face);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CPalette::CreateHalftonePalette(CDC* dc) { return Attach(::CreateHalftonePalette(dc ? dc->m_hDC : nullptr)); }
