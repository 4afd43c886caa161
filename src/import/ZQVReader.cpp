/*
 * Opens ZQV files, reads their headers, frame table and PCM audio, and reports size, timing and
 * field order. StartRead finds or opens the file information, has ReadHeaders fill m_header and
 * m_waveFormat, and counts a reader that StopRead gives back; ReleaseFileInfo lets the file go
 * once that count is zero. ReadFrameTable is a separate step that GetAudioBuffer depends on: with
 * the table present it collects samples through GetAudioFrame and ReadFile. The file information
 * may belong to a running capture as well, so seeking and reading happen under its lock.
 */
#include "import/ZQVReader.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "import/MemJpeg.h"
#include "import/ProgressCallback.h"
#include "import/Riff64.h"
#include "import/ZQVFileInfo.h"
#include "import/ZQVFrameTable.h"
#include "import/ZQVReaderInternal.h"
#include "model/ModelServices.h"
#include "pictures/DibToolkit.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"
#include "audio/CaptureServices.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <strings.h>

namespace {

// Largest sample count GetAudioInfo passes on; a longer one is reported as 44100 samples instead.
constexpr uint32_t kAudioInfoLengthLimit = 0x78000000;
constexpr DWORD kAudioKindZqv = 6;

// Prefill for a header about to be read. A header chunk shorter than ZqvHeader overwrites just its
// leading part, so the remaining fields keep these values. The all-ones audio length turns into -1
// when cast to signed, which AudioTotalLengthSamples takes as unknown.
ZqvHeader DefaultHeader()
{
    ZqvHeader h{};
    h.jpgvh_ulHeaderSize = sizeof(ZqvHeader);
    h.jpgvh_ulVersion = 3;
    h.jpgvh_ui64FrameTablePos = 16;
    h.jpgvh_ulQuality = 75;
    h.jpgvh_ulReserved1 = 1;
    h.jpgvh_dFrameRate = 25.0;
    h.jpgvh_ulWidth = 320;
    h.jpgvh_ulHeight = 240;
    h.jpgvh_ulWidth2 = ~0u;
    h.jpgvh_ulHeight2 = ~0u;
    h.jpgvh_dAspectRatio = -1.0;
    h.jpgvh_ui64AudioTotalLengthSamples = ~uint64_t(0);
    return h;
}

// The fields must agree with each other: 2 channels of 16 bits make a block of 4 bytes, and 44100
// blocks a second make 176400 bytes.
WAVEFORMATEX DefaultWaveFormat()
{
    WAVEFORMATEX w{};
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = 2;
    w.nSamplesPerSec = 44100;
    w.nAvgBytesPerSec = 176400;
    w.nBlockAlign = 4;
    w.wBitsPerSample = 16;
    return w;
}

// The data of the chunk whose header was just read (the file pointer
// stands at its first data byte): min(chunk size, n) bytes.
bool ReadChunkData(HANDLE file, const R64ListDesc& chunk, void* into, uint32_t n)
{
    // A chunk shorter than n still counts as success, and the rest of the target keeps what the
    // caller put there; that is why callers fill in defaults or zeros first. A chunk of 40 bytes
    // read with n = 24 yields 24 bytes and leaves 16 unread.
    const DWORD want = DWORD(std::min<uint64_t>(chunk.size, n));
    DWORD done = 0;
    return ::ReadFile(file, into, want, &done, nullptr) && done == want;
}

// Holds the lock for a scope. The info must be non-null and must outlive the guard, so code that
// may swap and release m_fileInfo has to let the guard end first. ReadHeaders calls
// UpdateHeaderFromFrameTable while holding one, which locks the same info a second time on the
// same thread.
struct FileInfoLock {
    CZQVFileInfo* info;
    explicit FileInfoLock(CZQVFileInfo* i) : info(i) { info->Lock(); }
    ~FileInfoLock() { info->Unlock(); }
    FileInfoLock(const FileInfoLock&) = delete;
    FileInfoLock& operator=(const FileInfoLock&) = delete;
};

} // namespace

// ---- object

IZQVideoImportPlugIn* CreateZqvReader()
{
    auto* reader = new CJpegVideoStream;
    reader->AddRef();
    return reader;
}

CJpegVideoStream::~CJpegVideoStream()
{
    if (m_numReaders > 0 || m_numVideoReaders > 0)
        TracePrintf(
            "%s(%ld) CJpegVideoStream::~CJpegVideoStream:  WARNING destroying ZQV video stream while m_lNumReaders = "
            "%ld and m_lNumVideoReaders = %ld\n",
            __FILE__, long(__LINE__), long(m_numReaders), long(m_numVideoReaders));
    // The count is cleared before ReleaseFileInfo, which otherwise returns early while readers
    // remain and would leave the reference unreleased.
    m_numReaders = 0;
    m_numVideoReaders = 0;
    ReleaseFileInfo();
    FreeVideoState();
}

// Hands out the pointer without taking a reference. The casts matter because each interface is a
// different base of the object and may lie at a different address.
void* CJpegVideoStream::QueryOwnInterface(REFIID iid)
{
    if (IsEqualIID(iid, IID_IZQStatus))
        return static_cast<IZQStatus*>(this);
    if (IsEqualIID(iid, IID_IZQBasicAudioReader))
        return static_cast<IZQBasicAudioReader*>(this);
    if (IsEqualIID(iid, IID_IZQColorFormatSupport))
        return static_cast<IZQColorFormatSupport*>(this);
    return nullptr;
}

HRESULT CJpegVideoStream::GetPlugInInfo(ImportPlugInInfo* info)
{
    if (!info)
        return E_POINTER;
    FillImportPlugInInfo(info, "ZQV", nullptr, "Internal ZQV Import");
    info->ipi_ClassId = CLSID_InternalZqvImport;
    info->ipi_Capabilities = IPI_CAP_HANDLED_LIST;
    return S_OK;
}

