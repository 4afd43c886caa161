/*
 * Loads the ID3v2 tag at the head of an MP3 file as frame objects, finds the first audio frame
 * behind it and cuts off what stands before the audio when the two do not meet. ID3V2Tags::Read
 * fills in the tag header first, because frames decode their sizes by its version, and then hands
 * the frames to the tag. The getters look frames up by packed id and return copies that outlive
 * the tag. The ID3v1 path is separate: LookUpID3 passes the texts to a callback guarded by a lock.
 */
#include "import/ID3Tags.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "platform/media/MpegAudio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

const char* const kFrameIds4[] = {
    "AENC", "APIC", "COMM", "COMR", "ENCR", "EQUA", "ETCO", "GEOB", "GRID", "IPLS", "LINK", "MCDI", "MLLT", "OWNE",
    "PRIV", "PCNT", "POPM", "POSS", "RBUF", "RVAD", "RVRB", "SYLT", "SYTC", "TALB", "TBPM", "TCOM", "TCON", "TCOP",
    "TDAT", "TDLY", "TENC", "TEXT", "TFLT", "TIME", "TIT1", "TIT2", "TIT3", "TKEY", "TLAN", "TLEN", "TMED", "TOAL",
    "TOFN", "TOLY", "TOPE", "TORY", "TOWN", "TPE1", "TPE2", "TPE3", "TPE4", "TPOS", "TPUB", "TRCK", "TRDA", "TRSN",
    "TRSO", "TSIZ", "TSRC", "TSSE", "TYER", "TXXX", "UFID", "USER", "USLT", "WCOM", "WCOP", "WOAF", "WOAR", "WOAS",
    "WORS", "WPAY", "WPUB", "WXXX", "ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDEN", "TDOR", "TDRC", "TDRL", "TDTG",
    "TIPL", "TMCL", "TMOO", "TPRO", "TSOA", "TSOP", "TSOT", "TSST"};
const char* const kFrameIds3[] = {
    "BUF", "CNT", "COM", "CRA", "CRM", "ETC", "EQU", "GEO", "IPL", "LNK", "MCI", "MLL", "PIC", "POP", "REV", "RVA",
    "SLT", "STC", "TAL", "TBP", "TCM", "TCO", "TCR", "TDA", "TDY", "TEN", "TFT", "TIM", "TKE", "TLA", "TLE", "TMT",
    "TOA", "TOF", "TOL", "TOR", "TOT", "TP1", "TP2", "TP3", "TP4", "TPA", "TPB", "TRC", "TRD", "TRK", "TSI", "TSS",
    "TT1", "TT2", "TT3", "TXT", "TXX", "TYE", "UFI", "ULT", "WAF", "WAR", "WAS", "WCM", "WCP", "WPB", "WXX"};
// Two neighbouring literals without a comma between them would merge into one id; the counts turn
// such a slip into a compile error.
static_assert(sizeof kFrameIds4 / sizeof kFrameIds4[0] == 92);
static_assert(sizeof kFrameIds3 / sizeof kFrameIds3[0] == 63);

