/*
 * Builds an archive in memory and writes it in one go, and reads one back from a full copy of the
 * file through a cursor that checks what is left before it moves. Writer and reader rely on the
 * same field order and length prefixes, so a change to one needs the same change in the other.
 */
#include "tvcapture/AnalogChannelArchive.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t kArchiveNameLimit = 259;

// Keeps a reference, so the vector must outlive the reader. m_at never passes the end, which keeps
// the unsigned subtractions in the checks from wrapping around.
class ArchiveBytesReader {
public:
    explicit ArchiveBytesReader(const std::vector<char>& bytes) : m_bytes(bytes) {}

    template <class T>
    bool Read(T* value)
    {
        if (m_bytes.size() - m_at < sizeof(T))
            return false;
        // Assembling the value by shifts makes the result independent of the machine's byte order:
        // 2C 01 gives 0x2C + 0x100 = 300.
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= uint64_t(uint8_t(m_bytes[m_at + i])) << (8 * i);
        *value = T(v);
        m_at += sizeof(T);
        return true;
    }

    bool ReadText(std::string* text)
    {
        uint8_t shortLength = 0;
        if (!Read(&shortLength))
            return false;
        uint64_t length = shortLength;
        // 0xFF is no length but a sign that a wider one follows, and 0xFFFF plays the same part
        // for the 16-bit field.
        if (shortLength == 0xFF) {
            uint16_t middle = 0;
            if (!Read(&middle))
                return false;
            length = middle;
            if (middle == 0xFFFF) {
                uint32_t longLength = 0;
                if (!Read(&longLength))
                    return false;
                length = longLength;
            }
        }
        if (m_bytes.size() - m_at < length)
            return false;
        text->assign(m_bytes.data() + m_at, size_t(length));
        m_at += size_t(length);
        return true;
    }

    size_t Left() const { return m_bytes.size() - m_at; }

private:
    const std::vector<char>& m_bytes;
    size_t m_at = 0;
};

template <class T>
void PutArchiveValue(std::string& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(char(uint8_t(uint64_t(value) >> (8 * i))));
}

void PutArchiveText(std::string& out, const std::string& text)
{
    // A text of 300 bytes is prefixed with FF 2C 01. Lengths from 0xFFFE up take the long form, so
    // a 16-bit length never collides with the 0xFFFF marker.
    if (text.size() < 0xFF) {
        PutArchiveValue(out, uint8_t(text.size()));
    } else if (text.size() < 0xFFFE) {
        PutArchiveValue(out, uint8_t(0xFF));
        PutArchiveValue(out, uint16_t(text.size()));
    } else {
        PutArchiveValue(out, uint8_t(0xFF));
        PutArchiveValue(out, uint16_t(0xFFFF));
        PutArchiveValue(out, uint32_t(text.size()));
    }
    out += text;
}

std::optional<std::vector<char>> ReadArchiveFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool WriteAnalogChannelArchive(const std::string& path, uint16_t version, const std::vector<ArchivedChannel>& channels)
{
    std::string out;
    PutArchiveText(out, kAnalogArchiveSignature);
    PutArchiveValue(out, version);
    PutArchiveValue(out, uint32_t(channels.size()));
    for (const ArchivedChannel& c : channels) {
        // The order of this list is the file format. The casts keep the bits of negative numbers:
        // -1 is stored as FF FF FF FF and reads back as -1.
        for (const uint32_t value : {uint32_t(c.settingsIndex), uint32_t(c.number), uint32_t(c.type), c.flags,
                                     uint32_t(c.logoId), uint32_t(c.tuningValue)})
            PutArchiveValue(out, value);
        PutArchiveText(out, c.name);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The flush makes a failure to write the buffered bytes show in the result; in the destructor
    // it would go unnoticed.
    return file && file.write(out.data(), std::streamsize(out.size())) && file.flush();
}

std::optional<std::vector<ArchivedChannel>> ReadAnalogChannelArchive(const std::string& path)
{
    const std::optional<std::vector<char>> bytes = ReadArchiveFile(path);
    if (!bytes)
        return std::nullopt;
    ArchiveBytesReader reader(*bytes);
    std::string signature;
    uint16_t version = 0;
    uint32_t count = 0;
    if (!reader.ReadText(&signature) || signature != kAnalogArchiveSignature || !reader.Read(&version) ||
        !reader.Read(&count))
        return std::nullopt;
    // Each entry takes at least its six numbers and a length byte.
    if (count > reader.Left() / 25)
        return std::nullopt;
    // The count is bounded by the file's size here, so a damaged one cannot cause a huge
    // allocation: 100 bytes left allow 4 entries at most.
    std::vector<ArchivedChannel> channels(count);
    for (ArchivedChannel& c : channels) {
        uint32_t flags = 0;
        if (!reader.Read(&c.settingsIndex) || !reader.Read(&c.number) || !reader.Read(&c.type) ||
            !reader.Read(&flags) || !reader.Read(&c.logoId) || !reader.Read(&c.tuningValue) ||
            !reader.ReadText(&c.name))
            return std::nullopt;
        c.flags = flags;
        if (c.name.size() > kArchiveNameLimit)
            c.name.resize(kArchiveNameLimit);
    }
    return channels;
}

bool IsAnalogChannelArchive(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    const size_t length = std::strlen(kAnalogArchiveSignature);
    // The 15 characters and their length byte fill the 16 bytes of `head` exactly, so a longer
    // signature needs a larger buffer. A shorter file fails the read.
    if (!in || !in.read(head, std::streamsize(length + 1)))
        return false;
    return uint8_t(head[0]) == length && std::memcmp(head + 1, kAnalogArchiveSignature, length) == 0;
}