HRESULT CJpegVideoStream::SetStatusContext(const StatusContext* context)
{
    // The old context is dropped before the checks, so a rejected call leaves an empty one rather
    // than the previous one. ReadFrameTable later passes its callback on.
    m_host = StatusContext{};
    if (!context)
        return E_POINTER;
    if (context->sc_Mask == 0)
        return E_INVALIDARG;
    m_host = *context;
    return S_OK;
}

// ---- opening

bool CJpegVideoStream::IsOpen() const
{
    // An open handle is not enough: ReadHeaders must also have accepted a header, or the values in
    // m_header mean nothing.
    return m_fileInfo && m_fileInfo->Handle() != INVALID_HANDLE_VALUE && m_hasHeader;
}

bool CJpegVideoStream::IsCaptureFile() const { return m_fileInfo && (m_fileInfo->Mode() & ZQV_OPEN_SHARED); }

// Every successful call must be paired with one StopRead. A null name means the file already held
// or, if there is none, the one remembered in m_fileName. Headers are read when the file
// information is installed; later calls just raise the count.
HRESULT CJpegVideoStream::StartRead(const char* name)
{
    // Names are compared without regard to case. Another file can replace the current one only
    // while nobody reads, since the readers share m_fileInfo and m_header.
    if (m_fileInfo && name && strcasecmp(name, m_fileInfo->FileName().c_str()) != 0) {
        if (m_numReaders > 0)
            return E_FAIL;
        ReleaseFileInfo();
    }
    if (!m_fileInfo) {
        const std::string path = name ? name : m_fileName;
        if (path.empty())
            return E_FAIL;
        // The capture's live information is tried first, because its frame table grows with the
        // file; a separate open is the fallback for any other file.
        if (!AdoptCaptureFileInfo(path.c_str())) {
            CZQVFileInfo* own = nullptr;
            if (CZQVFileInfo::Open(&own, path.c_str(), ZQV_MODE_READER) == S_OK)
                InstallFileInfo(own);
        }
        if (m_fileInfo) {
            if (const HRESULT hr = ReadHeaders(); FAILED(hr)) {
                // Without this, a file whose headers failed would stay installed and the next call
                // would skip reading them.
                ReleaseFileInfo();
                return hr;
            }
        }
    }
    // A file that could not be opened ends up here too, with m_fileInfo still null.
    if (!IsOpen())
        return E_FAIL;
    ++m_numReaders;
    return S_OK;
}

// Lowers the count and leaves the file open, so that a following StartRead can reuse the headers
// and table. Closing is the job of ReleaseFileInfo.
void CJpegVideoStream::StopRead()
{
    if (!m_fileInfo)
        TracePrintf(
            "%s(%ld) CJpegVideoStream::StopRead:  WARNING invalid file info (StopRead called for a StartRead that "
            "failed?)\n",
            __FILE__, long(__LINE__));
    if (m_numReaders <= 0) {
        TracePrintf(
            "%s(%ld) CJpegVideoStream::StopRead:  WARNING more calls to StopRead than successful calls to "
            "StartRead.\n",
            __FILE__, long(__LINE__));
        return;
    }
    --m_numReaders;
}

// Does nothing while readers are active, so callers may call it freely after their own StopRead;
// the last one to leave gives up the reference.
void CJpegVideoStream::ReleaseFileInfo()
{
    if (m_numReaders > 0 && m_fileInfo)
        return;
    m_numReaders = 0;
    if (m_fileInfo) {
        // Mode and name are copied first because Release may destroy the object they come from.
        const bool capture = IsCaptureFile();
        const std::string name = m_fileInfo->FileName();
        const ULONG left = m_fileInfo->Release();
        m_fileInfo = nullptr;
        // The capture writer keeps a reference of its own, so one remaining is normal for a
        // capture file and none for any other.
        if (left > (capture ? 1u : 0u))
            TracePrintf(
                "%s(%ld) CJpegVideoStream::ReleaseFileInfo:  WARNING reader finished with file info and ref. count "
                "(%ld) too big for %s %s.  File info may not be properly deleted.\n",
                __FILE__, long(__LINE__), long(left), capture ? "capture file" : "file", name.c_str());
    }
    m_hasHeader = false;
    m_hasScramble = false;
    m_hasWaveFormat = false;
}

// Gets the file information of the running capture if it is writing this very file. GetStatus
// stores a counted pointer in live: on a name mismatch it is released here, on a match the
// reference passes to InstallFileInfo. False leaves m_fileInfo untouched.
bool CJpegVideoStream::AdoptCaptureFileInfo(const char* name)
{
    IUnknown* writer = GetCaptureServices().GetCaptureWriter();
    if (!writer)
        return false;
    IZQStatus* status = nullptr;
    const bool asked = writer->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)) == S_OK && status;
    writer->Release();
    if (!asked)
        return false;
    CZQVFileInfo* live = nullptr;
    uint64_t size = sizeof live;
    const HRESULT hr = status->GetStatus(&live, &size, ZQV_STATUS_FILE_INFO);
    status->Release();
    if (hr != S_OK || !live)
        return false;
    if (strcasecmp(live->FileName().c_str(), name) != 0) {
        live->Release();
        return false;
    }
    InstallFileInfo(live);
    return true;
}

// Takes over the caller's reference to info. With an old one in place, both locks are held during
// the swap, so nobody working under either lock sees the pointer change. The old one is unlocked
// before Release, which may destroy it together with its lock.
void CJpegVideoStream::InstallFileInfo(CZQVFileInfo* info)
{
    CZQVFileInfo* old = m_fileInfo;
    if (old) {
        info->Lock();
        old->Lock();
        m_fileInfo = info;
        old->Unlock();
        info->Unlock();
        old->Release();
    } else {
        m_fileInfo = info;
    }
}