// Takes seven bits from each byte, high byte first: 00 00 02 01 gives 2 * 128 + 1 = 257. The
// result stays below 2^28, so adding the ten header bytes cannot overflow.
DWORD SyncSafe(const BYTE* b)
{
    return (DWORD(b[0] & 0x7F) << 21) | (DWORD(b[1] & 0x7F) << 14) | (DWORD(b[2] & 0x7F) << 7) | (b[3] & 0x7F);
}
DWORD BigEndian32(const BYTE* b) { return (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | b[3]; }

// Puts the file position back where it was, so callers can ask in the middle of reading.
LONGLONG FileSizeOf(std::FILE* f)
{
    long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    LONGLONG size = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return size;
}

// Uses malloc because callers release the text with std::free; null only when memory runs out.
char* DupText(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Guards g_mediaTextSetter, which stays null until a setter is registered.
std::mutex g_setterLock;
ProjectMediaTextSetter g_mediaTextSetter = nullptr;

} // namespace

// Compares with case, so "tit2" fails. The id must be exactly idLength characters long, and the X,
// Y and Z rule applies to both lengths.
bool IsValidID3FrameId(const char* id, int idLength)
{
    if (!id || int(std::strlen(id)) != idLength || (idLength != 3 && idLength != 4))
        return false;
    if (idLength == 4) {
        for (const char* known : kFrameIds4)
            if (std::strcmp(known, id) == 0)
                return true;
    } else {
        for (const char* known : kFrameIds3)
            if (std::strcmp(known, id) == 0)
                return true;
    }
    return id[0] == 'X' || id[0] == 'Y' || id[0] == 'Z';
}

// ---- frames -------------------------------------------------------------------

ID3V2Frame::ID3V2Frame(ID3V2Tag* tag, int idLength) : m_tag(tag), m_idLength(idLength) {}

ID3V2Frame::~ID3V2Frame() { delete[] m_payload; }

// Meant for one call per object, since m_payload is set without freeing an earlier one. After
// success the file stands right behind the payload.
bool ID3V2Frame::Read(std::FILE* f, DWORD maxSize)
{
    BYTE h[10];
    int headerSize = m_idLength == 3 ? 6 : 10;
    if (std::fread(h, 1, headerSize, f) != size_t(headerSize))
        return false;
    std::memcpy(m_id, h, m_idLength);
    m_id[m_idLength] = 0;
    if (!IsValidID3FrameId(m_id, m_idLength))
        return false;
    // Packs the id into a number, first character highest: "TIT2" becomes 0x54495432.
    // ID3V2Tag::GetFrame packs its argument the same way, so the two must change together.
    m_idNumber = 0;
    for (int i = 0; i < m_idLength; ++i)
        m_idNumber = (m_idNumber << 8) | BYTE(m_id[i]);
    // A version 2 header is six bytes: three of id, three of size and no flags.
    if (m_idLength == 3) {
        m_size = (DWORD(h[3]) << 16) | (DWORD(h[4]) << 8) | h[5];
        m_flags = 0;
    } else {
        // Version 4 stores seven bits per size byte, version 3 eight: 00 00 01 00 means 128 in the
        // first and 256 in the second.
        m_size = m_tag && m_tag->MajorVersion() == 4 ? SyncSafe(h + 4) : BigEndian32(h + 4);
        m_flags = static_cast<WORD>((h[8] << 8) | h[9]);
    }
    // The tag's own size bounds every frame, so a damaged size never asks
    // for more memory than the tag holds.
    if (m_size > maxSize)
        return false;
    // An empty frame is valid but has no payload; ID3V2Tags::Read steps over it without storing
    // it.
    if (m_size == 0)
        return true;
    m_payload = new (std::nothrow) BYTE[m_size];
    if (!m_payload)
        return false;
    // A short read drops the buffer, so Payload() does not expose half-filled bytes.
    if (std::fread(m_payload, 1, m_size, f) != m_size) {
        delete[] m_payload;
        m_payload = nullptr;
        return false;
    }
    return true;
}

// The first payload byte selects the encoding and the rest is text, which need not end in a zero.
// A missing payload gives an empty string.
std::string TextFrame::Text() const
{
    if (!Payload() || Size() < 1)
        return {};
    const BYTE* p = Payload() + 1;
    size_t n = Size() - 1;
    BYTE encoding = Payload()[0];
    if (encoding == 1 || encoding == 2) {
        // UTF-16 with a byte-order mark (1) or big-endian without one (2).
        bool bigEndian = encoding == 2;
        // FF FE means little-endian and FE FF big-endian, and the mark is skipped. Without a mark
        // the text is read as little-endian from its first byte.
        if (encoding == 1 && n >= 2) {
            bigEndian = p[0] == 0xFE && p[1] == 0xFF;
            if ((p[0] == 0xFF && p[1] == 0xFE) || bigEndian) {
                p += 2;
                n -= 2;
            }
        }
        std::u16string text;
        // Stops at the first zero unit, and the bound ignores an odd last byte: with n = 5 only
        // the pairs at 0 and 2 are read.
        for (size_t i = 0; i + 1 < n; i += 2) {
            char16_t c = bigEndian ? char16_t((p[i] << 8) | p[i + 1]) : char16_t(p[i] | (p[i + 1] << 8));
            if (c == 0)
                break;
            text.push_back(c);
        }
        return Utf16ToUtf8(text);
    }
    std::string text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
    // Encoding 3 is already UTF-8; 0 and unknown values are converted as ANSI.
    return encoding == 3 ? text : AnsiToUtf8(text);
}

// ---- the tag ------------------------------------------------------------------

ID3V2Tag::~ID3V2Tag()
{
    for (auto& entry : m_frames)
        delete entry.second;
}

// Has to run before frames are read, as ID3V2Frame::Read asks the tag for its major version.
void ID3V2Tag::SetHeader(int major, int revision, int flags, DWORD size)
{
    m_major = major;
    m_revision = revision;
    m_flags = flags;
    m_size = size;
}

// The frame must have been read already, because its packed id is the key. Frames that share an id
// are all kept.
void ID3V2Tag::AddFrame(ID3V2Frame* frame) { m_frames.emplace(frame->IdNumber(), frame); }

const ID3V2Frame* ID3V2Tag::GetFrame(const char* id) const
{
    if (!id)
        return nullptr;
    DWORD number = 0;
    for (const char* p = id; *p; ++p)
        number = (number << 8) | BYTE(*p);
    auto it = m_frames.find(number);
    return it == m_frames.end() ? nullptr : it->second;
}

// ---- ID3V2Tags --------------------------------------------------------------------

ID3V2Tags::ID3V2Tags() : m_tag(new ID3V2Tag) {}

// The empty tag is made before the file is opened, so the accessors can use m_tag even when
// opening fails.
ID3V2Tags::ID3V2Tags(const char* fileName) : m_tag(new ID3V2Tag)
{
    if (!fileName)
        return;
    m_fileName = fileName;
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f)
        return;
    Read(f);
    std::fclose(f);
}

