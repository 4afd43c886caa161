// Fonts and text: LOGFONT records matched through fontconfig, glyphs from
// FreeType (greyscale anti-aliased unless NONANTIALIASED_QUALITY), TextOut,
// ExtTextOut, DrawText and the text measurements.
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/FontFamilies.h"
#include "platform/win32/Vectorise.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <deque>
#include <strings.h>
#include <vector>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tev::gdi {

// One rasterised character in whole pixels. A space has an advance but no bitmap, and a character
// FreeType failed to load stays all zero, so it draws nothing and moves the pen by nothing.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0; // bitmap origin relative to the pen position on the baseline
    int w = 0, h = 0;
    // One byte per pixel, w * h of them with no padding between rows: 0 leaves the target alone,
    // 255 is full text colour.
    std::vector<uint8_t> coverage;
};

// A font file opened at one size and style, with its metrics and the glyphs rendered so far. Fonts
// whose records give the same FaceKey share it, so nothing specific to one DC may be kept here;
// character spacing, for one, is added in AdvanceOf.
struct FontFace {
    FT_Face face = nullptr;
    int em = 12;
    TEXTMETRIC tm{};
    std::string family;
    bool synthBold = false, synthItalic = false, antialias = true;
    bool underline = false, strike = false;
    // Pixel distances from the baseline: underlinePos goes down, strikePos goes up. Both kinds of
    // line use underlineThick.
    int underlinePos = 1, underlineThick = 1, strikePos = 3;
    // Filled by GetGlyph as characters are first needed.
    std::unordered_map<char32_t, Glyph> glyphs;
    // The face owns its FreeType handle, which is still null when opening the file failed in
    // Realize.
    ~FontFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

namespace {

// Guards the FreeType library, the two face caches and the glyph maps inside the faces. The
// helpers below take no lock themselves; the public functions hold it from before FaceOf until the
// last use of a glyph.
std::recursive_mutex g_textLock;
FT_Library g_ft = nullptr;
// Weak references by FaceKey: this map finds a face that is still alive but does not keep it
// alive. Fonts and g_keptFaces do that.
std::map<std::string, std::weak_ptr<FontFace>> g_faces;
// The faces realised last stay realised (with their glyphs) when their last
// font is deleted: a font made and deleted around each drawing, as a splash
// or a status text does, finds its face again instead of matching and
// loading it anew.
constexpr size_t kKeptFaces = 16;
// Ordered by last realisation, the oldest at the front.
std::deque<std::shared_ptr<FontFace>> g_keptFaces;

void KeepFace(const std::shared_ptr<FontFace>& face)
{
    // Moving an already kept face to the back, instead of adding it twice, keeps one face from
    // using up several of the places.
    if (const auto kept = std::find(g_keptFaces.begin(), g_keptFaces.end(), face); kept != g_keptFaces.end())
        g_keptFaces.erase(kept);
    g_keptFaces.push_back(face);
    // A face dropped here is destroyed only if no font holds it any more.
    if (g_keptFaces.size() > kKeptFaces)
        g_keptFaces.pop_front();
}

// Runs before any fontconfig or FreeType work. g_ft is set last, so a failed attempt is tried
// again at the next call.
bool InitLibraries()
{
    if (g_ft)
        return true;
    if (!FcInit())
        return false;
    return FT_Init_FreeType(&g_ft) == 0;
}

// Faces the program's dialogs and skins name, mapped to installed families
// of similar shape when the face itself is not installed.
const char* AliasFor(const std::string& face, BYTE pitchFamily)
{
    // clang-format off
    static const std::map<std::string, const char*> aliases = {
        {"tahoma", "DejaVu Sans"},          {"ms shell dlg", "DejaVu Sans"},
        {"ms shell dlg 2", "DejaVu Sans"},  {"ms sans serif", "DejaVu Sans"},
        {"microsoft sans serif", "DejaVu Sans"}, {"arial", "DejaVu Sans"},
        {"verdana", "DejaVu Sans"},         {"segoe ui", "DejaVu Sans"},
        {"system", "DejaVu Sans"},          {"courier new", "DejaVu Sans Mono"},
        {"courier", "DejaVu Sans Mono"},    {"consolas", "DejaVu Sans Mono"},
        {"lucida console", "DejaVu Sans Mono"}, {"fixedsys", "DejaVu Sans Mono"},
        {"times new roman", "DejaVu Serif"}, {"georgia", "DejaVu Serif"}};
    // clang-format on
    std::string lower;
    // The table's keys are lower case, so "Tahoma" and "TAHOMA" find the same entry. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    for (char c : face)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    auto it = aliases.find(lower);
    if (it != aliases.end())
        return it->second;
    // For a name outside the table the record's own hints decide. The upper four bits of
    // pitchFamily hold the family and the lowest two the pitch.
    BYTE family = pitchFamily & 0xF0;
    // Pitch is tested before the roman family: a fixed-pitch roman request gets the monospaced
    // face, since columns matter more than serifs.
    if ((pitchFamily & 0x03) == FIXED_PITCH || family == FF_MODERN)
        return "DejaVu Sans Mono";
    if (family == FF_ROMAN)
        return "DejaVu Serif";
    return "DejaVu Sans";
}

// Builds the cache key from the record, the fields separated by '|', for example
// "Arial|-12|0|700|..." for a bold Arial with an em of 12. Underline and strike-out are part of it
// because the face carries those flags.
std::string FaceKey(const LOGFONT& lf)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s|%d|%d|%d|%d|%d|%d|%d|%d", lf.lfFaceName, int(lf.lfHeight), int(lf.lfWidth),
                  int(lf.lfWeight), int(lf.lfItalic), int(lf.lfUnderline), int(lf.lfStrikeOut), int(lf.lfQuality),
                  int(lf.lfPitchAndFamily));
    return buf;
}

