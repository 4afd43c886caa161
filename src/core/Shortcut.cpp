/*
 * Reads and writes shell link files byte by byte and keeps one link's fields in CShortcut. Load
 * reads the file into memory, ParseLink fills a LinkData through the bounds-checked Reader, and
 * Load then picks one target from the candidates found. Create copies a description into the
 * object, and Save lets BuildLink lay out the bytes with Writer before they replace the file.
 * ParseLink and BuildLink must agree on offsets and section order, since the link info and strings
 * carry no markers.
 */
#include "core/Shortcut.h"

#include "core/TextFormat.h"
#include "platform/mmio/FileSystem.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Shell link file layout (little-endian throughout).
constexpr uint32_t kHeaderSize = 0x4C;
constexpr BYTE kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t HasLinkTargetIDList = 0x1;
constexpr uint32_t HasLinkInfo = 0x2;
constexpr uint32_t HasName = 0x4;
constexpr uint32_t HasRelativePath = 0x8;
constexpr uint32_t HasWorkingDir = 0x10;
constexpr uint32_t HasArguments = 0x20;
constexpr uint32_t HasIconLocation = 0x40;
constexpr uint32_t IsUnicode = 0x80;
// These two belong to the flag word inside the link info, not to the header's, which is why 0x1
// and 0x2 appear a second time.
constexpr uint32_t VolumeIDAndLocalBasePath = 0x1;
constexpr uint32_t CommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr uint32_t EnvironmentVariableDataBlock = 0xA0000001;

// A number outside the data reads as 0 and a text stops at the end of the data, so a truncated
// file gives empty fields. It holds a reference, so the vector must outlive the Reader.
class Reader {
public:
    explicit Reader(const std::vector<BYTE>& data) : m_data(data) {}
    // Compares n with the space left, as pos + n could wrap around. With n = 0, a pos exactly at
    // the end still passes.
    bool Has(size_t pos, size_t n) const { return pos <= m_data.size() && n <= m_data.size() - pos; }
    uint16_t U16(size_t pos) const { return Has(pos, 2) ? uint16_t(m_data[pos] | m_data[pos + 1] << 8) : 0; }
    uint32_t U32(size_t pos) const
    {
        return Has(pos, 4) ? uint32_t(m_data[pos]) | uint32_t(m_data[pos + 1]) << 8 | uint32_t(m_data[pos + 2]) << 16 |
                                 uint32_t(m_data[pos + 3]) << 24
                           : 0;
    }
    // A zero-terminated 8-bit text within [pos, end).
    std::string Ansi(size_t pos, size_t end) const
    {
        std::string s;
        for (size_t i = pos; i < end && i < m_data.size() && m_data[i]; ++i)
            s += char(m_data[i]);
        return AnsiToUtf8(s);
    }
    std::string Wide(size_t pos, size_t end) const
    {
        std::u16string s;
        for (size_t i = pos; i + 1 < end && i + 1 < m_data.size(); i += 2) {
            char16_t c = char16_t(U16(i));
            if (!c)
                break;
            s += c;
        }
        return Utf16ToUtf8(s);
    }

private:
    const std::vector<BYTE>& m_data;
};

// What ParseLink found, kept apart from CShortcut so that a link that fails to parse leaves the
// object as it was. localPath, networkPath, envTarget and relativePath are rival sources for the
// target.
struct LinkData {
    uint32_t flags = 0;
    int32_t iconIndex = 0;
    uint32_t showCommand = SW_SHOWNORMAL;
    uint16_t hotKey = 0;
    std::string localPath, networkPath, envTarget;
    std::string name, relativePath, workingDir, arguments, iconLocation;
};

// The offsets in the link info's header count from start, those of the network part from that
// part's own start. A text offset beyond end gives an empty text.
bool ParseLinkInfo(const Reader& r, size_t start, size_t size, LinkData& link)
{
    size_t end = start + size;
    uint32_t headerSize = r.U32(start + 4);
    uint32_t flags = r.U32(start + 8);
    if (headerSize < 0x1C || headerSize > size)
        return false;
    std::string suffix;
    uint32_t suffixOffset = r.U32(start + 24);
    // A header of at least 0x24 bytes also has offsets of 16-bit texts at 28 and 32. Those are
    // preferred when set, because the 8-bit copies may have lost characters.
    if (headerSize >= 0x24 && r.U32(start + 32))
        suffix = r.Wide(start + r.U32(start + 32), end);
    else if (suffixOffset)
        suffix = r.Ansi(start + suffixOffset, end);
    if (flags & VolumeIDAndLocalBasePath) {
        if (headerSize >= 0x24 && r.U32(start + 28))
            link.localPath = r.Wide(start + r.U32(start + 28), end);
        else
            link.localPath = r.Ansi(start + r.U32(start + 16), end);
        link.localPath += suffix;
    }
    if (flags & CommonNetworkRelativeLinkAndPathSuffix) {
        size_t net = start + r.U32(start + 20);
        uint32_t netNameOffset = r.U32(net + 8);
        std::string netName = netNameOffset > 0x14 && r.U32(net + 20) ? r.Wide(net + r.U32(net + 20), end)
                                                                      : r.Ansi(net + netNameOffset, end);
        if (!netName.empty())
            link.networkPath = suffix.empty() ? netName : netName + "\\" + suffix;
    }
    return true;
}