// Walks the children of the RIFF root and collects header, codec records and wave format. Success
// needs at least one readable header chunk; the wave format is optional, but a damaged one fails
// the whole read.
HRESULT CJpegVideoStream::ReadHeaders()
{
    FileInfoLock lock(m_fileInfo);
    m_hasHeader = m_hasScramble = m_hasWaveFormat = false;
    HANDLE file = m_fileInfo->Handle();
    m_fileInfo->readPosition = ~uint64_t(0); // the walk moves the shared pointer
    R64ListDesc* root = R64FindRiff(file, "ZQJVID64");
    if (!root)
        return E_FAIL;
    // Starting from failure makes the order of chunks matter: the check at the end of the loop
    // stops after the first child unless that child was a readable header.
    HRESULT hr = E_FAIL;
    bool full = false, shortOnly = false, versionKnown = false;
    uint32_t firstVersion = 0;
    ZqvHeader shortHeader = DefaultHeader();
    // Each pass descends into one child and ascends again, which positions the walk for the next
    // sibling however much of the chunk was read.
    R64ListDesc child{};
    while (R64Descend(file, &child, root)) {
        const std::string_view id(child.id, 8);
        const bool list = R64IsListId(child.id);
        if (!list && (id == "ZQJVH264" || id == "ZQJVHD64")) {
            ZqvHeader read = DefaultHeader();
            if (ReadChunkData(file, child, &read, sizeof read)) {
                hr = S_OK;
                // The version of the first readable header decides below whether a damaged record
                // is fatal, even if another header follows.
                if (!versionKnown) {
                    firstVersion = read.jpgvh_ulVersion;
                    versionKnown = true;
                }
                // ZQJVH264 goes straight to m_header and wins over ZQJVHD64 in either order; the
                // latter waits in shortHeader until the walk has shown that no full header exists.
                if (id == "ZQJVH264") {
                    m_header = read;
                    full = true;
                } else {
                    shortHeader = read;
                    shortOnly = true;
                }
            }
        } else if (!list && (id == "ZQJVCO64" || id == "ZQJVPD64" || id == "ZQRVPI64")) {
            BYTE* record = id == "ZQJVCO64"   ? m_codecRecord.data()
                           : id == "ZQJVPD64" ? m_pdRecord.data()
                                              : m_scrambleRecord.data();
            const uint32_t size = id == "ZQJVPD64" ? uint32_t(m_pdRecord.size()) : 24u;
            // Cleared first, so a short chunk leaves zeros rather than bytes of a file read
            // earlier.
            std::memset(record, 0, size);
            if (ReadChunkData(file, child, record, size))
                m_hasScramble = m_hasScramble || id == "ZQRVPI64";
            else if (versionKnown && firstVersion != 0)
                hr = E_FAIL;
        } else if (!list && id == "ZQWFMT64") {
            // With the short header, the presence of a wave format chunk is what marks the file as
            // having audio. A full header is left with the flags it was stored with.
            if (shortOnly)
                shortHeader.jpgvh_ulFlags |= ZQV_FLAG_AVI;
            m_waveFormat = DefaultWaveFormat();
            m_hasWaveFormat = ReadChunkData(file, child, &m_waveFormat, WAVEFORMATEX_BYTES);
            // No extra format bytes are kept after the structure, so the size field must not
            // announce any.
            m_waveFormat.cbSize = 0;
            if (!m_hasWaveFormat)
                hr = E_FAIL;
        }
        if (!R64Ascend(file, &child))
            TracePrintf("%s(%ld) CJpegVideoStream::ReadHeaders:  WARNING failed to ascend %.8s chunk\n", __FILE__,
                        long(__LINE__), child.id);
        // Reaching the ZQJVFL64 list ends the walk, which spares stepping through what follows;
        // headers are expected before it.
        if (FAILED(hr) || (list && std::string_view(child.type, 8) == "ZQJVFL64"))
            break;
    }
    if (!full && shortOnly)
        m_header = shortHeader;
    if (SUCCEEDED(hr) && (full || shortOnly)) {
        // Versions 0 and 1 keep the largest video frame size in a different field; copying it lets
        // the rest of the code look in one place.
        if (m_header.jpgvh_ulVersion <= 1)
            m_header.jpgvh_ulMaxVideoFrameSize = m_header.jpgvh_ulMaxVideoFrameSizeV0;
        m_hasHeader = true;
        // During a capture the counts in the file can lag behind, so those of the live table
        // replace them if there is one.
        if (IsCaptureFile())
            UpdateHeaderFromFrameTable();
    } else {
        hr = E_FAIL;
        m_hasWaveFormat = false;
    }
    if (!R64Ascend(file, root))
        TracePrintf("%s(%ld) CJpegVideoStream::ReadHeaders:  WARNING failed to ascend %.8s chunk\n", __FILE__,
                    long(__LINE__), root->id);
    // The root descriptor from R64FindRiff is owned here, and both outcomes pass through this
    // point.
    delete root;
    return hr;
}