// Turns a LOGFONT into a face ready to draw: look in the cache, match through fontconfig, open the
// file, then work out size, synthetic styles and metrics. Returns null when a library, the match
// or the file fails; failures are not cached, so the next use tries again. The caller holds
// g_textLock.
std::shared_ptr<FontFace> Realize(const LOGFONT& lf)
{
    if (!InitLibraries())
        return nullptr;
    std::string key = FaceKey(lf);
    auto it = g_faces.find(key);
    // An entry may outlive its face; lock() then gives null and the face is built anew and
    // replaces the entry.
    if (it != g_faces.end())
        if (auto f = it->second.lock()) {
            KeepFace(f);
            return f;
        }

    // strnlen bounds the read to the fixed array even if it has no terminator.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : int(lf.lfWeight);
    FcPattern* pat = FcPatternCreate();
    // fontconfig prefers families in the order they were added, so the requested name goes first
    // and the alias serves as the fallback. An empty name leaves just the alias.
    if (!face.empty())
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(AliasFor(face, lf.lfPitchAndFamily)));
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
    // configuration and the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    // This yields the nearest font, not necessarily the one asked for, so weight, slant and family
    // are read back from the match below.
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match)
        return nullptr;
    FcChar8* file = nullptr;
    int index = 0, matchedWeight = FC_WEIGHT_REGULAR, matchedSlant = FC_SLANT_ROMAN;
    FcChar8* family = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    auto f = std::make_shared<FontFace>();
    // file and family point into match, so the face is opened and the name copied before the
    // pattern is destroyed.
    bool ok = file && FT_New_Face(g_ft, reinterpret_cast<const char*>(file), index, &f->face) == 0;
    if (family)
        f->family = reinterpret_cast<const char*>(family);
    FcPatternDestroy(match);
    if (!ok)
        return nullptr;
    FT_Face ft = f->face;
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    // Bold is imitated only when a semibold or heavier weight was asked for and the matched font
    // is lighter than that. A real bold font is left as it is, or it would be thickened twice.
    f->synthBold = weight >= FW_SEMIBOLD && matchedWeight < FC_WEIGHT_DEMIBOLD;
    f->synthItalic = lf.lfItalic && matchedSlant == FC_SLANT_ROMAN;
    f->antialias = lf.lfQuality != NONANTIALIASED_QUALITY;
    f->underline = lf.lfUnderline != 0;
    f->strike = lf.lfStrikeOut != 0;

    // Vertical extent as Windows measures it: the OS/2 win ascent and descent.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // Font design units per em. The metrics below are in these units until multiplied by scale.
    double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    // A font may have no OS/2 table, or zeros in it; the general ascender and descender then stand
    // in. FreeType gives the descender as negative below the baseline, hence the minus.
    double asc = os2 && os2->usWinAscent ? os2->usWinAscent : ft->ascender;
    double desc = os2 && os2->usWinDescent ? os2->usWinDescent : -ft->descender;
    int em;
    // A negative height is the em size itself; a positive one is the whole cell, ascent plus
    // descent. With 2048 units per em and ascent plus descent of 2400, a height of 16 gives 16 *
    // 2048 / 2400 = 13.65, so an em of 14. Zero takes a default of 12.
    if (lf.lfHeight < 0)
        em = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        em = std::max(1, int(std::lround(lf.lfHeight * upem / (asc + desc))));
    else
        em = 12;
    // The cap bounds the memory a single glyph bitmap can take.
    em = std::min(em, 2000);
    f->em = em;
    // A width asks for glyphs squeezed or stretched so that the average
    // character is that wide.
    const double average = os2 && os2->xAvgCharWidth ? os2->xAvgCharWidth : upem / 2;
    int emX = em;
    // With an average width of 1024 units in an em of 2048, a width of 8 gives a horizontal em of
    // 16 whatever the height. A width of zero keeps the font's own proportions.
    if (lf.lfWidth > 0)
        emX = std::clamp(int(std::lround(lf.lfWidth * upem / average)), 1, 2000);
    FT_Set_Pixel_Sizes(ft, FT_UInt(emX), FT_UInt(em));
    if (f->synthItalic) {
        // The numbers are 16.16 fixed point: 0x366A / 0x10000 is about 0.21, the tangent of 12
        // degrees. FreeType keeps the transform on the face and applies it to each glyph loaded
        // later.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
        FT_Set_Transform(ft, &shear, nullptr);
    }
    double scale = em / upem;
    TEXTMETRIC& tm = f->tm;
    tm.tmAscent = LONG(std::lround(asc * scale));
    tm.tmDescent = LONG(std::lround(desc * scale));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell height that exceeds the em; never negative, even if the font's ascent
    // and descent add up to less than its em.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - em);
    double lineGap = (ft->ascender - ft->descender + (ft->height - (ft->ascender - ft->descender))) - (asc + desc);
    tm.tmExternalLeading = std::max<LONG>(0, LONG(std::lround(lineGap * scale)));
    const double scaleX = emX / upem;
    tm.tmAveCharWidth = LONG(std::lround(average * scaleX));
    tm.tmMaxCharWidth = LONG(std::lround(ft->max_advance_width * scaleX));
    tm.tmWeight = f->synthBold ? FW_BOLD : LONG(FcWeightToOpenType(matchedWeight));
    // Matches the extra pixel GetGlyph adds to each advance of a synthetic bold face.
    if (f->synthBold)
        tm.tmAveCharWidth += 1;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    bool fixed = FT_IS_FIXED_WIDTH(ft);
    // TMPF_FIXED_PITCH is named the wrong way round in the Windows API: the bit being set means
    // variable pitch. That is why a fixed-width font gets 0 here.
    tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet;
    // FreeType counts upwards, so a position below the baseline is negative and is turned into a
    // distance down. A font that gives none gets a tenth of the em.
    double ulPos = ft->underline_position ? -ft->underline_position * scale : em / 10.0;
    f->underlinePos = std::max(1, int(std::lround(ulPos)));
    f->underlineThick = std::max(1, int(std::lround(ft->underline_thickness * scale)));
    // About a third of the way up the ascent: for an ascent of 20 the line starts 6 pixels above
    // the baseline.
    f->strikePos = std::max(1, int(std::lround(tm.tmAscent * 0.3)));
    // The map gets only a weak reference; KeepFace holds the strong one beside the caller's.
    g_faces[key] = f;
    KeepFace(f);
    return f;
}