ID3V2Tags::~ID3V2Tags() { delete m_tag; }

// Returns where the audio search should start: 0 without a tag, 10 when only the header could be
// used, 14 after a bad extended header, otherwise the point where the frame walk stopped. Frame
// pointers obtained before the call become invalid.
LONGLONG ID3V2Tags::Read(std::FILE* f)
{
    delete m_tag;
    m_tag = new ID3V2Tag;
    m_hasTag = false;
    LONGLONG fileSize = FileSizeOf(f);
    BYTE h[10];
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(h, 1, 3, f) != 3 || std::memcmp(h, "ID3", 3) != 0)
        return 0;
    m_hasTag = true;
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(h, 1, 10, f) != 10) {
        m_hasTag = false;
        return 0;
    }
    int major = h[3];
    m_tag->SetHeader(major, h[4], h[5], SyncSafe(h + 6));
    LONGLONG total = LONGLONG(m_tag->Size()) + 10;
    // An unsupported version or a file shorter than its tag keeps the header but reads no frames,
    // so HasTag() remains true.
    if (major < 2 || major > 4 || fileSize < total)
        return 10;
    LONGLONG pos = 10;
    if ((major == 3 || major == 4) && (h[5] & 0x40)) {
        BYTE e[4];
        if (std::fread(e, 1, 4, f) != 4)
            return pos;
        // The version 3 size leaves out its own four bytes, the version 4 size includes them. A
        // stored 6 therefore moves pos from 10 to 20 in version 3 and to 16 in version 4.
        LONGLONG skip = major == 3 ? LONGLONG(BigEndian32(e)) : LONGLONG(SyncSafe(e)) - 4;
        pos += 4 + skip;
        if (skip < 0 || pos > total)
            return 14; // an extended header that runs past the tag
    }
    int idLength = major == 2 ? 3 : 4;
    // At least twelve bytes of the tag must remain: with a total of 267 the last possible start is
    // 255.
    while (pos < total - 11) {
        char id[5] = {};
        std::fseek(f, long(pos), SEEK_SET);
        // Peeks at the id to choose the frame class; a zero byte here is padding and ends the
        // walk. The seek below goes back because the frame reads its id again.
        if (std::fread(id, 1, idLength, f) != size_t(idLength) || id[0] == 0 || !IsValidID3FrameId(id, idLength))
            break;
        std::fseek(f, long(pos), SEEK_SET);
        ID3V2Frame* frame;
        std::string name(id);
        // TextOf recognises text frames by class, so this choice decides which payloads get their
        // encoding converted. TXXX is kept plain.
        if (major == 3 || major == 4) {
            if (name == "COMM")
                frame = new CommentFrame(m_tag, idLength);
            else if (name == "TDRC" || name == "TYER")
                frame = new TimeStampFrame(m_tag, idLength);
            else if (name[0] == 'T' && name != "TXXX")
                frame = new TextFrame(m_tag, idLength);
            else
                frame = new ID3V2Frame(m_tag, idLength);
        } else {
            frame = new ID3V2Frame(m_tag, idLength);
        }
        // A frame that fails ends the walk with pos still at its start; frames stored earlier are
        // kept.
        if (!frame->Read(f, m_tag->Size())) {
            delete frame;
            break;
        }
        // Copied first, because the frame may be deleted before pos moves on. A 12-byte TIT2 at 10
        // moves pos to 32.
        DWORD size = frame->Size();
        if (frame->Payload())
            m_tag->AddFrame(frame);
        else
            delete frame;
        pos += LONGLONG(size) + (idLength == 3 ? 6 : 10);
        if (major == 2)
            break;
    }
    return pos;
}