// Takes the sections in file order, with pos on the start of the next one. When it returns false,
// link may be half filled.
bool ParseLink(const std::vector<BYTE>& data, LinkData& link)
{
    Reader r(data);
    if (!r.Has(0, kHeaderSize) || r.U32(0) != kHeaderSize || std::memcmp(data.data() + 4, kLinkClsid, 16) != 0)
        return false;
    link.flags = r.U32(20);
    link.iconIndex = int32_t(r.U32(56));
    link.showCommand = r.U32(60);
    link.hotKey = r.U16(64);
    size_t pos = kHeaderSize;
    if (link.flags & HasLinkTargetIDList) {
        size_t idSize = r.U16(pos);
        pos += 2 + idSize;
        if (!r.Has(pos, 0))
            return false;
    }
    if (link.flags & HasLinkInfo) {
        uint32_t size = r.U32(pos);
        if (size < 0x1C || !r.Has(pos, size) || !ParseLinkInfo(r, pos, size, link))
            return false;
        pos += size;
    }
    const bool unicode = link.flags & IsUnicode;
    // The strings follow one another without tags, so this order has to stay the file's order.
    // BuildLink writes four of them in the same order and leaves out the relative path.
    const std::pair<uint32_t, std::string*> strings[] = {{HasName, &link.name},
                                                         {HasRelativePath, &link.relativePath},
                                                         {HasWorkingDir, &link.workingDir},
                                                         {HasArguments, &link.arguments},
                                                         {HasIconLocation, &link.iconLocation}};
    for (const auto& [flag, field] : strings) {
        if (!(link.flags & flag))
            continue;
        // The count is in characters and no zero follows the text. A count of 5 takes 10 bytes in
        // a Unicode link and 5 in an 8-bit one, so pos moves by 12 or 7.
        size_t count = r.U16(pos);
        size_t bytes = unicode ? count * 2 : count;
        if (!r.Has(pos + 2, bytes))
            return false;
        if (unicode) {
            std::u16string s;
            for (size_t i = 0; i < count; ++i)
                s += char16_t(r.U16(pos + 2 + i * 2));
            *field = Utf16ToUtf8(s);
        } else {
            *field = AnsiToUtf8(std::string(reinterpret_cast<const char*>(data.data() + pos + 2), bytes));
        }
        pos += 2 + bytes;
    }
    // Extra data: only the environment-variable target is of use here.
    while (r.Has(pos, 4)) {
        // A block's size includes the size field itself. Less than 8 cannot hold size and
        // signature and ends the loop, as the closing zero does; a damaged block ends it too,
        // without failing the link.
        uint32_t size = r.U32(pos);
        if (size < 8 || !r.Has(pos, size))
            break;
        // 0x314 is 788: 8 bytes of size and signature, 260 for the 8-bit path and 520 for the
        // 16-bit one, which hence starts at 268.
        if (r.U32(pos + 4) == EnvironmentVariableDataBlock && size >= 0x314) {
            link.envTarget = r.Wide(pos + 268, pos + 268 + 520);
            if (link.envTarget.empty())
                link.envTarget = r.Ansi(pos + 8, pos + 268);
        }
        pos += size;
    }
    return true;
}