// Returns the cached glyph or renders it on first use. The reference stays valid while more glyphs
// are added, since unordered_map does not move its elements, and lasts as long as the face.
const Glyph& GetGlyph(FontFace& f, char32_t cp)
{
    auto it = f.glyphs.find(cp);
    if (it != f.glyphs.end())
        return it->second;
    Glyph g;
    FT_Face ft = f.face;
    FT_Int32 flags = f.antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    // Bitmaps embedded in the font are refused, so that emboldening and the slant have an outline
    // to work on.
    if (FT_Load_Char(ft, cp, flags | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        // The strength is in 1/64 pixel: one pixel up to an em of 24, then growing with the size,
        // so two pixels at 48.
        if (f.synthBold && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(64, f.em * 64 / 24));
        // The advance is in 1/64 pixel and is rounded to the nearest whole one: 480, or 7.5
        // pixels, becomes (480 + 32) >> 6 = 8.
        g.advance = int((slot->advance.x + 32) >> 6) + (f.synthBold ? 1 : 0);
        if (FT_Render_Glyph(slot, f.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.w = int(bm.width);
            g.h = int(bm.rows);
            g.coverage.resize(size_t(g.w) * g.h);
            for (int y = 0; y < g.h; ++y) {
                const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
                for (int x = 0; x < g.w; ++x) {
                    // A monochrome bitmap packs eight pixels to a byte, leftmost in the highest
                    // bit: x = 10 is bit 5 of byte 1. Widening it to 0 or 255 lets BlendGlyph
                    // treat both kinds alike.
                    uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                                                    : row[x];
                    g.coverage[size_t(y) * g.w + x] = v;
                }
            }
        }
    }
    // A glyph that failed to load is stored too, so it is not tried again at each drawing.
    return f.glyphs.emplace(cp, std::move(g)).first->second;
}

// Decodes n bytes, or up to the terminator when n is negative. Each malformed byte becomes one
// U+FFFD, so bad input still gives visible text and the loop moves on. Null gives an empty string.
std::u32string DecodeUtf8(const char* s, int n)
{
    std::u32string out;
    if (!s)
        return out;
    if (n < 0)
        n = int(std::strlen(s));
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    int i = 0;
    while (i < n) {
        unsigned c = p[i];
        // The leading bits of the first byte give the length; 0 means a byte that cannot start a
        // sequence, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text is rejected before its missing bytes are read.
        if (len == 0 || i + len > n) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // Takes the payload bits of the first byte; each continuation byte adds six more. For C3
        // A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (bad) {
            out += U'\uFFFD';
            // Skips only the first byte, so a valid character after a broken start survives: C3 41
            // decodes to U+FFFD and 'A'.
            ++i;
            continue;
        }
        out += cp;
        i += len;
    }
    return out;
}

// The realised face of the DC's font.
std::shared_ptr<FontFace> FaceOf(Dc& dc)
{
    Font* font = dc.s.font.get();
    if (!font)
        return nullptr;
    // Realised at the first use and then kept by the font, so creating a font costs no matching. A
    // null result is retried on the next call.
    if (!font->face)
        font->face = Realize(font->log);
    return font->face;
}

int AdvanceOf(Dc& dc, FontFace& f, char32_t cp)
{
    // Control characters left in the text take the width of a space, which is also how DrawRun
    // moves past them without drawing.
    if (cp == U'\t' || cp == U'\r' || cp == U'\n')
        cp = U' ';
    return GetGlyph(f, cp).advance + dc.s.charExtra;
}

// The advance of a tab at `pos` (relative to the line start) with tab
// stops every tabWidth pixels; 0 = tabs are not expanded.
int TabAdvance(int pos, int tabWidth) { return ((pos / tabWidth) + 1) * tabWidth - pos; }

// Adds up the advances from the line start. Tabs depend on the width so far, so the measure of a
// string with tabs is not the sum of its parts' measures.
int Measure(Dc& dc, FontFace& f, const std::u32string& text, int tabWidth = 0)
{
    int w = 0;
    for (char32_t c : text)
        w += (c == U'\t' && tabWidth > 0) ? TabAdvance(w, tabWidth) : AdvanceOf(dc, f, c);
    return w;
}

// Whether the DC's coverage plane is set and still has its bitmap's size.
bool CoverageFits(Dc& dc)
{
    const Surface* t = dc.Target();
    // A bitmap of another size may have been selected since the plane was set. Writing with the
    // new coordinates would then run outside the plane, so it is left untouched.
    return dc.coverage.top && t && t->width == dc.coverage.width && t->height == dc.coverage.height;
}

// 255 blended into n bytes of a coverage plane by the glyph's coverage, as
// a channel of the picture takes a text colour of 255. No coverage keeps a
// byte as it is, (255 p + 127) / 255 = p, so no lane needs a test.
TEV_VECTOR_CLONES
void BlendCoverage(BYTE* __restrict plane, const uint8_t* __restrict cov, int n)
{
    for (int i = 0; i < n; ++i)
        plane[i] = BYTE((255u * cov[i] + plane[i] * (255u - cov[i]) + 127u) / 255u);
}

// Blends text-coloured coverage into the target inside clip and `limit`.
void BlendGlyph(Dc& dc, const Glyph& g, int penX, int baseline, uint32_t color, const RECT* limit)
{
    if (g.w == 0 || g.h == 0)
        return;
    Surface& t = *dc.Target();
    // g.top counts upwards from the baseline, so it is subtracted: with the baseline at 20 and a
    // top of 9 the first row is at y = 11.
    RECT r{penX + g.left, baseline - g.top, penX + g.left + g.w, baseline - g.top + g.h};
    if (limit) {
        RECT c;
        if (!IntersectRect(&c, &r, limit))
            return;
        r = c;
    }
    // The unclipped origin of the glyph. r may have been cut by limit, and coverage is still
    // indexed from the glyph's own corner.
    int x0 = penX + g.left, y0 = baseline - g.top;
    int cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    std::vector<uint32_t> row;
    ForEachClipped(dc.Clip(), r, [&](const RECT& c) {
        int n = c.right - c.left;
        row.resize(size_t(n));
        for (int y = c.top; y < c.bottom; ++y) {
            const uint8_t* cov = &g.coverage[size_t(y - y0) * g.w + (c.left - x0)];
            bool any = false;
            for (int i = 0; i < n; ++i)
                any |= cov[i] != 0;
            // Rows without coverage are skipped before the target is read or written.
            if (!any)
                continue;
            t.ReadSpan(c.left, y, n, row.data());
            for (int i = 0; i < n; ++i) {
                int a = cov[i];
                if (!a)
                    continue;
                uint32_t d = row[size_t(i)];
                int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
                // Adding 127 rounds to the nearest value: colour 255 over 0 at coverage 128 gives
                // (32640 + 127) / 255 = 128.
                dr = (cr * a + dr * (255 - a) + 127) / 255;
                dg = (cg * a + dg * (255 - a) + 127) / 255;
                db = (cb * a + db * (255 - a) + 127) / 255;
                row[size_t(i)] = (uint32_t(dr) << 16) | (uint32_t(dg) << 8) | uint32_t(db);
            }
            t.WriteSpan(c.left, y, n, row.data());
            // The plane shares the bitmap's coordinates and gets the same clipped span, so it
            // records exactly the pixels the text reached.
            if (CoverageFits(dc))
                BlendCoverage(dc.coverage.top + y * dc.coverage.pitch + c.left, cov, n);
        }
    });
}

void FillLimited(Dc& dc, RECT r, uint32_t color, const RECT* limit)
{
    if (limit && !IntersectRect(&r, &r, limit))
        return;
    FillBitmapRect(dc, r, SolidPattern(color), 0xF0);
}

// An underline or a strike-out: filled as FillLimited, and full in the
// coverage plane.
void FillLine(Dc& dc, RECT r, uint32_t color, const RECT* limit)
{
    if (limit && !IntersectRect(&r, &r, limit))
        return;
    FillBitmapRect(dc, r, SolidPattern(color), 0xF0);
    if (!CoverageFits(dc))
        return;
    // The line covers its pixels fully, so the plane takes 255 without blending, inside the same
    // clip as the colour.
    ForEachClipped(dc.Clip(), r, [&](const RECT& c) {
        for (int y = c.top; y < c.bottom; ++y)
            std::memset(dc.coverage.top + y * dc.coverage.pitch + c.left, 255, size_t(c.right - c.left));
    });
}

// Draws one run of text with its pen starting at bitmap (x, baseline).
// advances: per code point (null: the font's); underlineAt: index of a
// prefix-underlined character or -1; returns the run's width.
int DrawRun(Dc& dc, FontFace& f, int x, int baseline, const std::u32string& text, const INT* advances, int underlineAt,
            const RECT* limit, bool drawGlyphs = true, int tabWidth = 0)
{
    uint32_t color = ColorToPixel(dc.s.textColor);
    int pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Given advances take precedence, tabs included. Otherwise a tab is measured from the
        // start of the run, as Measure does, so drawn and measured widths agree.
        int adv = advances                        ? advances[i]
                  : (cp == U'\t' && tabWidth > 0) ? TabAdvance(pen - x, tabWidth)
                                                  : AdvanceOf(dc, f, cp);
        if (drawGlyphs && cp != U'\t' && cp != U'\r' && cp != U'\n')
            BlendGlyph(dc, GetGlyph(f, cp), pen, baseline, color, limit);
        // Drawn even when drawGlyphs is false: DrawText uses that for DT_PREFIXONLY, where the
        // underline is all that appears. The character spacing after the letter is left out of the
        // line.
        if (int(i) == underlineAt)
            FillLine(dc,
                     RECT{pen, baseline + f.underlinePos, pen + adv - dc.s.charExtra,
                          baseline + f.underlinePos + f.underlineThick},
                     color, limit);
        pen += adv;
    }
    int width = pen - x;
    // One line for the whole run, so that it also passes under spaces and tabs without gaps.
    if (drawGlyphs && f.underline)
        FillLine(dc, RECT{x, baseline + f.underlinePos, pen, baseline + f.underlinePos + f.underlineThick}, color,
                 limit);
    if (drawGlyphs && f.strike)
        FillLine(dc, RECT{x, baseline - f.strikePos, pen, baseline - f.strikePos + f.underlineThick}, color, limit);
    return width;
}

} // namespace