// Scans 65536 start positions per window. The extra bytes in the buffer keep the following header
// in reach even from the last position, so no window border hides a pair.
LONGLONG ID3V2Tags::FindFirstAudioFrame(std::FILE* f, LONGLONG from)
{
    if (!f || from < 0)
        return -1;
    std::vector<BYTE> buf(65536 + MPEG_AUDIO_MAX_FRAME + 4);
    LONGLONG base = from;
    for (;;) {
        std::fseek(f, long(base), SEEK_SET);
        size_t got = std::fread(buf.data(), 1, buf.size(), f);
        if (got < 4)
            return -1;
        // In a short last window each position still needs four readable bytes: 100 bytes read
        // allow positions 0 to 96.
        size_t limit = got == buf.size() ? 65536 : got - 3;
        for (size_t p = 0; p < limit; ++p) {
            MpegAudioHeader h, next;
            if (!ParseMpegAudioHeader(buf.data() + p, &h))
                continue;
            // Tag data can look like a header by chance, so a second header must parse exactly one
            // frame length later.
            size_t q = p + size_t(h.frameLength);
            if (q + 4 <= got && ParseMpegAudioHeader(buf.data() + q, &next))
                return base + LONGLONG(p);
        }
        if (got < buf.size())
            return -1;
        base += 65536;
    }
}

void ID3V2Tags::ReadFromFile(const char* fileName, bool silent)
{
    if (!fileName)
        return;
    m_fileName = fileName;
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f)
        return;
    LONGLONG reached = Read(f);
    LONGLONG audio = FindFirstAudioFrame(f, reached);
    LONGLONG tagSize = GetTagSize();
    // With 257 bytes of tag, audio at 267 is in order and the file is left alone; audio at 300
    // leads to the repair. Without a tag the expected offset is 0.
    if (audio == tagSize) {
        std::fclose(f);
        return;
    }
    if (!silent) {
        char text[1024];
        // The resource text serves as the format and receives the file name as its one argument;
        // longer results are cut to the buffer.
        std::snprintf(text, sizeof text, LoadStringChecked(4149).c_str(), fileName);
        if (AskTwoButtons(text, 1638, 1940, MB_ICONEXCLAMATION) != 1) {
            std::fclose(f);
            return;
        }
    }
    // The repair removes the tag along with the other leading bytes, so the object must stop
    // reporting it.
    delete m_tag;
    m_tag = new ID3V2Tag;
    m_hasTag = false;
    audio = FindFirstAudioFrame(f, reached);
    std::fclose(f);
    // -1 means no audio was found and 0 that nothing precedes it; neither changes the file.
    if (audio > 0)
        RepairFileStart(fileName, audio, nullptr, 0);
}

// A missing frame fails the cast and the plain lookup alike and gives an empty copy. Plain frames
// are copied byte for byte, without conversion.
char* ID3V2Tags::TextOf(const char* id) const
{
    const auto* frame = dynamic_cast<const TextFrame*>(m_tag->GetFrame(id));
    if (frame)
        return DupText(frame->Text());
    // Version 2 tags and unusual frames: the payload after the encoding byte.
    const ID3V2Frame* plain = m_tag->GetFrame(id);
    if (plain && plain->Payload() && plain->Size() > 1)
        return DupText(std::string(reinterpret_cast<const char*>(plain->Payload()) + 1,
                                   strnlen(reinterpret_cast<const char*>(plain->Payload()) + 1, plain->Size() - 1)));
    return DupText("");
}

char* ID3V2Tags::GetTitle() const { return TextOf("TIT2"); }
char* ID3V2Tags::GetArtist() const { return TextOf("TPE1"); }
char* ID3V2Tags::GetAlbum() const { return TextOf("TALB"); }