// Replaces %NAME% with the environment's value, pairing percent signs from left to right. With
// HOME set to "/h", "%HOME%/a" becomes "/h/a". An unknown name stays with its percent signs, and
// so do "%%" and a sign without a partner.
std::string ExpandLinkEnvironment(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('%', i);
        size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : getenv(name.c_str());
        out += value ? std::string(value) : text.substr(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

class Writer {
public:
    void U16(uint32_t v)
    {
        m_data.push_back(BYTE(v));
        m_data.push_back(BYTE(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_data.push_back(BYTE(v >> (8 * i)));
    }
    void U64(uint64_t v)
    {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    void Bytes(const void* p, size_t n)
    {
        const BYTE* b = static_cast<const BYTE*>(p);
        m_data.insert(m_data.end(), b, b + n);
    }
    void Put32(size_t pos, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_data[pos + size_t(i)] = BYTE(v >> (8 * i));
    }
    // 8-bit copy for old readers: characters outside ASCII become '?'.
    void AnsiZ(const std::string& s)
    {
        // Continuation bytes are skipped, so a character gives one '?' however many UTF-8 bytes it
        // has: the two bytes C3 A9 become a single '?'.
        for (unsigned char c : s)
            if (c < 0x80)
                m_data.push_back(c);
            else if ((c & 0xC0) != 0x80)
                m_data.push_back('?');
        m_data.push_back(0);
    }
    void WideZ(const std::string& s)
    {
        for (char16_t c : Utf8ToUtf16(s))
            U16(c);
        U16(0);
    }
    void CountedWide(const std::string& s)
    {
        std::u16string w = Utf8ToUtf16(s);
        // The count has 16 bits. Without the cut, a text of 65536 units would be counted as 0 and
        // its characters read as the next section.
        if (w.size() > 0xFFFF)
            w.resize(0xFFFF);
        U16(uint32_t(w.size()));
        for (char16_t c : w)
            U16(c);
    }
    size_t Size() const { return m_data.size(); }
    const std::vector<BYTE>& Data() const { return m_data; }

private:
    std::vector<BYTE> m_data;
};

std::vector<BYTE> BuildLink(const std::string& target, const std::string& workingDir, const std::string& description,
                            const std::string& iconFile, int32_t iconIndex, const std::string& arguments, DWORD hotKey,
                            DWORD showCommand)
{
    uint32_t flags = IsUnicode;
    if (!target.empty())
        flags |= HasLinkInfo;
    if (!description.empty())
        flags |= HasName;
    if (!workingDir.empty())
        flags |= HasWorkingDir;
    if (!arguments.empty())
        flags |= HasArguments;
    if (!iconFile.empty())
        flags |= HasIconLocation;

    uint32_t attributes = FILE_ATTRIBUTE_NORMAL;
    uint32_t fileSize = 0;
    struct stat st {};
    // The target need not exist: when stat fails, the link is still written, with normal
    // attributes and size 0. The size field holds the low 32 bits.
    if (!target.empty() && stat(target.c_str(), &st) == 0) {
        attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0x20; // archive
        fileSize = S_ISDIR(st.st_mode) ? 0 : uint32_t(st.st_size);
    }

    Writer w;
    // These writes add up to 76 bytes, the 0x4C announced first. ParseLink depends on the
    // positions: flags at 20, icon index at 56, show command at 60, hot key at 64.
    w.U32(kHeaderSize);
    w.Bytes(kLinkClsid, 16);
    w.U32(flags);
    w.U32(attributes);
    w.U64(0); // creation, access and write times: not recorded
    w.U64(0);
    w.U64(0);
    w.U32(fileSize);
    w.U32(uint32_t(iconIndex));
    w.U32(showCommand);
    w.U16(hotKey & 0xFFFF);
    w.U16(0);
    w.U32(0);
    w.U32(0);

    // Offsets count from start. For the target "/a/b" the 36-byte header and 17-byte volume block
    // put the 8-bit path at 53, its suffix at 58, the 16-bit path at 59, its suffix at 69, and the
    // whole size is 71.
    if (flags & HasLinkInfo) {
        size_t start = w.Size();
        const uint32_t headerSize = 0x24;
        w.U32(0); // LinkInfoSize, patched below
        w.U32(headerSize);
        w.U32(VolumeIDAndLocalBasePath);
        w.U32(headerSize); // VolumeIDOffset
        w.U32(0);          // LocalBasePathOffset, patched
        w.U32(0);          // CommonNetworkRelativeLinkOffset
        w.U32(0);          // CommonPathSuffixOffset, patched
        w.U32(0);          // LocalBasePathOffsetUnicode, patched
        w.U32(0);          // CommonPathSuffixOffsetUnicode, patched
        // VolumeID: a fixed drive without serial number or label.
        w.U32(0x11);
        w.U32(3);
        w.U32(0);
        w.U32(0x10);
        w.Bytes("", 1);
        w.Put32(start + 16, uint32_t(w.Size() - start));
        w.AnsiZ(target);
        w.Put32(start + 24, uint32_t(w.Size() - start));
        w.Bytes("", 1);
        w.Put32(start + 28, uint32_t(w.Size() - start));
        w.WideZ(target);
        w.Put32(start + 32, uint32_t(w.Size() - start));
        w.U16(0);
        w.Put32(start, uint32_t(w.Size() - start));
    }
    if (flags & HasName)
        w.CountedWide(description);
    if (flags & HasWorkingDir)
        w.CountedWide(workingDir);
    if (flags & HasArguments)
        w.CountedWide(arguments);
    if (flags & HasIconLocation)
        w.CountedWide(iconFile);
    w.U32(0); // terminal block
    return w.Data();
}

bool ReadFileBytes(const std::string& path, std::vector<BYTE>& data)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Written beside the link and renamed over it, so a failed write never
// leaves half a link.
bool WriteFileAtomically(const std::string& path, const std::vector<BYTE>& data)
{
    // The process id keeps two programs saving the same link from sharing a temporary file. It
    // stays in the link's own folder because rename cannot cross file systems.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        // Flushed before the test, as a full disk may show only when the buffered bytes go out.
        // The end of the block closes the file before the rename.
        f.flush();
        if (!f) {
            f.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

CShortcut::CShortcut() = default;

CShortcut::CShortcut(const char* linkFile, bool load)
{
    if (linkFile)
        m_linkFile = linkFile;
    if (load)
        Load();
}

CShortcut::~CShortcut() { DestroyIcons(); }

void CShortcut::DestroyIcons()
{
    // The program has no icon images of its own yet: the handles stay null.
    m_largeIcon = nullptr;
    m_smallIcon = nullptr;
}

// Nothing in the object changes until the file has been read and parsed. A path of MAX_PATH
// characters or more is refused.
bool CShortcut::Load()
{
    if (m_linkFile.empty() || m_linkFile.size() >= size_t(MAX_PATH))
        return false;
    std::vector<BYTE> data;
    LinkData link;
    if (!ReadFileBytes(m_linkFile, data) || !ParseLink(data, link))
        return false;

    // Network path first, as the shell's "UNC priority" asks.
    if (!link.networkPath.empty())
        m_target = link.networkPath;
    else if (!link.localPath.empty())
        m_target = link.localPath;
    else if (!link.envTarget.empty())
        m_target = ExpandLinkEnvironment(link.envTarget);
    else if (!link.relativePath.empty())
        m_target = (std::filesystem::path(m_linkFile).parent_path() / link.relativePath).lexically_normal().string();
    else
        m_target.clear();
    m_workingFolder = link.workingDir;
    m_description = link.name;
    m_arguments = link.arguments;
    if (!link.iconLocation.empty()) {
        m_iconFile = ExpandLinkEnvironment(link.iconLocation);
        m_iconIndex = link.iconIndex;
    } else {
        m_iconFile.clear();
        m_iconIndex = 0;
    }
    // LoadIcon falls back on m_target, so target and icon file have to be set before it. If it
    // fails, the new texts stay while hot key and show command keep their former values.
    if (!LoadIcon())
        return false;
    m_hotKey = link.hotKey;
    m_showCommand = link.showCommand;
    return true;
}

// The icon location: the link's own, else the target's first icon. Without
// either there is no icon and the step fails.
bool CShortcut::LoadIcon()
{
    DestroyIcons();
    if (!m_iconFile.empty())
        return true;
    std::error_code ec;
    if (!m_target.empty() && std::filesystem::exists(m_target, ec)) {
        m_iconFile = m_target;
        m_iconIndex = 0;
        return true;
    }
    return false;
}

// The fields keep the new values even when the save fails. m_modified has to be set before Save,
// which otherwise returns without writing.
bool CShortcut::Create(const ShortcutDesc& desc)
{
    m_linkFile = desc.linkFile;
    m_target = desc.target;
    m_workingFolder = desc.workingFolder;
    m_description = desc.description;
    m_iconFile = desc.iconFile;
    m_arguments = desc.arguments;
    m_iconIndex = desc.iconIndex;
    m_hotKey = desc.hotKey;
    m_showCommand = desc.showCommand;
    m_modified = 1;
    return Save();
}

// An object that was merely loaded has nothing to write and succeeds. After a failed write
// m_modified stays set, so a later call tries again.
bool CShortcut::Save()
{
    if (!m_modified)
        return true;
    if (m_linkFile.empty())
        return false;
    auto data = BuildLink(m_target, m_workingFolder, m_description, m_iconFile, m_iconIndex, m_arguments, m_hotKey,
                          m_showCommand);
    if (!WriteFileAtomically(m_linkFile, data))
        return false;
    m_modified = 0;
    return true;
}
