/*
 * Turns hive text into a tree of RegistryNode and back. ParseHive goes line by line: a header
 * selects the current key through AddSubkey, and a value line is read by ReadQuoted and ParseData
 * into that key. SerializeHive walks the tree depth first, with AppendData choosing the text form
 * of each value. The two directions mirror each other, so a change to one form needs its
 * counterpart, or data changes on its way through the file. Nothing here locks; Registry.cpp
 * guards the trees with its own mutex.
 */
#include "platform/registry/HiveFile.h"

#include "platform/registry/CaseFold.h"
#include "platform/win32/HexDigits.h"
#include "platform/win32/MachineRoot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tev::platform {

namespace {

// Win32 registry type numbers. They also appear in files as the N of hex(N), so they are part of
// the format.
constexpr DWORD kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7, kQword = 11;

// Line breaks must be escaped because ParseHive splits the text into lines before it looks at
// quotes. Byte 0x1B becomes \x1b, while bytes from 0x80 up pass through and keep UTF-8 readable.
// The loop variable is unsigned so that those bytes do not compare as below 0x20.
void AppendQuoted(std::string& out, std::string_view text)
{
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Reads a quoted text at text[pos] (the opening quote); pos ends after the
// closing quote.
bool ReadQuoted(std::string_view text, size_t& pos, std::string& out)
{
    // A false result may leave part of the text in out, so callers must not use it then.
    out.clear();
    if (pos >= text.size() || text[pos] != '"')
        return false;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= text.size())
            return false;
        switch (text[pos]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'x': {
            // Both digits must lie inside the text; pos is still on the 'x' here.
            if (pos + 2 >= text.size())
                return false;
            int hi = HexDigitValue(text[pos + 1]), lo = HexDigitValue(text[pos + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default: out += text[pos];
        }
    }
    return false;
}

// Commas and spaces may stand between bytes but not inside one: "01,02" and "0102" both give two
// bytes, "1,02" fails. Empty text succeeds with no bytes, which is how an empty binary value reads
// back.
bool ParseHexBytes(std::string_view text, std::string& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ',' || text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return false;
        int hi = HexDigitValue(text[i]), lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// The length must match exactly, so "dword:3" is refused. Callers ask for at most 16 digits, which
// is what 64 bits can hold.
bool ParseHexNumber(std::string_view text, unsigned long long& value, size_t digits)
{
    if (text.size() != digits)
        return false;
    value = 0;
    for (char c : text) {
        int d = HexDigitValue(c);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return true;
}

// Chooses the type by the prefix and rebuilds the raw bytes that registry callers see, including
// the NULs the text leaves out. On false the value may be half filled; ParseHive then discards it.
bool ParseData(std::string_view text, RegistryValue& value)
{
    auto startsWith = [&](std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; };
    std::string piece;
    size_t pos = 0;
    if (startsWith("\"")) {
        if (!ReadQuoted(text, pos, piece))
            return false;
        value.type = kSz;
        // The terminating NUL is part of the stored data: "ab" becomes three bytes.
        value.data = piece + '\0';
        return true;
    }
    if (startsWith("expand:")) {
        pos = 7;
        if (!ReadQuoted(text, pos, piece))
            return false;
        value.type = kExpandSz;
        value.data = piece + '\0';
        return true;
    }
    if (startsWith("multi:")) {
        value.type = kMultiSz;
        value.data.clear();
        pos = 6;
        // Each string gets its own NUL and the list one more: "one","two" becomes one, NUL, two,
        // NUL, NUL, nine bytes in all. With nothing after the prefix, the single final NUL
        // remains.
        while (pos < text.size()) {
            if (!ReadQuoted(text, pos, piece))
                return false;
            value.data += piece;
            value.data += '\0';
            if (pos < text.size() && text[pos] == ',')
                ++pos;
        }
        value.data += '\0';
        return true;
    }
    unsigned long long number = 0;
    if (startsWith("dword:")) {
        if (!ParseHexNumber(text.substr(6), number, 8))
            return false;
        value.type = kDword;
        value.data.assign(4, '\0');
        // Stored with the lowest byte first whatever the host's order: dword:00000102 gives 02 01
        // 00 00.
        for (int i = 0; i < 4; ++i)
            value.data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return true;
    }
    if (startsWith("qword:")) {
        if (!ParseHexNumber(text.substr(6), number, 16))
            return false;
        value.type = kQword;
        value.data.assign(8, '\0');
        for (int i = 0; i < 8; ++i)
            value.data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return true;
    }
    if (startsWith("hex:")) {
        value.type = kBinary;
        return ParseHexBytes(text.substr(4), value.data);
    }
    if (startsWith("hex(")) {
        size_t close = text.find("):");
        // The digits start at index 4, so a close between 5 and 12 means one to eight digits,
        // which fit a DWORD.
        if (close == std::string_view::npos || close <= 4 || close > 12)
            return false;
        unsigned long long type = 0;
        if (!ParseHexNumber(text.substr(4, close - 4), type, close - 4))
            return false;
        value.type = static_cast<DWORD>(type);
        return ParseHexBytes(text.substr(close + 2), value.data);
    }
    return false;
}

// A string's data in the plain form: one terminating NUL and none inside.
bool IsPlainString(const std::string& data)
{
    // The first NUL must also be the last byte. Empty data, "a" without a NUL, or "a" NUL "b" NUL
    // fail this and are written as hex, because the quoted form would not give the same bytes
    // back.
    return !data.empty() && data.back() == '\0' && data.find('\0') == data.size() - 1;
}

// Accepts a lone NUL as the empty list, or non-empty strings each with a NUL plus one closing NUL.
// The last byte is dropped before the search so that the closing pair does not count as an empty
// string.
bool IsPlainMultiString(const std::string& data)
{
    if (data.size() == 1)
        return data[0] == '\0';
    if (data.size() < 2 || data[data.size() - 1] != '\0' || data[data.size() - 2] != '\0')
        return false;
    // Empty strings inside the list would end it early.
    return data.substr(0, data.size() - 1).find(std::string("\0\0", 2)) == std::string::npos && data[0] != '\0';
}

// The readable forms are used only where ParseData restores the same bytes. Other data falls
// through to hex: a REG_DWORD of three bytes is written as hex(4):01,02,03.
void AppendData(std::string& out, const RegistryValue& v)
{
    char buf[32];
    if ((v.type == kSz || v.type == kExpandSz) && IsPlainString(v.data)) {
        if (v.type == kExpandSz)
            out += "expand:";
        AppendQuoted(out, std::string_view(v.data).substr(0, v.data.size() - 1));
        return;
    }
    if (v.type == kMultiSz && IsPlainMultiString(v.data)) {
        out += "multi:";
        size_t start = 0;
        bool first = true;
        // Stops at the list's closing NUL. A lone NUL never enters the loop and leaves "multi:" by
        // itself.
        while (start + 1 < v.data.size()) {
            size_t end = v.data.find('\0', start);
            if (!first)
                out += ',';
            AppendQuoted(out, std::string_view(v.data).substr(start, end - start));
            first = false;
            start = end + 1;
        }
        return;
    }
    if ((v.type == kDword && v.data.size() == 4) || (v.type == kQword && v.data.size() == 8)) {
        unsigned long long number = 0;
        // Goes from the last byte to the first, since the lowest byte is stored first: 02 01 00 00
        // gives 00000102.
        for (size_t i = v.data.size(); i-- > 0;)
            number = (number << 8) | static_cast<unsigned char>(v.data[i]);
        if (v.type == kDword)
            std::snprintf(buf, sizeof buf, "dword:%08llx", number);
        else
            std::snprintf(buf, sizeof buf, "qword:%016llx", number);
        out += buf;
        return;
    }
    if (v.type == kBinary) {
        out += "hex:";
    } else {
        std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
        out += buf;
    }
    for (size_t i = 0; i < v.data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(v.data[i]));
        out += buf;
    }
}

// A key's values must follow its own header before any child's header, because the reader assigns
// values to the latest header. The root has an empty path and is written as "[]"; its children get
// no leading backslash.
void SerializeNode(std::string& out, const RegistryNode& node, const std::string& path)
{
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& v : node.values) {
        if (v.name.empty())
            out += '@';
        else
            AppendQuoted(out, v.name);
        out += '=';
        AppendData(out, v);
        out += '\n';
    }
    for (const auto& child : node.subkeys)
        SerializeNode(out, *child, path.empty() ? child->name : path + "\\" + child->name);
}

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

} // namespace

namespace {

// First subkey whose folded name is not below key: the match if there is one, otherwise the place
// to insert. key must already be folded.
auto LowerBound(const std::vector<std::unique_ptr<RegistryNode>>& subkeys, const std::string& key)
{
    return std::lower_bound(subkeys.begin(), subkeys.end(), key,
                            [](const auto& node, const std::string& k) { return node->foldedName < k; });
}

} // namespace

RegistryNode* RegistryNode::FindSubkey(std::string_view child) const
{
    const std::string key = FoldCase(child);
    auto it = LowerBound(subkeys, key);
    return (it != subkeys.end() && (*it)->foldedName == key) ? it->get() : nullptr;
}

// Returns an existing key with its stored spelling, so adding "SOFTWARE" beside "Software" changes
// nothing. Nodes are held by pointer, so an insertion does not move the siblings that callers
// point to.
RegistryNode* RegistryNode::AddSubkey(std::string_view child)
{
    std::string key = FoldCase(child);
    auto it = LowerBound(subkeys, key);
    if (it != subkeys.end() && (*it)->foldedName == key)
        return it->get();
    auto node = std::make_unique<RegistryNode>();
    node->name = std::string(child);
    node->foldedName = std::move(key);
    return subkeys.insert(it, std::move(node))->get();
}

// Removes the whole subtree with the key; pointers into it are dead afterwards.
bool RegistryNode::RemoveSubkey(std::string_view child)
{
    for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
        if (EqualsNoCase((*it)->name, child)) {
            subkeys.erase(it);
            return true;
        }
    }
    return false;
}

// The pointer goes into the vector itself, so adding or removing a value of this key can
// invalidate it.
RegistryValue* RegistryNode::FindValue(std::string_view valueName)
{
    for (auto& v : values)
        if (EqualsNoCase(v.name, valueName))
            return &v;
    return nullptr;
}

bool RegistryNode::RemoveValue(std::string_view valueName)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (EqualsNoCase(it->name, valueName)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

void ParseHive(std::string_view text, RegistryNode& root)
{
    // The old contents go first, so empty text yields an empty tree; Refresh relies on this for a
    // missing file.
    root.values.clear();
    root.subkeys.clear();
    RegistryNode* current = &root;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a line break still counts; pos then passes the end and stops the
        // loop.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']') {
                // Keeping the previous key here would file the following values under the wrong
                // key.
                current = nullptr; // values below a broken header are dropped
                continue;
            }
            std::vector<std::string_view> parts;
            std::string_view path = line.substr(1, line.size() - 2);
            size_t start = 0;
            // Empty components are skipped, so "[]" yields no parts and selects the root.
            // Collecting stops one part past the limit, enough to tell that the path is too deep.
            while (start <= path.size() && parts.size() <= kMaxKeyDepth) {
                size_t sep = path.find('\\', start);
                if (sep == std::string_view::npos)
                    sep = path.size();
                if (sep > start)
                    parts.push_back(path.substr(start, sep - start));
                start = sep + 1;
            }
            current = parts.size() <= kMaxKeyDepth ? &root : nullptr;
            // Missing parents are created on the way, so a header does not depend on an earlier
            // one for its parent.
            for (size_t i = 0; current && i < parts.size(); ++i)
                current = current->AddSubkey(parts[i]);
            continue;
        }
        if (!current)
            continue;
        RegistryValue value;
        size_t p = 0;
        if (line[0] == '@') {
            p = 1;
        } else if (!ReadQuoted(line, p, value.name)) {
            continue;
        }
        if (p >= line.size() || line[p] != '=' || !ParseData(line.substr(p + 1), value))
            continue;
        // For a repeated name the later line wins but keeps the earlier one's position, so a key
        // holds each name once.
        if (auto* existing = current->FindValue(value.name))
            *existing = std::move(value);
        else
            current->values.push_back(std::move(value));
    }
}

// Siblings are sorted and values keep their order, so an unchanged tree gives identical text.
// FlushHive compares that text with the file to avoid a needless write.
std::string SerializeHive(const RegistryNode& root)
{
    std::string out = "; tev4 registry hive 1\n";
    SerializeNode(out, root, "");
    return out;
}

std::string UserHivePath()
{
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME: with HOME=/home/u the hive is
    // /home/u/.config/tev4/user.reg.
    std::string config = EnvOr("XDG_CONFIG_HOME", "");
    if (config.empty() || config[0] != '/')
        config = EnvOr("HOME", "/tmp") + "/.config";
    return config + "/tev4/user.reg";
}

std::string MachineHivePath() { return MachineRootFolder() + "/machine.reg"; }

} // namespace tev::platform