// Makes sure a frame table is present and brings m_header in line with it. The table is read into
// a second file information, so the current one stays in use until the new one is complete; any
// failure up to then leaves it installed.
HRESULT CJpegVideoStream::ReadFrameTable()
{
    if (!m_fileInfo)
        return E_FAIL;
    {
        // The guard must end before InstallFileInfo further down, which may destroy the object it
        // refers to.
        FileInfoLock lock(m_fileInfo);
        if (m_fileInfo->Table())
            return S_OK;
    }
    if (!m_hasHeader)
        return E_FAIL;
    const std::string name = m_fileInfo->FileName();
    CZQVFileInfo* fresh = nullptr;
    if (const HRESULT opened = CZQVFileInfo::Open(&fresh, name.c_str(), ZQV_MODE_READER); opened != S_OK)
        return opened;
    HRESULT hr = fresh->ReadFrameTable(m_header.jpgvh_ulVersion, uint64_t(NumVideoFrames()), uint64_t(NumAudioFrames()),
                                       m_host.sc_Callback);
    if (FAILED(hr)) {
        fresh->Release();
        return hr;
    }
    InstallFileInfo(fresh);
    // A rebuilt table means the stored counts cannot be relied on, so they are all replaced; with
    // an intact table CompleteHeader fills in just the missing ones.
    if (hr == ZQV_S_TABLE_REBUILT) {
        UpdateHeaderFromFrameTable();
        // Only a table that holds together corrects the file's header, so a
        // misread file is never written over.
        if (m_fileInfo->CheckFrameTable() == S_OK) {
            // The reader's handle is closed around the rewrite, which opens the file for writing
            // and shares it for reading alone.
            m_fileInfo->CloseFile();
            HANDLE file = CreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
            const bool rewritten = file != INVALID_HANDLE_VALUE && RewriteHeaderChunks(file, m_header) == S_OK &&
                                   FlushFileBuffers(file);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
            // Failing to reopen is an error, because no read could follow. A failed rewrite is
            // merely traced: m_header in memory already holds the corrected values.
            if (m_fileInfo->OpenFile(ZQV_MODE_READER) == INVALID_HANDLE_VALUE)
                hr = E_FAIL;
            if (!rewritten)
                TracePrintf(
                    "%s(%ld) CJpegVideoStream::ReadFrameTable:  WARNING failed to rewrite header after frame table "
                    "rebuild\n",
                    __FILE__, long(__LINE__));
        }
    } else {
        CompleteHeader();
    }
    // A file flagged for audio but without a single audio frame is treated as silent from here on.
    // A capture keeps the flag, as its first audio frame may still come.
    if ((m_header.jpgvh_ulFlags & ZQV_FLAG_AVI) && !IsCaptureFile() && NumAudioFrames() == 0)
        m_header.jpgvh_ulFlags &= ~ZQV_FLAG_AVI;
    (void)m_fileInfo->CheckFrameTable();
    // Callers see plain S_OK whether the table was read or rebuilt.
    return FAILED(hr) ? hr : S_OK;
}

void CJpegVideoStream::UpdateHeaderFromFrameTable()
{
    FileInfoLock lock(m_fileInfo);
    const CZQVFrameTable* table = m_fileInfo->Table();
    if (!table)
        return;
    m_header.jpgvh_ui64NumVideoFrames = table->NumVideoEntries();
    // A video entry's size includes the 16-byte chunk header (8 bytes of id, 8 of size), which the
    // header field leaves out: 5016 becomes 5000. The test keeps an entry of 16 bytes or less from
    // wrapping around to a huge value. The audio size is stored as the table gives it.
    m_header.jpgvh_ulMaxVideoFrameSize = table->MaxVideoEntrySize() > 16 ? table->MaxVideoEntrySize() - 16 : 0;
    m_header.jpgvh_ui64NumAudioFrames = table->NumAudioEntries();
    m_header.jpgvh_ulMaxAudioFrameSize = table->MaxAudioEntrySize();
}

// Zero in a count or maximum size means it was not filled in. The audio fields are judged only
// with the audio flag set, since zero is correct for a silent file.
void CJpegVideoStream::CompleteHeader()
{
    const bool audio = (m_header.jpgvh_ulFlags & ZQV_FLAG_AVI) != 0;
    if (m_header.jpgvh_ui64NumVideoFrames == 0 || m_header.jpgvh_ulMaxVideoFrameSize == 0 ||
        (audio && (m_header.jpgvh_ui64NumAudioFrames == 0 || m_header.jpgvh_ulMaxAudioFrameSize == 0)))
        UpdateHeaderFromFrameTable();
}

// ---- counts and times

int64_t CJpegVideoStream::NumVideoFrames()
{
    // The table's count comes first and a negative one means it has none; the header is the second
    // source. A header count with its top bit set turns negative in the cast and is rejected as
    // unknown.
    const int64_t fromTable = m_fileInfo ? m_fileInfo->NumVideoFrames() : -1;
    if (fromTable >= 0)
        return fromTable;
    if (m_hasHeader && int64_t(m_header.jpgvh_ui64NumVideoFrames) >= 0)
        return int64_t(m_header.jpgvh_ui64NumVideoFrames);
    TracePrintf(
        "%s(%ld) CJpegVideoStream::NumVideoFrames:  WARNING failed to determine number of video frames defaulting "
        "to 0\n",
        __FILE__, long(__LINE__));
    return 0;
}

// Same order of sources as for video, but the audio flag has the last word: without it the answer
// is 0 even if the table lists audio entries.
int64_t CJpegVideoStream::NumAudioFrames()
{
    int64_t count = m_fileInfo ? m_fileInfo->NumAudioFrames() : -1;
    if (count < 0 && m_hasHeader)
        count = int64_t(m_header.jpgvh_ui64NumAudioFrames);
    if (m_header.jpgvh_ulFlags & ZQV_FLAG_AVI) {
        if (count >= 0)
            return count;
        TracePrintf(
            "%s(%ld) CJpegVideoStream::NumAudioFrames:  WARNING failed to determine number of audio frames "
            "defaulting to 0\n",
            __FILE__, long(__LINE__));
        return 0;
    }
    if (count > 0)
        TracePrintf(
            "%s(%ld) CJpegVideoStream::NumAudioFrames:  WARNING file contains audio data but is not "
            "ZQV_FLAG_AVI\n",
            __FILE__, long(__LINE__));
    return 0;
}