// Forgets the cached faces. A face that a font still holds stays alive and usable; it is only no
// longer found by key.
void ReleaseFontCache()
{
    std::lock_guard<std::recursive_mutex> g(g_textLock);
    g_faces.clear();
    g_keptFaces.clear();
}

} // namespace tev::gdi

using namespace tev::gdi;

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    auto f = std::make_shared<Font>();
    f->log = *lf;
    // Forces a terminator, because FaceKey prints the name as a C string.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(Register(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // lf starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a longer name is cut
    // but still terminated.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Uses FcFontList, which returns only fonts that have the family. FcFontMatch would not do, since
// it finds a substitute for nearly any name.
BOOL GdiIsFontFaceInstalled(LPCSTR face)
{
    if (!face || !*face)
        return FALSE;
    std::lock_guard<std::recursive_mutex> g(g_textLock);
    if (!InitLibraries())
        return FALSE;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    BOOL found = set && set->nfont > 0;
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return found;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !tm)
        return FALSE;
    std::lock_guard<std::recursive_mutex> g(g_textLock);
    auto f = FaceOf(*dc);
    if (!f)
        return FALSE;
    *tm = f->tm;
    return TRUE;
}

// Reports the family that was matched, which may differ from the name in the LOGFONT. Sizes and
// results include the terminator.
int GetTextFace(HDC hdc, int size, char* face)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return 0;
    std::lock_guard<std::recursive_mutex> g(g_textLock);
    auto f = FaceOf(*dc);
    if (!f)
        return 0;
    int n = int(f->family.size()) + 1;
    // Without a buffer the result is the size needed: 12 for "DejaVu Sans".
    if (!face)
        return n;
    if (size <= 0)
        return 0;
    // A small buffer gets a cut but terminated name: a size of 8 receives "DejaVu " and the result
    // is 8.
    int k = std::min(n, size);
    std::memcpy(face, f->family.c_str(), size_t(k - 1));
    face[k - 1] = 0;
    return k;
}

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, SIZE* size)
{
    return GetTextExtentExPoint(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size)
{
    return GetTextExtentPoint32(dc, text, count, size);
}

// Measures text on one line, with tabs as wide as spaces. dx and fit count decoded characters, not
// bytes, so a two-byte character takes one dx entry. Null text is accepted with a count of 0 and
// gives a width of 0 at full text height.
BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !size || (!text && count))
        return FALSE;
    std::lock_guard<std::recursive_mutex> g(g_textLock);
    auto f = FaceOf(*dc);
    if (!f)
        return FALSE;
    auto cps = DecodeUtf8(text, count);
    int w = 0, n = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        w += AdvanceOf(*dc, *f, cps[i]);
        if (dx)
            dx[i] = w;
        // With advances 5, 7 and 6 and a maxExtent of 12 the running widths are 5, 12 and 18, so
        // two characters fit; reaching the limit exactly still counts.
        if (w <= maxExtent)
            n = int(i) + 1;
    }
    if (fit)
        *fit = n;
    size->cx = w;
    size->cy = f->tm.tmHeight;
    return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, INT* widths)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !widths || last < first)
        return FALSE;
    std::lock_guard<std::recursive_mutex> g(g_textLock);
    auto f = FaceOf(*dc);
    if (!f)
        return FALSE;
    // The range includes last, so widths needs last - first + 1 entries. These are the font's own
    // advances, without the DC's character spacing.
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = GetGlyph(*f, char32_t(c)).advance;
    return TRUE;
}

