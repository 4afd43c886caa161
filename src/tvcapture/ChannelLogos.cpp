// The channel logos: three built-in pictures and the named logos, all cut
// from one atlas bitmap whose cells "Bitmaps/Default/logo.ini" describes.
#include "tvcapture/ChannelListStore.h"

#include "core/SpecialFolders.h"
#include "pictures/DIB.h"
#include "platform/profile/Profile.h"
#include "transport/controls/SkinBitmaps.h"
#include "transport/controls/SkinPictures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kAtlasSection = "Base";
// Longest logo name kept, in bytes; the read buffer is one larger for the terminator, and a longer
// name is cut.
constexpr size_t kLogoNameLimit = 99;

// "ChannelID%2d%2d" with every blank a '0': column 3, row 5 is ChannelID0305.
std::string LogoCellKey(int column, int row)
{
    char key[32];
    std::snprintf(key, sizeof key, "ChannelID%2d%2d", column, row);
    std::replace(key, key + std::strlen(key), ' ', '0');
    return key;
}

// Upper case of the ASCII letters; the bytes of multibyte characters stay whole.
std::string LogoUpperCase(const char* text)
{
    std::string upper = text;
    for (char& c : upper)
        if (static_cast<unsigned char>(c) < 0x80)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool IsRadioEntry(const CHANNEL_LIST_ENTRY& entry)
{
    return (entry.flags & CHANNEL_FLAG_RADIO) != 0;
}

} // namespace

// Appends to m_logos without emptying it, so a second load needs ReleaseLogos first or the named
// logos would be held twice. Without the bitmap nothing changes, and the entries keep their logo
// ids.
void CChannelListStore::LoadLogoAtlas()
{
    const std::unique_ptr<CDIB> atlas = LoadDibFromFile(ProgramFilePath("bitmaps/Default/dvblogo.bmp"));
    if (!atlas)
        return;
    const std::string ini = ProgramFilePath("Bitmaps/Default/logo.ini");
    auto readInt = [&ini](const char* key, int fallback) {
        return int(GetPrivateProfileInt(kAtlasSection, key, fallback, ini.c_str()));
    };
    // A missing count reads as 0 and leaves the loops without cells. With CountX 3, CountY 8 and
    // LastLine 5, columns 0 and 1 give rows 0 to 7 and column 2 gives rows 0 to 4.
    const int columns = readInt("CountX", 0), rows = readInt("CountY", 0), lastLine = readInt("LastLine", 0);
    const int width = readInt("DimX", 0), height = readInt("DimY", 0);
    // The last column holds LastLine cells.
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows && !(x + 1 == columns && y == lastLine); ++y) {
            const std::string key = LogoCellKey(x, y);
            // A cell without a key reads as -1 and is skipped just like one marked -1.
            const int value = readInt(key.c_str(), -1);
            if (value == -1)
                continue;
            // A cell the ini places outside the bitmap has no picture to cut.
            auto image = std::make_unique<CDIB>();
            // The last four arguments are left, top, right and bottom. With cells of 40 by 30,
            // column 2, row 1 is cut from (80, 30) to (120, 60).
            if (!BlitDibSection(image.get(), atlas.get(), x * width, y * height, (x + 1) * width, y * height + height) ||
                !image->GetHeader())
                continue;
            // If several cells carry the same built-in value, the last one read stays and the
            // earlier picture is freed.
            switch (value) {
            case CHANNEL_LOGO_TV: m_tvLogo = std::move(image); break;
            case CHANNEL_LOGO_RADIO: m_radioLogo = std::move(image); break;
            case CHANNEL_LOGO_THIRD:
            case CHANNEL_LOGO_THIRD + 1: m_thirdLogo = std::move(image); break;
            default: {
                DVB_LOGO logo;
                logo.value = value;
                char name[kLogoNameLimit + 1] = {};
                // The name stands under the cell's key with "sz" added, such as ChannelID0305sz.
                // Without that key the name is empty.
                GetPrivateProfileString(kAtlasSection, (key + "sz").c_str(), "", name, sizeof name, ini.c_str());
                std::snprintf(logo.name, sizeof logo.name, "%s", name);
                logo.image = std::move(image);
                m_logos.push_back(std::move(logo));
            }
            }
        }
    // Must come after the cells are read, because the assignment searches m_logos. Channels whose
    // id already names a logo keep it.
    for (const auto& entry : m_entries)
        if (entry->type == CHANNEL_ENTRY_CHANNEL && entry->logoId < kFirstNamedLogoId)
            AssignChannelLogo(entry.get());
}

void CChannelListStore::ReleaseLogos()
{
    while (!m_logos.empty())
        m_logos.pop_back();
    m_tvLogo.reset();
    m_radioLogo.reset();
    m_thirdLogo.reset();
}

// True if a named logo was found. Otherwise a channel is left with the TV or radio default, and
// other entry types with no logo.
bool CChannelListStore::AssignChannelLogo(CHANNEL_LIST_ENTRY* entry) const
{
    if (!entry)
        return false;
    if (entry->type != CHANNEL_ENTRY_CHANNEL) {
        entry->logoId = CHANNEL_LOGO_NONE;
        return false;
    }
    // The default replaces the old id before the search, so the value comparison below tests the
    // default id, never the one the entry came with. The first match in m_logos wins.
    entry->logoId = IsRadioEntry(*entry) ? CHANNEL_LOGO_RADIO : CHANNEL_LOGO_TV;
    for (const DVB_LOGO& logo : m_logos)
        if (logo.value == entry->logoId || strcasecmp(logo.name, entry->name) == 0) {
            entry->logoId = logo.value;
            return true;
        }
    return false;
}

// The picture stays owned by the store, so the pointer is good only until ReleaseLogos or a
// replacement of that logo.
CDIB* CChannelListStore::GetChannelLogo(const CHANNEL_LIST_ENTRY* entry) const
{
    if (!entry)
        return nullptr;
    const bool radio = IsRadioEntry(*entry);
    CDIB* defaultImage = radio ? m_radioLogo.get() : m_tvLogo.get();
    CDIB* image = entry->logoId == CHANNEL_LOGO_TV      ? m_tvLogo.get()
                  : entry->logoId == CHANNEL_LOGO_RADIO ? m_radioLogo.get()
                  : entry->logoId == CHANNEL_LOGO_THIRD ? m_thirdLogo.get()
                                                        : nullptr;
    // Satellite channels keep the logo their id names even under another name.
    const bool byValue = GetDeviceKindCode() == DEVICE_KIND_DVB_S;
    const DVB_LOGO* match = nullptr;
    // There is no break, so the last matching logo in m_logos wins. Names are compared whole here,
    // without regard to case.
    for (const DVB_LOGO& logo : m_logos)
        if (strcasecmp(logo.name, entry->name) == 0 || (byValue && logo.value == entry->logoId))
            match = &logo;
    if (match)
        return match->image ? match->image.get() : defaultImage;
    if (!radio) {
        // The longest logo name the channel's name contains: "News 24 HD" shows "News 24", not "News".
        const std::string name = LogoUpperCase(entry->name);
        size_t longest = 0;
        for (const DVB_LOGO& logo : m_logos) {
            const size_t length = std::strlen(logo.name);
            // The strict comparison keeps the earlier of two equally long names. It also shuts out
            // empty names, which would otherwise be found in any channel name.
            if (length > longest && name.find(LogoUpperCase(logo.name)) != std::string::npos) {
                longest = length;
                match = &logo;
            }
        }
        if (match && match->image)
            image = match->image.get();
    }
    return image ? image : defaultImage;
}