// Returns -1 when the length is unknown, the file has no audio flag or the reader is not open. May
// read the whole frame table as a side effect.
int64_t CJpegVideoStream::AudioTotalLengthSamples()
{
    if (!m_fileInfo) {
        TracePrintf("%s(%ld) CJpegVideoStream::AudioTotalLengthSamples:  ERROR reader not opened\n", __FILE__,
                    long(__LINE__));
        return -1;
    }
    bool hasTable = false;
    {
        FileInfoLock lock(m_fileInfo);
        hasTable = m_fileInfo->Table() != nullptr;
    }
    // A stored length of all ones becomes -1 here, and only then is the table fetched. The guard
    // above is gone by this time because ReadFrameTable may replace m_fileInfo.
    int64_t length = int64_t(m_header.jpgvh_ui64AudioTotalLengthSamples);
    if (!hasTable && length == -1 && SUCCEEDED(ReadFrameTable()))
        hasTable = true;
    if (hasTable)
        length = m_fileInfo->AudioTotalLengthSamples();
    if (m_header.jpgvh_ulFlags & ZQV_FLAG_AVI) {
        if (length < 0)
            TracePrintf("%s(%ld) CJpegVideoStream::AudioTotalLengthSamples:  WARNING failed\n", __FILE__,
                        long(__LINE__));
        return length;
    }
    if (length > 0)
        TracePrintf(
            "%s(%ld) CJpegVideoStream::AudioTotalLengthSamples:  WARNING file contains audio data but is "
            "not ZQV_FLAG_AVI\n",
            __FILE__, long(__LINE__));
    return -1;
}

// The override, set by InitVideoStream for plug-in content, wins over the header. The rate counts
// stored frames; a pair of fields is one frame.
double CJpegVideoStream::FramesPerSecond() const
{
    return m_fpsOverride > 0 ? m_fpsOverride : m_header.jpgvh_dFrameRate;
}

DWORD CJpegVideoStream::HeaderInterlace() const
{
    if (m_header.jpgvh_ulFlags & ZQV_FLAG_TOP_FIELD_FIRST)
        return ZQV_INTERLACE_A_EVEN;
    if (m_header.jpgvh_ulFlags & ZQV_FLAG_BOTTOM_FIELD_FIRST)
        return ZQV_INTERLACE_A_ODD;
    return ZQV_INTERLACE_NONE;
}

// An override from the init flags applies only to files stored as fields; a progressive file stays
// progressive. A file with the top field first opened with ZQV_INTERLACE_NONE yields NONE, so its
// pairs are read as whole frames.
DWORD CJpegVideoStream::EffectiveInterlace() const
{
    const DWORD header = HeaderInterlace();
    const DWORD requested = m_initFlags & (ZQV_INTERLACE_NONE | ZQV_INTERLACE_A_EVEN | ZQV_INTERLACE_A_ODD);
    return requested != 0 && header != ZQV_INTERLACE_NONE ? requested : header;
}

// Tells how the file was stored, while ReadsAsFields tells how it is delivered after overrides;
// rates are doubled or halved only where both hold.
bool CJpegVideoStream::StoresFields() const
{
    return (m_header.jpgvh_ulFlags & (ZQV_FLAG_TOP_FIELD_FIRST | ZQV_FLAG_BOTTOM_FIELD_FIRST)) != 0;
}

bool CJpegVideoStream::ReadsAsFields() const
{
    return (EffectiveInterlace() & (ZQV_INTERLACE_A_EVEN | ZQV_INTERLACE_A_ODD)) != 0;
}

// ---- IZQVideoStream

HRESULT CJpegVideoStream::CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode)
{
    if (reserved)
        *reserved = 0;
    if (typeCode)
        *typeCode = 0;
    // The check is a real open, so success means that the headers could be read.
    const HRESULT hr = StartRead(fileName);
    if (SUCCEEDED(hr)) {
        // Remembering the name lets a later StartRead with a null name open this file.
        if (fileName)
            m_fileName = fileName;
        // The order matters: ReleaseFileInfo would keep the file while this reader is still
        // counted.
        StopRead();
        ReleaseFileInfo();
    }
    return hr;
}

HRESULT CJpegVideoStream::InitVideoStream(const char* fileName, GUID, DWORD initFlags)
{
    if (!fileName)
        return E_POINTER;
    // The count already includes this call, so a second init is accepted only for the same file,
    // compared without regard to case.
    if (++m_numInits > 1 && !m_fileName.empty() && strcasecmp(fileName, m_fileName.c_str()) != 0) {
        --m_numInits;
        return E_FAIL;
    }
    m_fileName = fileName;
    m_initFlags = initFlags;
    if (const HRESULT hr = StartRead(fileName); FAILED(hr)) {
        // A failed open is no open stream: a later one may name another file.
        --m_numInits;
        return hr;
    }
    if (m_hasHeader && IsPlugInContent(fileName)) {
        m_fpsOverride = GetProjectFrameRate(HookCurrentProject());
        // The project rate is halved for field pairs because GetStreamInfo doubles it again: a
        // project at 50 is kept as 25 stored frames and reported as 50.
        if (StoresFields() && ReadsAsFields())
            m_fpsOverride /= 2;
    }
    return S_OK;
}

// Gives back one reader. The file closes only if that was the last one, so an audio stream on the
// same object keeps it open.
HRESULT CJpegVideoStream::ExitVideoStream()
{
    if (m_numReaders > 0)
        StopRead();
    ReleaseFileInfo();
    if (m_numInits > 0)
        --m_numInits;
    return S_OK;
}