BOOL GdiFillSolidRect(HDC hdc, const RECT* rect, COLORREF colour)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !dc->Target() || !rect)
        return FALSE;
    // Shifts the DC's coordinates to those of the target bitmap, which the fill works in.
    const int ox = dc->OffX(), oy = dc->OffY();
    FillBitmapRect(*dc, RECT{rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy},
                   SolidPattern(ColorToPixel(colour)), 0xF0);
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !dc->Target())
        return FALSE;
    int ox = dc->OffX(), oy = dc->OffY();
    RECT limitRect{};
    const RECT* limit = nullptr;
    if (rect) {
        // An opaque rectangle with no text is the usual way to fill with a colour.
        limitRect = RECT{rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy};
        // Filled before the text is looked at, so the rectangle appears even when there is nothing
        // to write.
        if (options & ETO_OPAQUE)
            FillBitmapRect(*dc, limitRect, SolidPattern(ColorToPixel(dc->s.bkColor)), 0xF0);
        if (options & ETO_CLIPPED)
            limit = &limitRect;
    }
    if (!text || count == 0)
        return TRUE;
    std::lock_guard<std::recursive_mutex> g(g_textLock);
    auto f = FaceOf(*dc);
    if (!f)
        return FALSE;
    dc->Touch();
    auto cps = DecodeUtf8(text, int(count));
    std::vector<INT> adv(cps.size());
    // dx replaces the font's advance and the character spacing. Settling all advances first gives
    // the total width that alignment and background need before anything is drawn.
    for (size_t i = 0; i < cps.size(); ++i)
        adv[i] = dx ? dx[i] : AdvanceOf(*dc, *f, cps[i]);
    int width = 0;
    for (INT a : adv)
        width += a;
    UINT align = dc->s.textAlign;
    // In this mode the x and y arguments are ignored and the text starts at the DC's current
    // position.
    if (align & TA_UPDATECP) {
        x = dc->s.position.x;
        y = dc->s.position.y;
    }
    int startX = x;
    // TA_CENTER contains the bit of TA_RIGHT, so it serves as the mask and the whole value is
    // compared; testing a single bit would take centred text for right-aligned.
    switch (align & TA_CENTER) {
    case TA_RIGHT: startX = x - width; break;
    case TA_CENTER: startX = x - width / 2; break;
    default: break;
    }
    int baseline = y;
    // TA_BASELINE likewise contains TA_BOTTOM. By default y is the top of the cell, so an ascent
    // of 15 puts the baseline of text at y = 10 on 25.
    switch (align & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: baseline = y - f->tm.tmDescent; break;
    default: baseline = y + f->tm.tmAscent; break;
    }
    if (align & TA_UPDATECP) {
        // The position moves to the far end of the text, ready for the next call. Centred text
        // leaves it where it was.
        if ((align & TA_CENTER) == TA_LEFT)
            dc->s.position.x = x + width;
        else if ((align & TA_CENTER) == TA_RIGHT)
            dc->s.position.x = x - width;
    }
    int bx = startX + ox, by = baseline + oy;
    // The background is one band of the full cell height, drawn before the glyphs so that they
    // blend over it.
    if (dc->s.bkMode == OPAQUE)
        FillLimited(*dc, RECT{bx, by - f->tm.tmAscent, bx + width, by + f->tm.tmDescent}, ColorToPixel(dc->s.bkColor),
                    limit);
    DrawRun(*dc, *f, bx, by, cps, adv.data(), -1, limit);
    return TRUE;
}

