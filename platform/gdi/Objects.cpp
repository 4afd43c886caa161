// The handle table, stock objects, brushes and pens, and the generic object
// calls (SelectObject, DeleteObject, GetObject).
#include "platform/gdi/GdiInternal.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace tev::gdi {

namespace {

// Handles are (generation << 32) | (slot + 1): a freed slot is reused with a
// new generation, so an old handle never reaches the new object.
// The table's lock is taken by every call for a few instructions: a thread
// that finds it taken spins, yielding, instead of going to sleep.
class TableLock {
public:
    void lock()
    {
        // The exchange takes the lock; while it is held, waiters only read, so they do not keep
        // pulling the cache line away from the holder with writes. Acquire pairs with the release
        // in unlock, which makes the last holder's table changes visible. The lock is not
        // recursive: a thread that takes it twice waits forever.
        while (m_held.exchange(true, std::memory_order_acquire))
            while (m_held.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

// slots and generations have the same length, and a slot listed in freeSlots holds null. live
// counts the registered objects, stock ones included. The members are read and changed under the
// lock.
struct Table {
    TableLock lock;
    std::vector<std::shared_ptr<Object>> slots;
    std::vector<uint32_t> generations;
    std::vector<uint32_t> freeSlots;
    DWORD live = 0;
};

Table& GetTable()
{
    static Table* table = new Table; // never destroyed: handles may be freed during static destruction
    return *table;
}

// Splits a handle without looking at the table: 0x0000000300000005 gives slot 4 and generation 3.
// Storing slot + 1 keeps null from naming slot 0. The caller must still check the slot against the
// table's size and its generation.
bool Decode(HGDIOBJ h, uint32_t& slot, uint32_t& gen)
{
    auto v = reinterpret_cast<uintptr_t>(h);
    if (v == 0)
        return false;
    uint32_t s = uint32_t(v & 0xFFFFFFFFu);
    if (s == 0)
        return false;
    slot = s - 1;
    gen = uint32_t(uint64_t(v) >> 32);
    return true;
}

struct Stock {
    HGDIOBJ objects[20] = {};
    HGDIOBJ monoBitmap = nullptr;
    std::shared_ptr<Bitmap> mono;
};

std::shared_ptr<Brush> MakeBrush(UINT style, COLORREF color, int hatch = 0)
{
    auto b = std::make_shared<Brush>();
    b->style = style;
    // Drops the flag byte, so a PALETTERGB colour is kept as its plain RGB.
    b->color = color & 0xFFFFFF;
    b->hatch = hatch;
    return b;
}

std::shared_ptr<Pen> MakePen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<Pen>();
    p->style = style & PS_STYLE_MASK;
    p->width = width < 1 ? 1 : width;
    p->color = color & 0xFFFFFF;
    return p;
}

std::shared_ptr<Font> MakeFont(const char* face, int height, int weight, BYTE pitchFamily)
{
    auto f = std::make_shared<Font>();
    f->log.lfHeight = height;
    f->log.lfWeight = weight;
    f->log.lfCharSet = DEFAULT_CHARSET;
    f->log.lfPitchAndFamily = pitchFamily;
    std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

// Builds the stock set on first use; the static's initialisation lets one thread build while
// others wait. Register runs inside it, so Register must not call GetStock, or the initialisation
// would wait on itself.
Stock& GetStock()
{
    static Stock* stock = [] {
        auto* s = new Stock;
        auto add = [&](int index, std::shared_ptr<Object> o) {
            o->stock = true;
            s->objects[index] = Register(std::move(o));
        };
        add(WHITE_BRUSH, MakeBrush(BS_SOLID, 0xFFFFFF));
        add(LTGRAY_BRUSH, MakeBrush(BS_SOLID, 0xC0C0C0));
        add(GRAY_BRUSH, MakeBrush(BS_SOLID, 0x808080));
        add(DKGRAY_BRUSH, MakeBrush(BS_SOLID, 0x404040));
        add(BLACK_BRUSH, MakeBrush(BS_SOLID, 0));
        add(NULL_BRUSH, MakeBrush(BS_NULL, 0));
        add(WHITE_PEN, MakePen(PS_SOLID, 1, 0xFFFFFF));
        add(BLACK_PEN, MakePen(PS_SOLID, 1, 0));
        add(NULL_PEN, MakePen(PS_NULL, 1, 0));
        add(OEM_FIXED_FONT, MakeFont("DejaVu Sans Mono", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN));
        add(ANSI_FIXED_FONT, MakeFont("DejaVu Sans Mono", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN));
        add(ANSI_VAR_FONT, MakeFont("DejaVu Sans", 12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
        add(SYSTEM_FONT, MakeFont("DejaVu Sans", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS));
        add(DEVICE_DEFAULT_FONT, MakeFont("DejaVu Sans", 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
        add(SYSTEM_FIXED_FONT, MakeFont("DejaVu Sans Mono", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN));
        add(DEFAULT_GUI_FONT, MakeFont("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
        auto pal = std::make_shared<Palette>();
        for (BYTE v : {BYTE(0), BYTE(128), BYTE(192), BYTE(255)})
            pal->entries.push_back(PALETTEENTRY{v, v, v, 0});
        add(DEFAULT_PALETTE, pal);
        auto dcBrush = MakeBrush(BS_SOLID, 0xFFFFFF);
        // The white given above is not what gets drawn: the flag makes RealizeBrush take the
        // colour set by SetDCBrushColor from the DC in use, so one shared brush serves DCs with
        // different colours.
        dcBrush->dcBrush = true;
        add(DC_BRUSH, dcBrush);
        auto dcPen = MakePen(PS_SOLID, 1, 0);
        dcPen->dcPen = true;
        add(DC_PEN, dcPen);
        RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        s->mono = NewBitmap(1, 1, 1, true, bw, 2, nullptr);
        s->mono->surface.mono = true;
        // Lets SelectObject put this bitmap into several DCs at once, which it refuses for
        // ordinary bitmaps.
        s->mono->stock = true;
        s->monoBitmap = Register(s->mono);
        return s;
    }();
    return *stock;
}

} // namespace

HGDIOBJ Register(std::shared_ptr<Object> object)
{
    Table& t = GetTable();
    std::lock_guard<TableLock> g(t.lock);
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = uint32_t(t.slots.size());
        t.slots.emplace_back();
        t.generations.push_back(0);
    }
    t.slots[slot] = std::move(object);
    // Raised here and again in Unregister: a new slot's first handle has generation 1, freeing
    // makes it 2 and the next object gets 3. The very first handle is therefore
    // 0x0000000100000001.
    uint32_t gen = ++t.generations[slot];
    ++t.live;
    return reinterpret_cast<HGDIOBJ>((uintptr_t(gen) << 32) | uintptr_t(slot + 1));
}

// Gives null for a null, stale or unknown handle. The returned pointer shares ownership, so the
// object survives even if another thread deletes its handle while the caller works on it.
std::shared_ptr<Object> Lookup(HGDIOBJ handle)
{
    uint32_t slot, gen;
    if (!Decode(handle, slot, gen))
        return nullptr;
    Table& t = GetTable();
    std::lock_guard<TableLock> g(t.lock);
    if (slot >= t.slots.size() || t.generations[slot] != gen)
        return nullptr;
    return t.slots[slot];
}

// Takes the object out and hands the table's reference to the caller. Its destructor thus runs
// after the lock is released, or later if a DC or another caller still holds it; destroying it
// under the spinning lock would hold up other threads. Null means the handle was already dead, so
// of two deletes of one handle just one succeeds.
static std::shared_ptr<Object> Unregister(HGDIOBJ handle)
{
    uint32_t slot, gen;
    if (!Decode(handle, slot, gen))
        return nullptr;
    Table& t = GetTable();
    std::lock_guard<TableLock> g(t.lock);
    if (slot >= t.slots.size() || t.generations[slot] != gen || !t.slots[slot])
        return nullptr;
    auto o = std::move(t.slots[slot]);
    t.slots[slot].reset();
    ++t.generations[slot]; // the old handle dies now
    t.freeSlots.push_back(slot);
    --t.live;
    return o;
}

std::shared_ptr<Bitmap> StockMonoBitmap() { return GetStock().mono; }
HGDIOBJ StockMonoBitmapHandle() { return GetStock().monoBitmap; }

Dc::~Dc()
{
    // A bitmap's `selected` counts the DC states that hold it. Releasing the current state and
    // each saved one brings the count down; otherwise DeleteObject would go on refusing these
    // bitmaps after the DC is gone.
    if (s.bitmap)
        s.bitmap->selected.fetch_sub(1);
    for (auto& st : saved)
        if (st.bitmap)
            st.bitmap->selected.fetch_sub(1);
}

} // namespace tev::gdi

using namespace tev::gdi;

HGDIOBJ GetStockObject(int which)
{
    if (which < 0 || which >= 20)
        return nullptr;
    return GetStock().objects[which];
}

DWORD GdiGetObjectCount()
{
    // Builds the stock objects first, so the count does not jump when one is first used. It must
    // come before the guard: Register takes the same lock and would wait forever.
    GetStock();
    Table& t = GetTable();
    std::lock_guard<TableLock> g(t.lock);
    return t.live;
}

DWORD GetObjectType(HGDIOBJ object)
{
    auto o = Lookup(object);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Font: return OBJ_FONT;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Dc: return static_cast<Dc&>(*o).dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto o = Lookup(object);
    if (!o || o->kind == Kind::Dc)
        return FALSE;
    // Stock objects report success but stay registered, since their handles are shared by the
    // whole program.
    if (o->stock)
        return TRUE;
    if (o->kind == Kind::Bitmap && static_cast<Bitmap&>(*o).selected.load() > 0)
        return FALSE; // still selected into a DC
    // Pens, brushes and fonts still selected stay alive in their DC until deselected.
    return Unregister(object) ? TRUE : FALSE;
}

BOOL DeleteDC(HDC dc)
{
    auto o = GetDcObj(dc);
    if (!o)
        return FALSE;
    // Only drops the table's reference. `o` keeps the DC until this call returns; then, if nobody
    // else holds it, ~Dc lowers the counts of its bitmaps and they can be deleted.
    Unregister(dc);
    return TRUE;
}

// Puts a drawing object into its DC slot and returns the previous handle.
template <typename T>
static HGDIOBJ Swap(std::shared_ptr<T>& slot, HGDIOBJ& handle, const std::shared_ptr<Object>& o, HGDIOBJ object)
{
    // Needs the kind checked beforehand, as the static cast tests nothing. Overwriting the slot
    // drops the DC's reference to the old object; if its handle was deleted meanwhile, that may
    // free it, and the returned handle is stale.
    HGDIOBJ prev = handle;
    slot = std::static_pointer_cast<T>(o);
    handle = object;
    return prev;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    auto dc = GetDcObj(hdc);
    auto o = Lookup(object);
    if (!dc || !o)
        return nullptr;
    DcState& s = dc->s;
    switch (o->kind) {
    case Kind::Bitmap: {
        if (dc->dcKind != DcKind::Memory)
            return nullptr;
        auto b = std::static_pointer_cast<Bitmap>(o);
        // Comes before the in-use test, which would otherwise refuse a bitmap because this very DC
        // holds it.
        if (b == s.bitmap)
            return s.bitmapHandle;
        if (!b->stock && b->selected.load() > 0)
            return nullptr; // a bitmap lives in one DC at a time
        HGDIOBJ prev = s.bitmapHandle;
        b->selected.fetch_add(1);
        if (s.bitmap)
            s.bitmap->selected.fetch_sub(1);
        s.bitmap = b;
        s.bitmapHandle = object;
        dc->InvalidateClip();
        return prev;
    }
    case Kind::Brush: return Swap(s.brush, s.brushHandle, o, object);
    case Kind::Pen: return Swap(s.pen, s.penHandle, o, object);
    case Kind::Font: return Swap(s.font, s.fontHandle, o, object);
    case Kind::Region: {
        // A region becomes the clip instead of filling a slot, so the result is a kind such as
        // SIMPLEREGION, 2 cast to a pointer, and not a handle that can be selected back.
        int kind = SelectClipRgn(hdc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(intptr_t(kind));
    }
    default: return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_BITMAP: return dc->s.bitmapHandle;
    case OBJ_BRUSH: return dc->s.brushHandle;
    case OBJ_PEN: return dc->s.penHandle;
    case OBJ_FONT: return dc->s.fontHandle;
    default: return nullptr;
    }
}

int GetObject(HGDIOBJ object, int size, LPVOID out)
{
    auto o = Lookup(object);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto& b = static_cast<Bitmap&>(*o);
        if (!out)
            return b.dibSection ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP)))
            return 0;
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = b.surface.width;
        bm.bmHeight = b.surface.height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b.surface.bpp);
        if (b.dibSection) {
            bm.bmWidthBytes = LONG(DibStride(b.surface.width, b.surface.bpp));
            bm.bmBits = b.base();
        } else {
            // Rows are padded to two bytes here: 3 pixels at 24 bits give (72 + 15) / 16 * 2 = 10
            // for 9 bytes of colour.
            bm.bmWidthBytes = ((b.surface.width * b.surface.bpp + 15) / 16) * 2;
            bm.bmBits = nullptr;
        }
        // A DIB section asked for with a buffer of BITMAP size falls through to the shorter
        // record, and the return value tells the caller which one was written.
        if (b.dibSection && size >= int(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b.header;
            for (int i = 0; i < 3; ++i)
                ds.dsBitfields[i] = b.surface.masks[i];
            std::memcpy(out, &ds, sizeof ds);
            return sizeof(DIBSECTION);
        }
        std::memcpy(out, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    case Kind::Brush: {
        auto& b = static_cast<Brush&>(*o);
        if (!out)
            return sizeof(LOGBRUSH);
        if (size < int(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH lb{b.style, b.color, ULONG_PTR(b.hatch)};
        std::memcpy(out, &lb, sizeof lb);
        return sizeof(LOGBRUSH);
    }
    case Kind::Pen: {
        auto& p = static_cast<Pen&>(*o);
        if (!out)
            return sizeof(LOGPEN);
        if (size < int(sizeof(LOGPEN)))
            return 0;
        LOGPEN lp{UINT(p.style), POINT{p.width, 0}, p.color};
        std::memcpy(out, &lp, sizeof lp);
        return sizeof(LOGPEN);
    }
    case Kind::Palette: {
        auto& p = static_cast<Palette&>(*o);
        if (!out || size < int(sizeof(WORD)))
            return int(sizeof(WORD));
        WORD n = WORD(p.entries.size());
        std::memcpy(out, &n, sizeof n);
        return int(sizeof(WORD));
    }
    case Kind::Font: {
        auto& f = static_cast<Font&>(*o);
        if (!out)
            return sizeof(LOGFONT);
        int n = std::min<int>(size, sizeof(LOGFONT));
        std::memcpy(out, &f.log, size_t(n));
        return n;
    }
    default: return 0;
    }
}

// ---- palettes ----

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0)
        return nullptr;
    auto p = std::make_shared<Palette>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return static_cast<HPALETTE>(Register(p));
}

HPALETTE CreateHalftonePalette(HDC)
{
    auto p = std::make_shared<Palette>();
    // Six levels per channel, 51 apart, give 216 entries with blue varying fastest. An exact
    // colour sits at r * 36 + g * 6 + b: 255, 0, 51 has levels 5, 0, 1 and index 181.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p->entries.push_back(PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0});
    return static_cast<HPALETTE>(Register(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !LookupAs<Palette>(palette, Kind::Palette))
        return nullptr;
    HPALETTE prev = dc->s.palette;
    // Stores just the handle, with no shared reference, so selecting a palette does not keep it
    // alive.
    dc->s.palette = palette;
    return prev ? prev : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
}

// 0 means that no entries were mapped, which fits drawing that is always true colour; GDI_ERROR
// marks a handle that is not a DC.
UINT RealizePalette(HDC hdc) { return GetDcObj(hdc) ? 0 : GDI_ERROR; }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto p = LookupAs<Palette>(palette, Kind::Palette);
    if (!p)
        return 0;
    if (!entries)
        return UINT(p->entries.size());
    UINT n = 0;
    for (; n < count && start + n < p->entries.size(); ++n)
        entries[n] = p->entries[start + n];
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF c)
{
    auto p = LookupAs<Palette>(palette, Kind::Palette);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    long bestD = -1;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const auto& e = p->entries[i];
        long dr = long(e.peRed) - GetRValue(c), dg = long(e.peGreen) - GetGValue(c), db = long(e.peBlue) - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        // Strictly less, so a tie keeps the lower index: grey 160 is 32 away from both 128 and 192
        // of the default palette, 3072 either way, and gets index 1. A bestD of -1 marks that
        // nothing has been compared yet.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = UINT(i);
        }
    }
    return best;
}

// ---- brushes and pens ----

HBRUSH CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(Register(MakeBrush(BS_SOLID, color))); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    return static_cast<HBRUSH>(Register(MakeBrush(BS_HATCHED, color, hatch)));
}

// Copies the bitmap's pixels into storage of its own, 32 bits each, so the bitmap can be changed
// or deleted afterwards without altering the brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto b = GetBitmapObj(bitmap);
    if (!b || b->surface.width <= 0 || b->surface.height <= 0)
        return nullptr;
    auto br = MakeBrush(BS_PATTERN, 0);
    const Surface& src = b->surface;
    Surface& p = br->pattern;
    p.width = src.width;
    p.height = src.height;
    p.bpp = 32;
    p.mono = src.mono;
    br->patternStorage.resize(size_t(src.width) * src.height * 4);
    // Taken after the resize, since resizing can move the storage. `top` points into
    // patternStorage, so that vector must not change size while the brush is in use.
    p.top = br->patternStorage.data();
    p.pitch = ptrdiff_t(src.width) * 4;
    std::vector<uint32_t> row(static_cast<size_t>(src.width));
    std::vector<uint8_t> idx(static_cast<size_t>(src.width));
    for (int y = 0; y < src.height; ++y) {
        if (src.mono) {
            // Keep the bits as 0/1 words: they take the DC's colours when used.
            src.ReadIndices(0, y, src.width, idx.data());
            for (int x = 0; x < src.width; ++x)
                row[size_t(x)] = idx[size_t(x)];
        } else {
            src.ReadSpan(0, y, src.width, row.data());
        }
        std::memcpy(p.Row(y), row.data(), row.size() * 4);
    }
    return static_cast<HBRUSH>(Register(br));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(Register(MakeBrush(BS_NULL, 0)));
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
    }
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    int st = style & PS_STYLE_MASK;
    if (st > PS_INSIDEFRAME)
        return nullptr;
    // Styled pens are only cosmetic (one pixel wide), as on Windows.
    if (st >= PS_DASH && st <= PS_DASHDOTDOT && width > 1)
        st = PS_SOLID;
    return static_cast<HPEN>(Register(MakePen(st, width, color)));
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (!lp)
        return nullptr;
    return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF prev = dc->s.dcBrushColor;
    // Takes effect when DC_BRUSH is next realised; the brush need not be selected again.
    dc->s.dcBrushColor = color & 0xFFFFFF;
    return prev;
}

COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF prev = dc->s.dcPenColor;
    dc->s.dcPenColor = color & 0xFFFFFF;
    return prev;
}

COLORREF GetDCBrushColor(HDC hdc)
{
    auto dc = GetDcObj(hdc);
    return dc ? dc->s.dcBrushColor : CLR_INVALID;
}

COLORREF GetDCPenColor(HDC hdc)
{
    auto dc = GetDcObj(hdc);
    return dc ? dc->s.dcPenColor : CLR_INVALID;
}

namespace tev::gdi {

Pattern SolidPattern(uint32_t pixel)
{
    Pattern p;
    p.solid = true;
    p.color = pixel;
    return p;
}

// Resolves a brush against the DC's colours, background mode and origin as they are now. The
// pattern holds finished pixels, so it must be made again after one of these changes.
Pattern RealizeBrush(Dc& dc, const Brush* brush)
{
    Pattern p;
    if (!brush || brush->style == BS_NULL) {
        p.none = true;
        return p;
    }
    p.orgX = dc.s.brushOrg.x + dc.origin.x;
    p.orgY = dc.s.brushOrg.y + dc.origin.y;
    if (brush->style == BS_SOLID) {
        p.color = ColorToPixel(brush->dcBrush ? dc.s.dcBrushColor : brush->color);
        return p;
    }
    p.solid = false;
    if (brush->style == BS_HATCHED) {
        p.w = p.h = 8;
        // Starts as all background. Under TRANSPARENT each pixel is also marked to be skipped, and
        // the loop below clears that mark on the hatch lines; an empty skip means that all 64
        // pixels are painted.
        p.pixels.assign(64, ColorToPixel(dc.s.bkColor));
        if (dc.s.bkMode == TRANSPARENT)
            p.skip.assign(64, 1);
        uint32_t c = ColorToPixel(brush->color);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The lines lie on the last row and column of the 8 by 8 tile, or on diagonals
                // that join up when tiles repeat: HS_FDIAGONAL leaves at (7, 7) and goes on at (0,
                // 0) of the next tile.
                bool on = false;
                switch (brush->hatch) {
                case HS_HORIZONTAL: on = y == 7; break;
                case HS_VERTICAL: on = x == 7; break;
                case HS_FDIAGONAL: on = x == y; break;
                case HS_BDIAGONAL: on = x == 7 - y; break;
                case HS_CROSS: on = x == 7 || y == 7; break;
                case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
                }
                if (on) {
                    p.pixels[size_t(y * 8 + x)] = c;
                    if (!p.skip.empty())
                        p.skip[size_t(y * 8 + x)] = 0;
                }
            }
        return p;
    }
    const Surface& s = brush->pattern;
    p.w = s.width;
    p.h = s.height;
    p.pixels.resize(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.pixels[size_t(y) * p.w], s.Row(y), size_t(p.w) * 4);
    if (s.mono) {
        // The words are 0 or 1, as CreatePatternBrush kept them: a set bit takes the background
        // colour, a clear one the text colour. Resolving them here lets one brush follow the
        // colours of whichever DC uses it.
        uint32_t fg = ColorToPixel(dc.s.textColor), bg = ColorToPixel(dc.s.bkColor);
        for (auto& v : p.pixels)
            v = v ? bg : fg;
    }
    return p;
}

} // namespace tev::gdi
