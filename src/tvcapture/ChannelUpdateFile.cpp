/*
 * Turns channel changes into bytes and back, and works out where the update file belongs. Writing
 * appends to the caller's vector: the header once, then the records, with the old and the new half
 * in full. Reading takes the same fields in the same order through a bounded cursor, after a first
 * pass over signature and version. AppendHalf and ReadHalf must stay mirror images, and a changed
 * field also changes the fixed sizes in UpdateHalfBytes. Nothing here opens the file; callers get
 * a path and move the bytes themselves.
 */
#include "tvcapture/ChannelUpdateFile.h"

#include "core/SpecialFolders.h"
#include "platform/win32/Errors.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

// The tuning record's words as the half block stores them.
constexpr int kUpdateFirstWords = 12, kUpdateWestWord = 13, kUpdateMiddleFirst = 14, kUpdateMiddleLast = 21,
              kUpdateShortWord = 22, kUpdateLastFirst = 23, kUpdateLastWord = 32;
// Five 4-byte integers and one flag byte, 5 * 4 + 1 = 21, as AppendHalf writes a stream. ReadHalf
// divides by it to bound the stream count.
constexpr size_t kUpdateStreamBytes = 21;

// Splits values into bytes by shifting, so the layout depends neither on the machine's byte order
// nor on struct padding. It keeps a reference to the vector, which must outlive it.
class CUpdateWriter {
public:
    explicit CUpdateWriter(std::vector<uint8_t>* out) : m_out(*out) {}
    void Byte(uint8_t v) { m_out.push_back(v); }
    void Word(uint16_t v)
    {
        Byte(uint8_t(v));
        Byte(uint8_t(v >> 8));
    }
    void Int(int32_t v)
    {
        const auto u = uint32_t(v);
        for (int i = 0; i < 4; ++i)
            Byte(uint8_t(u >> (8 * i)));
    }
    void Text(const std::string& text)
    {
        const size_t n = text.size();
        // The length takes 1, 3 or 7 bytes. 0xFF and 0xFFFF are escapes to the next wider form, so
        // a length equal to one of them must use that wider form. A text of 300 bytes starts FF 2C
        // 01.
        if (n < 0xFF) {
            Byte(uint8_t(n));
        } else if (n < 0xFFFF) {
            Byte(0xFF);
            Word(uint16_t(n));
        } else {
            Byte(0xFF);
            Word(0xFFFF);
            Int(int32_t(n));
        }
        m_out.insert(m_out.end(), text.begin(), text.end());
    }

private:
    std::vector<uint8_t>& m_out;
};