BOOL GdiSetTextCoveragePlane(HDC hdc, BYTE* top, ptrdiff_t pitch)
{
    auto dc = GetDcObj(hdc);
    const Surface* t = dc ? dc->Target() : nullptr;
    if (!t)
        return FALSE;
    // The present bitmap size is stored with the plane for CoverageFits to compare later. Only the
    // pointer is kept, so the memory must outlive its use by the DC; a null top switches the plane
    // off.
    dc->coverage = top ? Dc::CoveragePlane{top, pitch, t->width, t->height} : Dc::CoveragePlane{};
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count)
{
    if (!text)
        return FALSE;
    // ExtTextOut takes an unsigned count, so a negative one, meaning text up to the terminator,
    // has to be resolved here.
    return ExtTextOut(dc, x, y, 0, nullptr, text, count < 0 ? UINT(std::strlen(text)) : UINT(count), nullptr);
}

// ---- DrawText ----

namespace {

// One output line of DrawText. underlineAt indexes the characters of text, with -1 for none; width
// is filled in after any ellipsis has been applied.
struct Line {
    std::u32string text;
    int underlineAt = -1;
    int width = 0;
};

// Removes '&' prefixes: "&&" is a literal '&', "&x" underlines x.
std::u32string StripPrefix(const std::u32string& in, int& underlineAt)
{
    std::u32string out;
    underlineAt = -1;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == U'&' && i + 1 < in.size()) {
            ++i;
            // The index is that of the output, where the letter is about to land: "E&xit" gives
            // "Exit" with 1. With several prefixes the last one wins.
            if (in[i] != U'&')
                underlineAt = int(out.size());
        } else if (in[i] == U'&') {
            // An ampersand at the very end has nothing to mark and is dropped.
            continue;
        }
        out += in[i];
    }
    return out;
}