HRESULT CJpegVideoStream::GetStreamInfo(VideoStreamInfo* info)
{
    // Counts itself as a reader for the duration of the call. All later outcomes go through result
    // to the single StopRead at the end, which keeps the count balanced.
    if (const HRESULT hr = StartRead(nullptr); FAILED(hr))
        return hr;
    HRESULT result = S_OK;
    if (!info) {
        result = E_POINTER;
    } else if (info->vsi_Size != VIDEO_STREAM_INFO_SIZE) {
        result = E_INVALIDARG;
    } else {
        const LONG w = LONG(m_header.jpgvh_ulWidth), h = LONG(m_header.jpgvh_ulHeight);
        info->vsi_Kind = VSI_KIND_ZQV;
        info->vsi_Frame[0] = info->vsi_Frame[1] = info->vsi_SecondFrame[0] = info->vsi_SecondFrame[1] = 0;
        info->vsi_Frame[2] = info->vsi_SecondFrame[2] = w;
        info->vsi_Frame[3] = info->vsi_SecondFrame[3] = h;
        const bool fields = StoresFields() && ReadsAsFields();
        // Each stored frame delivers two pictures when read as fields, so 25 frames a second are
        // reported as 50.
        info->vsi_FramesPerSecond = FramesPerSecond() * (fields ? 2 : 1);
        const DWORD effective = EffectiveInterlace();
        info->vsi_Interlace = (effective & ZQV_INTERLACE_A_EVEN) ? 1 : (effective & ZQV_INTERLACE_A_ODD) ? 2 : 0;
        info->vsi_SourceFlags = IsCaptureFile() ? 0x2000 : 0;
        double aspect = -1.0;
        // The stored ratio comes first, then the one known for a standard resolution, then width
        // over height, such as 320 / 240 = 1.33. It stays -1 if no size is known.
        if (m_header.jpgvh_dAspectRatio > 0)
            aspect = m_header.jpgvh_dAspectRatio;
        else if (!GetStandardResolutionAspect(w, h, &aspect))
            aspect = w > 0 && h > 0 ? double(w) / double(h) : -1.0;
        info->vsi_AspectRatio = aspect;
        info->vsi_Mask = VSI_MASK_KIND | VSI_MASK_SOURCE_FLAGS | VSI_MASK_FRAME_RECT | VSI_MASK_FRAME_RATE |
                         VSI_MASK_INTERLACE | VSI_MASK_ASPECT | VSI_MASK_SECOND_RECT;
    }
    StopRead();
    return result;
}

HRESULT CJpegVideoStream::GetStreamTime(DWORD which, DWORD timeFormat, LONGLONG* time)
{
    if (!time)
        return E_POINTER;
    if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
        return ZQ_E_TIME_FORMAT;
    if (FAILED(StartRead(nullptr)))
        return E_FAIL;
    HRESULT hr = S_OK;
    if (which == 1) {
        *time = 0;
    } else if (which == 2) {
        // Stored frames over the stored frame rate, without doubling for fields, since
        // NumVideoFrames counts pairs: 250 frames at 25 give 10000 ms. A rate of zero gives an end
        // of 0 instead of a division by zero.
        const double fps = FramesPerSecond();
        const double end = fps > 0 ? double(NumVideoFrames()) / fps * 1000.0 : 0.0;
        *time = end > 0 ? SaturatedInt64(end) : 0;
    } else {
        hr = E_FAIL;
    }
    StopRead();
    return hr;
}

// ---- audio

HRESULT CJpegVideoStream::CheckFile(const char* fileName) { return CheckFile(fileName, nullptr, nullptr); }

// Uses only the file name and shares the reader count with the video side; m_numInits is not
// touched.
HRESULT CJpegVideoStream::InitAudioStream(const char* fileName, const AudioOpenData*, DWORD, IUnknown*)
{
    return StartRead(fileName);
}

HRESULT CJpegVideoStream::ExitAudioStream()
{
    if (m_numReaders > 0)
        StopRead();
    ReleaseFileInfo();
    return S_OK;
}

HRESULT CJpegVideoStream::EndAudioRead()
{
    // clear alone would keep the memory. Pointers from GetAudioFrame are invalid after this.
    m_audioBuffer.clear();
    m_audioBuffer.shrink_to_fit();
    m_audioIndex = -1;
    return S_OK;
}

HRESULT CJpegVideoStream::GetAudioInfo(AudioStreamInfo* info, DWORD)
{
    if (!info)
        return E_POINTER;
    // Set by ReadHeaders, so the stream has to be opened before it can be described.
    if (!m_hasWaveFormat)
        return OLE_E_ADVF;
    int64_t length = AudioTotalLengthSamples();
    if (length < 0)
        return OLE_E_ADVF;
    if (length > int64_t(kAudioInfoLengthLimit)) {
        TracePrintf("------------------------------ Not a valid AudioTotalLengthSamples\n");
        length = 44100;
    }
    // Zeroing first gives defined values to whatever is not assigned below.
    std::memset(info, 0, sizeof *info);
    info->asi_Size = AUDIO_STREAM_INFO_SIZE;
    info->asi_Mask = 63;
    info->asi_Kind = kAudioKindZqv;
    info->asi_StateFlags = IsCaptureFile() ? 1 : 0;
    info->asi_Length = length;
    std::memcpy(&info->asi_Format, &m_waveFormat, WAVEFORMATEX_BYTES);
    return S_OK;
}

// Delivers no data; the result merely separates a file with audio (E_NOTIMPL) from one without.
// The first DWORD of the block must be nonzero.
HRESULT CJpegVideoStream::GetAudioFileInfo(void* block)
{
    if (!block || *static_cast<const DWORD*>(block) == 0)
        return E_INVALIDARG;
    return m_hasWaveFormat ? E_NOTIMPL : OLE_E_ADVF;
}