// Reads within the bytes left; the first short read makes every later read fail.
class CUpdateReader {
public:
    CUpdateReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Left() const { return m_size - m_at; }
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_at == m_size; }
    bool Take(void* target, size_t n)
    {
        // Comparing n with the bytes left, rather than adding it to m_at, cannot overflow. A
        // failed read moves nothing and leaves the target as it was.
        if (!m_ok || n > Left()) {
            m_ok = false;
            return false;
        }
        if (n)
            std::memcpy(target, m_data + m_at, n);
        m_at += n;
        return true;
    }
    uint8_t Byte()
    {
        // Stays 0 on a short read, as in Word and Int, so callers can read a run of fields and ask
        // Ok() once at the end.
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    uint16_t Word()
    {
        uint8_t b[2] = {};
        Take(b, 2);
        return uint16_t(b[0] | b[1] << 8);
    }
    int32_t Int()
    {
        uint8_t b[4] = {};
        Take(b, 4);
        // The casts come before the shifts because a byte promotes to int, where shifting a high
        // byte by 24 would reach the sign bit.
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    bool Text(std::string* text)
    {
        size_t n = Byte();
        if (n == 0xFF) {
            n = Word();
            if (n == 0xFFFF)
                n = uint32_t(Int());
        }
        // The length comes from the data, so it is checked before the string allocates. A failed
        // length read is caught here too, although it yields n = 0.
        if (!m_ok || n > Left())
            return m_ok = false;
        text->assign(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};

void AppendHalf(CUpdateWriter& w, const UpdateChannelHalf& half)
{
    // Word 0 of the tuning record is not written; ReadHalf leaves it 0.
    const DvbTuningBlock& t = half.tuning;
    for (int i = 1; i <= kUpdateFirstWords; ++i)
        w.Int(t[size_t(i)]);
    // Only the low byte decides, and the file holds 0 or 1 in four bytes: a word of 0x100 is
    // written as 0.
    w.Int(uint8_t(t[kUpdateWestWord]) ? 1 : 0);
    for (int i = kUpdateMiddleFirst; i <= kUpdateMiddleLast; ++i)
        w.Int(t[size_t(i)]);
    // The one tuning word stored in two bytes; its upper bits are dropped, so ReadHalf gets back 0
    // to 65535.
    w.Word(uint16_t(t[kUpdateShortWord]));
    for (int i = kUpdateLastFirst; i <= kUpdateLastWord; ++i)
        w.Int(t[size_t(i)]);
    const DVB_PROGRAM& s = half.service;
    w.Int(s.scrambled);
    w.Int(s.extra2);
    w.Int(s.extra1);
    w.Int(int32_t(s.flags));
    w.Text(s.provider);
    w.Text(s.name);
    w.Word(s.audioPid);
    w.Word(s.videoPid);
    w.Int(s.pid2);
    w.Int(s.serviceId);
    w.Int(int32_t(s.streams.size()));
    for (const DVB_SERVICE& stream : s.streams) {
        w.Int(stream.subType);
        w.Int(stream.streamType);
        w.Int(stream.videoPid);
        w.Int(stream.pid);
        w.Int(stream.serviceId);
        w.Byte(stream.flags8);
    }
}

// Fills the half in the order AppendHalf wrote it. On false the half may be partly filled, and
// ReadChannelUpdateData then drops the whole record.
bool ReadHalf(CUpdateReader& r, UpdateChannelHalf* half)
{
    DvbTuningBlock& t = half->tuning;
    t = {};
    for (int i = 1; i <= kUpdateFirstWords; ++i)
        t[size_t(i)] = r.Int();
    t[kUpdateWestWord] = r.Int() ? 1 : 0;
    for (int i = kUpdateMiddleFirst; i <= kUpdateMiddleLast; ++i)
        t[size_t(i)] = r.Int();
    t[kUpdateShortWord] = r.Word();
    for (int i = kUpdateLastFirst; i <= kUpdateLastWord; ++i)
        t[size_t(i)] = r.Int();
    DVB_PROGRAM& s = half->service;
    s = {};
    s.scrambled = r.Int();
    s.extra2 = r.Int();
    s.extra1 = r.Int();
    s.flags = uint32_t(r.Int());
    if (!r.Text(&s.provider) || !r.Text(&s.name))
        return false;
    s.audioPid = r.Word();
    s.videoPid = r.Word();
    s.pid2 = r.Int();
    s.serviceId = r.Int();
    // With 100 bytes left at most 100 / 21 = 4 streams pass. Dividing avoids the overflow a
    // multiplied count could cause, and negatives are refused before the conversion to size_t.
    const int32_t count = r.Int();
    // A count the bytes left cannot hold is a broken record, not an allocation.
    if (!r.Ok() || count < 0 || size_t(count) > r.Left() / kUpdateStreamBytes)
        return false;
    s.streams.resize(size_t(count));
    for (DVB_SERVICE& stream : s.streams) {
        stream.subType = r.Int();
        stream.streamType = r.Int();
        stream.videoPid = r.Int();
        stream.pid = r.Int();
        stream.serviceId = r.Int();
        stream.flags8 = r.Byte();
    }
    return r.Ok();
}

} // namespace

// Call this once on an empty vector, before the first AppendUpdateRecord. It adds 1 + 8 + 2 = 11
// bytes.
void AppendChannelUpdateHeader(std::vector<uint8_t>* out)
{
    CUpdateWriter w(out);
    w.Text(kChannelUpdateSignature);
    w.Word(kChannelUpdateVersion);
}

bool AppendUpdateRecord(std::vector<uint8_t>* out, const UPDATECHANNEL_NFO* record)
{
    if (!out || !record)
        return false;
    CUpdateWriter w(out);
    w.Byte(record->networkType);
    w.Byte(record->kind);
    // Both halves are written whatever the kind, and their valid flags are not stored. A record
    // with empty names and no streams takes 2 + 2 * 160 + 2 = 324 bytes.
    AppendHalf(w, record->oldHalf);
    AppendHalf(w, record->newHalf);
    w.Word(0); // this program writes no text
    return true;
}

size_t UpdateHalfBytes(const DVB_PROGRAM& service)
{
    auto textBytes = [](const std::string& t) { return t.size() + (t.size() < 0xFF ? 1 : t.size() < 0xFFFF ? 3 : 7); };
    // The tuning words take 126 bytes (30 integers of 4, the flag as 4, one word of 2) and the
    // fixed service fields 32. Names of 10 and 300 bytes with two streams give 126 + 32 + 11 + 303
    // + 42 = 514.
    return 126 + 32 + textBytes(service.provider) + textBytes(service.name) +
           kUpdateStreamBytes * service.streams.size();
}

bool IsChannelUpdateData(const uint8_t* data, size_t size)
{
    CUpdateReader r(data, size);
    std::string signature;
    if (!r.Text(&signature) || signature != kChannelUpdateSignature)
        return false;
    const uint16_t version = r.Word();
    return r.Ok() && version > kChannelUpdateOldestVersion;
}

HRESULT ReadChannelUpdateData(const uint8_t* data, size_t size, std::vector<UPDATECHANNEL_NFO>* records)
{
    if (!records || !IsChannelUpdateData(data, size))
        return E_FAIL;
    // A fresh reader passes over the header again, since the check above used its own. Both reads
    // are known to succeed.
    CUpdateReader r(data, size);
    std::string signature;
    r.Text(&signature);
    r.Word();
    size_t complete = 0;
    // Even one stray byte after the last record starts another record, which then fails. A header
    // with no records ends the loop at once and gives E_FAIL below.
    while (!r.AtEnd()) {
        UPDATECHANNEL_NFO record;
        record.networkType = r.Byte();
        record.kind = r.Byte();
        if (!ReadHalf(r, &record.oldHalf) || !ReadHalf(r, &record.newHalf))
            return E_FAIL;
        const uint16_t textBytes = r.Word();
        record.text.resize(textBytes);
        if (!r.Take(record.text.data(), textBytes))
            return E_FAIL;
        // The flags follow from the kind: an added channel has only a new half, a removed one only
        // an old half, and other kinds have both.
        record.oldHalf.valid = record.kind != UPDATE_CHANNEL_ADDED;
        record.newHalf.valid = record.kind != UPDATE_CHANNEL_REMOVED;
        records->push_back(std::move(record));
        ++complete;
    }
    return complete > 0 ? S_OK : E_FAIL;
}

std::string ChannelUpdateFolder()
{
    char base[260] = {};
    GetSpecialWindowsFolder(base, FOLDER_COMMON_APPDATA | FOLDER_CREATE);
    if (!base[0])
        return {};
    std::string folder = base;
    if (folder.back() != '/')
        folder += '/';
    std::filesystem::path common = std::filesystem::path(folder) / "ORVEX" / "Common";
    std::error_code error;
    std::filesystem::create_directories(common, error);
    // mkdir's mode is cut by the umask, 022 turning 770 into 750, so chmod sets it again, but only
    // on a folder this call made. Earlier errors are not examined: the directory test below
    // decides.
    const std::filesystem::path shared = common / "MediaCenter";
    // Every user of the machine applies this file: only the group that shares it may write there.
    if (!std::filesystem::exists(shared, error) && ::mkdir(shared.c_str(), 02770) == 0)
        ::chmod(shared.c_str(), 02770);
    if (!std::filesystem::is_directory(shared, error))
        return {};
    return shared.string() + "/";
}

std::string ChannelUpdateFilePath()
{
    const std::string folder = ChannelUpdateFolder();
    // An empty folder must stay an empty path, or the bare file name would point into the current
    // directory. Asking for the path also creates the folder.
    return folder.empty() ? std::string() : folder + kChannelUpdateFileName;
}