// Shortens s until it fits maxWidth with "..." in place of what was removed. The dots themselves
// are never dropped, so the result can still be too wide in a very narrow rectangle.
std::u32string Ellipsize(Dc& dc, FontFace& f, const std::u32string& s, int maxWidth, bool path, int& underlineAt,
                         int tabWidth)
{
    const std::u32string dots = U"...";
    if (Measure(dc, f, s, tabWidth) <= maxWidth)
        return s;
    if (path) {
        size_t slash = s.find_last_of(U"\\/");
        // Without a separator, or with the only one at the very start, there is no leading part to
        // shorten and the text is cut at its end instead.
        if (slash != std::u32string::npos && slash > 0) {
            std::u32string head = s.substr(0, slash), tail = s.substr(slash);
            // Eats the directory from its right end and keeps the file name: "C:\music\song.mp3"
            // may become "C:\mu...\song.mp3".
            while (!head.empty()) {
                head.pop_back();
                if (Measure(dc, f, head + dots + tail, tabWidth) <= maxWidth) {
                    // Past the cut the old index would point at a dot or a shifted letter, so the
                    // underline is given up.
                    if (underlineAt >= int(head.size()))
                        underlineAt = -1;
                    return head + dots + tail;
                }
            }
            underlineAt = -1;
            // Even without a directory the name did not fit; it is returned whole and left to the
            // clipping.
            return dots + tail;
        }
    }
    std::u32string head = s;
    while (!head.empty() && Measure(dc, f, head + dots, tabWidth) > maxWidth)
        head.pop_back();
    if (underlineAt >= int(head.size()))
        underlineAt = -1;
    return head + dots;
}

// Splits a paragraph at spaces so each line fits width. A word wider than
// the width keeps a line of its own, or, like an edit control does
// (breakWords), is broken between characters.
void WrapParagraph(Dc& dc, FontFace& f, const std::u32string& para, int underlineAt, int width, bool breakWords,
                   std::vector<Line>& out)
{
    size_t start = 0;
    while (true) {
        if (start >= para.size()) {
            // An empty paragraph still yields a line, which keeps blank lines in the source text.
            if (start == 0)
                out.push_back(Line{});
            return;
        }
        size_t end = start, lastBreak = std::u32string::npos;
        int w = 0;
        while (end < para.size()) {
            int a = AdvanceOf(dc, f, para[end]);
            if (para[end] == U' ')
                lastBreak = end;
            // The first character is accepted however wide it is, so each pass moves forward even
            // at a width of 0. Spaces may hang over the edge, as they are trimmed from the line
            // afterwards.
            if (w + a > width && end > start && para[end] != U' ') {
                break;
            }
            w += a;
            ++end;
        }
        size_t lineEnd = end, next = end;
        if (end < para.size()) {
            // At 10 pixels a character and a width of 50, "abc defgh" stops at the 'e', goes back
            // to the space at 3, and gives "abc" and then "defgh".
            if (lastBreak != std::u32string::npos && lastBreak > start) {
                lineEnd = lastBreak;
                next = lastBreak + 1;
            } else if (breakWords) {
                lineEnd = next = end;
            } else {
                // No break before: the word runs to the next space.
                size_t sp = para.find(U' ', end);
                lineEnd = sp == std::u32string::npos ? para.size() : sp;
                next = sp == std::u32string::npos ? para.size() : sp + 1;
            }
        }
        Line line;
        line.text = para.substr(start, lineEnd - start);
        // Trailing spaces would otherwise count in the width and push centred or right-aligned
        // lines off their place.
        while (!line.text.empty() && line.text.back() == U' ')
            line.text.pop_back();
        // Changes the index from the paragraph to the line, and only the line that holds the
        // character gets it.
        if (underlineAt >= int(start) && underlineAt < int(lineEnd))
            line.underlineAt = underlineAt - int(start);
        out.push_back(std::move(line));
        start = next;
        // A line after a wrap starts at a word, however many spaces stood at the break.
        while (start < para.size() && para[start] == U' ')
            ++start;
        if (start >= para.size())
            return;
    }
}

} // namespace