// Works in place, in blocks of up to 1 MB. A failure in the checks leaves the file unchanged; a
// later one can leave part of the data already moved.
bool RepairFileStart(const char* fileName, LONGLONG remove, const BYTE* header, LONGLONG size)
{
    if (!fileName || remove < 0 || size < 0 || (size > 0 && !header))
        return false;
    CFile64 file;
    if (!file.Open(fileName, CFile64::modeReadWrite | CFile64::modeNoTruncate))
        return false;
    LONGLONG length = file.GetLength64();
    if (remove > length)
        return false;
    LONGLONG newLength = length - remove + size;
    std::vector<BYTE> buffer(1 << 20);
    // The direction keeps a write from covering bytes not yet read. Removing 300 and adding 100
    // moves data down by 200, so the front block goes first; a growing start needs the last block
    // first.
    if (size <= remove) {
        // Moving toward the start: copy forward.
        LONGLONG from = remove, to = size;
        while (from < length) {
            LONG n = LONG(std::min<LONGLONG>(LONGLONG(buffer.size()), length - from));
            if (file.Seek64(from, CFile64::begin) < 0 || file.Read(buffer.data(), n) != n ||
                file.Seek64(to, CFile64::begin) < 0 || file.Write(buffer.data(), n) != n)
                return false;
            from += n;
            to += n;
        }
    } else {
        // Moving toward the end: copy backward.
        LONGLONG end = length;
        while (end > remove) {
            LONG n = LONG(std::min<LONGLONG>(LONGLONG(buffer.size()), end - remove));
            LONGLONG from = end - n;
            if (file.Seek64(from, CFile64::begin) < 0 || file.Read(buffer.data(), n) != n ||
                file.Seek64(from - remove + size, CFile64::begin) < 0 || file.Write(buffer.data(), n) != n)
                return false;
            end = from;
        }
    }
    // Written last, because the header may cover bytes that had to be moved away first.
    if (size > 0 && (file.Seek64(0, CFile64::begin) < 0 || file.Write(header, LONG(size)) != LONG(size)))
        return false;
    // Only a shorter file needs cutting: 1000 bytes less 300 plus 100 leaves 800. A longer one has
    // grown through the writes.
    if (newLength < length && !file.SetLength(ULONGLONG(newLength)))
        return false;
    return true;
}

// Answers only whether a tag is present, not which version it has.
bool GetID3TagVersion(const char* fileName) { return ID3V2Tags(fileName).HasTag(); }
char* GetID3Album(const char* fileName) { return ID3V2Tags(fileName).GetAlbum(); }
char* GetID3Title(const char* fileName) { return ID3V2Tags(fileName).GetTitle(); }
char* GetID3Artist(const char* fileName) { return ID3V2Tags(fileName).GetArtist(); }

// Leaves texts untouched when it returns false. Files under 128 bytes already fail at the seek.
bool ReadID3V1Tag(const char* fileName, ID3V1Texts* texts)
{
    if (!fileName || !texts)
        return false;
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f)
        return false;
    BYTE tag[128];
    bool ok = std::fseek(f, -128, SEEK_END) == 0 && std::fread(tag, 1, 128, f) == 128 &&
              std::memcmp(tag, "TAG", 3) == 0;
    std::fclose(f);
    if (!ok)
        return false;
    auto field = [&](int offset) {
        const char* p = reinterpret_cast<const char*>(tag + offset);
        // A field filled to all 30 bytes has no closing zero, hence the bounded length.
        return AnsiToUtf8(std::string(p, strnlen(p, 30)));
    };
    texts->title = field(3);
    texts->artist = field(33);
    texts->album = field(63);
    return true;
}

void SetProjectMediaTextSetter(ProjectMediaTextSetter setter)
{
    std::lock_guard<std::mutex> lock(g_setterLock);
    g_mediaTextSetter = setter;
}

void LookUpID3(const char* fileName, ProjektInfo* project)
{
    if (!fileName) {
        TracePrintf("LookUp ID3 : bad parameter\n");
        return;
    }
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f) {
        TracePrintf("LookUp ID3 : cannot open file\n");
        return;
    }
    std::fclose(f);
    ID3V1Texts texts;
    if (!ReadID3V1Tag(fileName, &texts))
        return;
    // Copied under the lock and called outside it, so a setter that registers another one does not
    // deadlock.
    ProjectMediaTextSetter setter;
    {
        std::lock_guard<std::mutex> lock(g_setterLock);
        setter = g_mediaTextSetter;
    }
    if (setter && project)
        setter(project, texts.title.c_str(), texts.artist.c_str(), texts.album.c_str());
}
