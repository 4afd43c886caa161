/*
 * Keeps a map for each thread from drawing handles to wrappers that only borrow them, and carries
 * out the ownership rules of the wrapper classes. A lookup makes a wrapper on first use and
 * returns the same one until it is dropped. Deleting an object through a wrapper first drops the
 * calling thread's temporary wrappers for that handle, then frees it. A pointer from a lookup
 * therefore lasts only until the handle is deleted or the map is cleared.
 */
#include "platform/mfc/GdiObject.h"

#include "platform/mfc/DC.h"

#include <cstring>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace {

// Set once the thread's map is gone: objects of static lifetime are deleted
// after it at exit.
thread_local bool t_tempsGone = false;

// Temporary wrappers never own their handle: Detach before they go. A
// handle may have one wrapper of each class; deleting the handle drops them,
// so that the map holds no more wrappers than there are live objects.
struct TempMap {
    std::unordered_map<HGDIOBJ, std::vector<std::unique_ptr<CGdiObject>>> objects;
    ~TempMap()
    {
        Clear();
        t_tempsGone = true;
    }
    void Clear()
    {
        for (auto& [handle, wrappers] : objects)
            for (auto& wrapper : wrappers)
                wrapper->Detach();
        objects.clear();
    }
    void Forget(HGDIOBJ handle)
    {
        const auto found = objects.find(handle);
        if (found == objects.end())
            return;
        for (auto& wrapper : found->second)
            wrapper->Detach();
        objects.erase(found);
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
    auto& wrappers = Temps().objects[handle];
    // The exact class is compared, since a plain CGdiObject must not be cast to CPen. A handle
    // looked up as both gets two wrappers side by side.
    for (auto& wrapper : wrappers)
        if (typeid(*wrapper) == typeid(W))
            return static_cast<W*>(wrapper.get());
    auto made = std::make_unique<W>();
    made->m_hObject = handle;
    wrappers.push_back(std::move(made));
    // The list holds pointers, so the wrapper's address stays good when the list grows.
    return static_cast<W*>(wrappers.back().get());
}

// The template's body is visible only here, so a new wrapper class with its own lookup needs a
// line in this list.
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
        // If the first byte to be dropped continues a character, the cut moves back to that
        // character's lead byte, which is dropped too.
        while (n > 0 && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80)
            --n; // never cut inside a UTF-8 sequence
    }
    if (n)
        std::memcpy(font.lfFaceName, face, n);
    font.lfFaceName[n] = '\0';
}

void DeleteGdiTempObjects() { Temps().Clear(); }

size_t CountGdiTempObjects()
{
    size_t count = 0;
    for (const auto& [handle, wrappers] : Temps().objects)
        count += wrappers.size();
    return count;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return GdiTempObject<CGdiObject>(object); }

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    // The old object is freed only once a new handle is known to exist, so a failed creation keeps
    // it. The handle passed in must not be the one already held.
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
    // Detached into a local first: if this wrapper is itself a temporary one, Forget destroys it,
    // and no member may be used after that.
    HGDIOBJ handle = Detach();
    if (!t_tempsGone)
        Temps().Forget(handle);
    return ::DeleteObject(handle);
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) { return bitmap && Attach(::CreatePatternBrush(*bitmap)); }

BOOL CFont::CreatePointFont(int pointSize, LPCSTR face)
{
    LOGFONT lf{};
    // Adding 360, half of 720, rounds to the nearest pixel. A size of 100, ten points, gives 9960
    // / 720 = 13 and a height of -13; the minus sign asks for character height, not cell height.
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