// Decodes the text, splits it into paragraphs, strips prefixes, wraps, shortens and measures, and
// only then draws, so DT_CALCRECT and real drawing share the same layout. Returns the text height,
// or 0 on failure.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !rect || !text)
        return 0;
    std::lock_guard<std::recursive_mutex> g(g_textLock);
    auto f = FaceOf(*dc);
    if (!f)
        return 0;
    std::u32string all = DecodeUtf8(text, count);
    int lineHeight = f->tm.tmHeight + ((format & DT_EXTERNALLEADING) ? f->tm.tmExternalLeading : 0);
    if (all.empty()) {
        // No text: a single line still has its height, a multi-line block none.
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top + ((format & DT_SINGLELINE) ? lineHeight : 0);
        }
        return lineHeight;
    }
    int width = rect->right - rect->left;
    // With DT_TABSTOP the second byte of format holds the tab length in characters; zero falls
    // back to 8.
    int tabChars = (format & DT_TABSTOP) ? int((format >> 8) & 0xFF) : 8;
    if (tabChars <= 0)
        tabChars = 8;
    // A tab width of 0 tells Measure and DrawRun not to expand. With an average character of 6
    // pixels the default stops are 48 apart.
    int tabWidth = (format & DT_EXPANDTABS) ? std::max(1, tabChars * f->tm.tmAveCharWidth) : 0;

    // Paragraphs (lines of the source text).
    std::vector<std::u32string> paras;
    if (format & DT_SINGLELINE) {
        paras.push_back(all);
    } else {
        std::u32string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == U'\r' || all[i] == U'\n') {
                paras.push_back(cur);
                cur.clear();
                // A CR LF pair is one break, while a lone CR or LF also ends a line. Text ending
                // in a break leaves an empty last paragraph, which counts in the height.
                if (all[i] == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n')
                    ++i;
            } else {
                cur += all[i];
            }
        }
        paras.push_back(cur);
    }
    std::vector<Line> lines;
    for (auto& p : paras) {
        int ul = -1;
        std::u32string t = (format & DT_NOPREFIX) ? p : StripPrefix(p, ul);
        // The ampersands are gone already; only the underline is suppressed.
        if (format & DT_HIDEPREFIX)
            ul = -1;
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            WrapParagraph(*dc, *f, t, ul, width, (format & DT_EDITCONTROL) != 0, lines);
        } else {
            Line l;
            l.text = t;
            l.underlineAt = ul;
            lines.push_back(std::move(l));
        }
    }
    bool ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    int maxWidth = 0;
    for (auto& l : lines) {
        // Comes after the wrapping and before the measuring, so that each line is aligned by the
        // text really shown.
        if (ellipsis)
            l.text = Ellipsize(*dc, *f, l.text, width, (format & DT_PATH_ELLIPSIS) != 0, l.underlineAt, tabWidth);
        l.width = Measure(*dc, *f, l.text, tabWidth);
        maxWidth = std::max(maxWidth, l.width);
    }
    int textHeight = int(lines.size()) * lineHeight;
    // Only right and bottom change, and nothing is drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        // Vertical placement applies to single lines only: a 16-pixel line in a 40-pixel rectangle
        // starts 12 below its top. Text taller than the rectangle gets a negative offset and
        // sticks out on both sides.
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - textHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - textHeight;
    }
    // Without a bitmap there is nothing to draw on, but the height is still a valid answer.
    if (!dc->Target())
        return textHeight;
    dc->Touch();
    int ox = dc->OffX(), oy = dc->OffY();
    RECT limitRect{rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy};
    const RECT* limit = (format & DT_NOCLIP) ? nullptr : &limitRect;
    bool prefixOnly = format & DT_PREFIXONLY;
    int y = top;
    for (auto& l : lines) {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - l.width;
        // Lines are laid out by their tops, while DrawRun wants the baseline, one ascent lower.
        int bx = x + ox, by = y + oy + f->tm.tmAscent;
        if (dc->s.bkMode == OPAQUE && !prefixOnly)
            FillLimited(*dc, RECT{bx, y + oy, bx + l.width, y + oy + lineHeight}, ColorToPixel(dc->s.bkColor), limit);
        DrawRun(*dc, *f, bx, by, l.text, nullptr, l.underlineAt, limit, !prefixOnly, tabWidth);
        y += lineHeight;
    }
    // With these flags the result is the distance from the rectangle's top to the text's bottom,
    // 12 + 16 = 28 in a 40-pixel rectangle. For multi-line text top equals rect->top and the
    // offset is zero.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return (top - rect->top) + textHeight;
    return textHeight;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig leaks a block while parsing its configuration; nothing of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

// Lists the scalable families, sorted and without repeats regardless of case. An empty list means
// that the libraries could not start or that no such font was found.
std::vector<std::string> ListFontFamilies()
{
    std::vector<std::string> families;
    {
        std::lock_guard<std::recursive_mutex> lock(tev::gdi::g_textLock);
        if (!tev::gdi::InitLibraries())
            return families;
    }
    FcPattern* pattern = FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, nullptr);
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = pattern && wanted ? FcFontList(nullptr, pattern, wanted) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // The string belongs to the font set, so it is copied into the list before the set is
        // destroyed.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            families.emplace_back(reinterpret_cast<const char*>(family));
    }
    if (set)
        FcFontSetDestroy(set);
    if (wanted)
        FcObjectSetDestroy(wanted);
    if (pattern)
        FcPatternDestroy(pattern);
    auto lessNoCase = [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; };
    auto sameNoCase = [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; };
    // std::unique removes only neighbours, so the sort has to come first and ignore case in the
    // same way as the comparison for equality.
    std::sort(families.begin(), families.end(), lessNoCase);
    families.erase(std::unique(families.begin(), families.end(), sameNoCase), families.end());
    return families;
}