// Reads size bytes at an absolute position; anything less counts as failure. Seek and read share
// one lock because the file pointer belongs to all users of the file information.
bool CJpegVideoStream::ReadFile(void* buffer, uint64_t position, uint32_t size)
{
    static ZqvStepTrace::Site seekSite{"    ZQVR  file seek"}, readSite{"    ZQVR  file read"};
    FileInfoLock lock(m_fileInfo);
    HANDLE file = m_fileInfo->Handle();
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // A writer's handle moves under the reader between reads: the cached
    // position holds only for a file opened for reading alone.
    if (position != m_fileInfo->readPosition || (m_fileInfo->Mode() & ZQV_OPEN_WRITE)) {
        ZqvStepTrace trace(seekSite);
        if (R64Seek(file, int64_t(position), FILE_BEGIN) != int64_t(position)) {
            // Reading from wherever the pointer stands would hand out
            // another chunk's bytes as this one.
            TracePrintf("%s(%ld) CJpegVideoStream::ReadFile:  ERROR seek failed - GetLastError() = %u\n", __FILE__,
                        long(__LINE__), unsigned(GetLastError()));
            m_fileInfo->readPosition = ~uint64_t(0);
            return false;
        }
    }
    ZqvStepTrace trace(readSite);
    DWORD done = 0;
    const bool ok = ::ReadFile(file, buffer, size, &done, nullptr) != 0;
    // Remembers where the pointer now stands, so sequential reads skip the seek: 4096 bytes read
    // at 1000 leave 5096. A short read advances it by what arrived.
    m_fileInfo->readPosition = position + done;
    return ok && done == size;
}

// Loads one audio frame and returns its PCM data inside m_audioBuffer, valid until the next call
// or EndAudioRead. The layout is 8 bytes of id, 8 of chunk size, a 16-byte frame header, then
// samples from offset 32. bytes is written only on success.
const BYTE* CJpegVideoStream::GetAudioFrame(int64_t index, uint32_t* bytes)
{
    afte entry{};
    {
        FileInfoLock lock(m_fileInfo);
        const CZQVFrameTable* table = m_fileInfo->Table();
        if (!table || index < 0 || uint64_t(index) >= table->NumAudioEntries())
            return nullptr;
        entry = table->AudioEntry(uint64_t(index));
    }
    if (entry.sztSize == ~0u) {
        TracePrintf("%s(%ld) CJpegVideoStream::ReadAudioFrame:  ERROR invalid frame size\n", __FILE__, long(__LINE__));
        TracePrintf("%s(%ld) CJpegVideoStream::ReadAudioFrame:  ERROR can't find valid frame\n", __FILE__,
                    long(__LINE__));
        return nullptr;
    }
    LARGE_INTEGER fileSize{};
    // More than 32 bytes are needed for the two headers plus some data, which also keeps the
    // subtraction of 16 below from wrapping. An entry reaching past the end of the file is
    // rejected before a buffer is allocated for it.
    if (entry.sztSize <= 32 || int64_t(entry.ui64Pos) <= 0 || !GetFileSizeEx(m_fileInfo->Handle(), &fileSize) ||
        entry.ui64Pos + entry.sztSize > uint64_t(fileSize.QuadPart)) {
        TracePrintf("%s(%ld) CJpegVideoStream::ReadAudioFrame:  ERROR can't find valid frame\n", __FILE__,
                    long(__LINE__));
        return nullptr;
    }
    if (m_audioBuffer.size() < entry.sztSize)
        m_audioBuffer.resize(entry.sztSize);
    // The buffer is about to be overwritten, so it no longer holds a known frame until the checks
    // pass.
    m_audioIndex = -1;
    uint64_t chunkSize = 0;
    if (!ReadFile(m_audioBuffer.data(), entry.ui64Pos, entry.sztSize) ||
        std::memcmp(m_audioBuffer.data(), "ZQJVAF64", 8) != 0) {
        TracePrintf("%s(%ld) CJpegVideoStream::ReadAudioFrame:  ERROR audio frame %lld has not been read correctly\n",
                    __FILE__, long(__LINE__), (long long)index);
        return nullptr;
    }
    std::memcpy(&chunkSize, m_audioBuffer.data() + 8, 8);
    // The chunk may not claim more than was read: an entry of 1040 bytes allows at most 1024. A
    // smaller chunk is accepted with a warning, and its own size then decides how much data is
    // returned.
    if (chunkSize > entry.sztSize - 16) {
        TracePrintf(
            "%s(%ld) CJpegVideoStream::ReadAudioFrame:  ERROR frame table frame size too small for audio frame %lld "
            "-> only part of the audio frame has been read\n",
            __FILE__, long(__LINE__), (long long)index);
        return nullptr;
    }
    if (chunkSize + 16 < entry.sztSize)
        TracePrintf(
            "%s(%ld) CJpegVideoStream::ReadAudioFrame:  WARNING riff chunk and frame table have different frame "
            "sizes for audio frame %lld\n",
            __FILE__, long(__LINE__), (long long)index);
    m_audioIndex = index;
    uint32_t headSize = 0;
    std::memcpy(&headSize, m_audioBuffer.data() + 16, 4);
    if (headSize != 16 || chunkSize < 16) {
        TracePrintf("%s(%ld) CJpegVideoStream::GetAudioFrame:  ERROR invalid audio frame header size\n", __FILE__,
                    long(__LINE__));
        return nullptr;
    }
    *bytes = uint32_t(chunkSize - 16);
    return m_audioBuffer.data() + 32;
}

// Fills the caller's buffer with samples from startSample on, crossing frames as needed. Gaps,
// unreadable frames and the part after the last frame become zeros. The frame table must already
// have been read; it is not fetched here.
HRESULT CJpegVideoStream::GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result)
{
    static ZqvStepTrace::Site requestSite{"ZQVRA get audio buffer"};
    if (!buffer)
        return E_POINTER;
    // Rejects sizes of 2 GB and more, which turn negative as a signed value.
    if (int32_t(bytes) < 0)
        return E_INVALIDARG;
    if (!m_hasHeader || !m_hasWaveFormat || !m_fileInfo || m_fileInfo->Handle() == INVALID_HANDLE_VALUE)
        return OLE_E_ADVF;
    {
        FileInfoLock lock(m_fileInfo);
        if (!m_fileInfo->Table())
            return OLE_E_ADVF;
    }
    const int64_t blockBits = int64_t(m_waveFormat.wBitsPerSample) * m_waveFormat.nChannels;
    if (blockBits <= 0)
        return OLE_E_ADVF;
    if (m_waveFormat.nSamplesPerSec == 0 || !(m_header.jpgvh_ulFlags & ZQV_FLAG_AVI))
        return E_FAIL;
    // For 16-bit stereo a block has 32 bits, so 4096 bytes hold 1024 samples. A remainder too
    // small for a whole sample is dropped.
    const int64_t samples = int64_t(bytes) * 8 / blockBits;
    const int64_t end = startSample + samples;
    char detail[96];
    std::snprintf(detail, sizeof detail, " ( start = %9lld, end = %9lld, length = %ld )", (long long)startSample,
                  (long long)end, long(bytes));
    ZqvStepTrace trace(requestSite, detail);
    int64_t frame = -1, frames = 0, first = 0;
    {
        FileInfoLock lock(m_fileInfo);
        const CZQVFrameTable* table = m_fileInfo->Table();
        frame = table->AudioFrameIndexForSample(startSample);
        frames = int64_t(table->NumAudioEntries());
        // The first entry may start at a nonzero sample; its start is subtracted from each frame
        // below, so request positions count from the first frame.
        first = frames > 0 ? int64_t(table->AudioEntry(0).ui64StartSample) : 0;
    }
    // A start outside the table is an error, while a request that merely runs past the end is
    // padded.
    if (frame < 0 || frame >= frames)
        return E_INVALIDARG;
    // Rounds up to whole bytes, for formats whose samples do not fill one: 3 samples of 4 bits are
    // 12 bits and take 2 bytes.
    auto bytesOf = [&](int64_t n) { return size_t((n * blockBits + 7) / 8); };
    BYTE* out = static_cast<BYTE*>(buffer);
    // n bytes at the sample `from`, never past the caller's buffer.
    auto place = [&](int64_t from, size_t n) {
        const size_t offset = std::min<size_t>(bytesOf(from - startSample), bytes);
        return std::pair<BYTE*, size_t>(out + offset, std::min<size_t>(n, bytes - offset));
    };
    int64_t at = startSample;
    bool zeros = false;
    // Everything before at has been filled. Each pass deals with one frame: silence up to its
    // start, then the part of it that the request covers.
    while (at < end) {
        if (frame >= frames) {
            TracePrintf(
                "%s(%ld) CJpegVideoStream::GetAudioBuffer:  WARNING audio requested from beyond end of physical "
                "material - padding with zeros\n",
                __FILE__, long(__LINE__));
            // Asks for the full size and relies on place to cut it down to what remains of the
            // buffer.
            const auto [target, n] = place(at, bytes);
            std::memset(target, 0, n);
            zeros = true;
            break;
        }
        afte entry{};
        {
            FileInfoLock lock(m_fileInfo);
            entry = m_fileInfo->Table()->AudioEntry(uint64_t(frame));
        }
        const int64_t frameStart = int64_t(entry.ui64StartSample) - first;
        const int64_t frameEnd = frameStart + int64_t(entry.ulLengthSamples);
        // With at = 1000, a frame starting at 1200 and end = 1500, samples 1000 to 1199 become
        // silence. If the frame starts before at, the result equals at and nothing is filled.
        const int64_t gapEnd = std::min(end, std::max(at, frameStart));
        if (gapEnd > at) { // a gap between frames is silence
            const auto [target, n] = place(at, bytesOf(gapEnd - at));
            std::memset(target, 0, n);
            at = gapEnd;
        }
        const int64_t to = std::min(end, frameEnd);
        // False for a frame that ends at or before the current position; it is passed over without
        // being read.
        if (to > at) {
            uint32_t available = 0;
            const BYTE* data = GetAudioFrame(frame, &available);
            // Skips the part of the frame before the request: starting at sample 1000 in a frame
            // that begins at 900 skips 100 samples, or 400 bytes in 16-bit stereo.
            const size_t offset = bytesOf(at - frameStart);
            const auto [target, n] = place(at, bytesOf(to - at));
            // The frame's own samples must cover what its table entry claims.
            if (data && offset + n <= available) {
                std::memcpy(target, data + offset, n);
            } else {
                TracePrintf(
                    "%s(%ld) CJpegVideoStream::GetAudioBuffer:  WARNING couldn't read audio frame %lld (start "
                    "sample = %lld, end sample = %lld) using zeros\n",
                    __FILE__, long(__LINE__), (long long)frame, (long long)frameStart, (long long)frameEnd);
                std::memset(target, 0, n);
                zeros = true;
            }
            at = to;
        }
        ++frame;
    }
    // Reports the full request, zeros included; the return value is what tells the difference.
    if (result)
        *result = bytes;
    // 1 is S_FALSE, a success code: some audio was missing or unreadable and was replaced. Silence
    // in a gap between frames does not count.
    return zeros ? 1 : 0;
}
