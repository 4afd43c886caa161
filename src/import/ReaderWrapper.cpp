/*
 * Forwards reader calls to an inner physical reader that may be taken away between calls. A
 * forwarded call normally takes the process-wide reader lock, lets CheckReaderInstance fetch a
 * reader when the state bits ask for one, and then calls through an interface pointer cached by
 * SetInnerReader. Opens, formats and statuses are recorded on the way, so that ReapplyState can
 * replay them on a replacement. StealReader and DropReader clear the cached pointers and set the
 * needs-reader bit, which starts that cycle again. Methods that take both locks take the reader
 * lock first, then the stream lock, which a referenced frame also holds.
 */
#include "import/ReaderWrapper.h"

#include "core/Logger.h"
#include "import/ReaderPool.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mmio/Mmio.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <thread>

namespace {

std::mutex g_listenerLock;
// Bare pointers without references: InitVideoStream enters a wrapper, ExitVideoStream and the
// destructor take it out.
std::list<CZQVideoReaderWrapper*> g_listeners;
// Frame requests of the current or last run per module class, two 16-bit counts in one word;
// CountUsage shows the layout.
std::map<GUID, DWORD> g_usage;
bool g_runActive = false;
// Matches no running thread until SetPoolOwnerThread has been called, so CountUsage counts nothing
// before that.
std::thread::id g_poolOwner;

// A wrapper may open several files in turn without closing; the search keeps it in the list once,
// so that a run notifies it once.
void AddListener(CZQVideoReaderWrapper* w)
{
    std::lock_guard guard(g_listenerLock);
    if (std::find(g_listeners.begin(), g_listeners.end(), w) == g_listeners.end())
        g_listeners.push_back(w);
}

void RemoveListener(CZQVideoReaderWrapper* w)
{
    std::lock_guard guard(g_listenerLock);
    g_listeners.remove(w);
}

// Fills one cached interface pointer and sets its bit in the availability word. The old reference
// is dropped first, so a failed query leaves null and not a pointer into the previous reader. A
// query that succeeds but delivers null does not set the bit.
template <class T>
void Ask(IUnknown* reader, REFIID iid, T*& out, DWORD bit, DWORD& available)
{
    SafeRelease(out);
    if (reader && SUCCEEDED(reader->QueryInterface(iid, reinterpret_cast<void**>(&out))) && out)
        available |= bit;
}

// (width x bits + 31) / 8 rounded down to 4 bytes; 0 for a negative width.
LONG DibStride(const BITMAPINFOHEADER* h)
{
    // Five pixels of 24 bits give 120 + 31 = 151 bits, 18 whole bytes, cut to 16. The product is
    // formed in 64 bits so that a large width does not overflow.
    return h->biWidth < 0 ? 0 : LONG(((int64_t(h->biWidth) * h->biBitCount + 31) / 8) & ~int64_t(3));
}

LONG ColorTableBytes(const BITMAPINFOHEADER* h)
{
    // With BI_BITFIELDS three 4-byte colour masks stand where the palette would be.
    if (h->biCompression == BI_BITFIELDS)
        return 12;
    // Zero colours means a full palette for up to 8 bits: 8 bits give 256 entries, 1024 bytes. At
    // 24 bits zero stays zero and the pixels follow the header directly.
    DWORD colours = h->biClrUsed;
    if (colours == 0 && h->biBitCount <= 8)
        colours = 1u << h->biBitCount;
    return LONG(colours * 4);
}

// Formats whose image size may be worked out as stride times height. For other codes GetImageSize
// leaves a zero biSizeImage alone, since the size of compressed data does not follow from its
// dimensions.
bool HasRowLayout(DWORD compression)
{
    static const DWORD kRows[] = {BI_RGB,
                                  BI_BITFIELDS,
                                  mmioFOURCC('I', '4', '2', '0'),
                                  mmioFOURCC('Y', '4', '1', '1'),
                                  mmioFOURCC('Y', 'V', '1', '2'),
                                  mmioFOURCC('V', '4', '2', '2'),
                                  mmioFOURCC('Y', 'U', 'Y', '2'),
                                  mmioFOURCC('R', 'G', 'B', 'A'),
                                  mmioFOURCC('Y', 'U', 'N', 'V'),
                                  mmioFOURCC('I', 'Y', 'U', 'V'),
                                  mmioFOURCC('Y', 'U', 'Y', 'V')};
    return std::find(std::begin(kRows), std::end(kRows), compression) != std::end(kRows);
}

} // namespace

// Wrappers released during program exit still lock this in their destructor, so it must outlive
// static destruction. It has to be recursive: GetSafeVideoFrame holds it while calling
// GetStreamInfo, which locks it again.
std::recursive_mutex& GetReaderLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex; // never destroyed
    return *lock;
}

std::map<GUID, DWORD>& ReaderUsageMap() { return g_usage; }
bool IsVideoEngineRunActive() { return g_runActive; }
void SetPoolOwnerThread() { g_poolOwner = std::this_thread::get_id(); }

void NotifyReaderWrappers(bool begin)
{
    // The callbacks run on a copy with the list lock already released. That mutex is not
    // recursive, so a callback that added or removed a wrapper would otherwise block on it.
    std::list<CZQVideoReaderWrapper*> listeners;
    {
        std::lock_guard guard(g_listenerLock);
        listeners = g_listeners;
    }
    for (CZQVideoReaderWrapper* w : listeners) {
        if (begin)
            w->OnMultiEntryMixBegin();
        else
            w->OnMultiEntryMixEnd();
    }
}

// Recognises a wrapper by an interface that is its own, which is what makes the downcast valid.
// The queried reference is given back at once: the result is borrowed and lives only as long as
// the caller's reference. Asking a wrapper that holds no interfaces can make it fetch a reader,
// because its QueryInterface does so.
CZQVideoReaderWrapper* AsReaderWrapper(IUnknown* reader)
{
    IZQVideoStreamWrapperSafeBuffer* safe = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStreamWrapperSafeBuffer, reinterpret_cast<void**>(&safe))))
        return nullptr;
    safe->Release();
    return static_cast<CZQVideoReaderWrapper*>(safe);
}

// ---- the frame -------------------------------------------------------------------------

HRESULT CZQVideoStreamWrapperVideoFrame::QueryInterface(REFIID iid, void** object)
{
    return QueryOwnInterface<IZQVideoFrame>(this, IID_IZQVideoFrame, iid, object);
}

// A reference is at the same time one hold on the lock, so the reader's picture stays in place
// while somebody uses the frame. As a mutex must be unlocked by the thread that locked it, Release
// belongs on the thread that called AddRef.
ULONG CZQVideoStreamWrapperVideoFrame::AddRef()
{
    m_lock->lock();
    return ++m_references;
}

ULONG CZQVideoStreamWrapperVideoFrame::Release()
{
    // The count is read before unlocking, because another thread may take the frame right after.
    // Zero does not delete the object: it is a member of its wrapper and is used again.
    const ULONG n = --m_references;
    m_lock->unlock();
    return n;
}

BYTE* CZQVideoStreamWrapperVideoFrame::GetBits()
{
    if (!m_dib)
        return nullptr;
    // A zero header size is repaired in the reader's own header; otherwise the address would point
    // into the header itself.
    if (m_dib->biSize == 0)
        m_dib->biSize = sizeof(BITMAPINFOHEADER);
    return reinterpret_cast<BYTE*>(m_dib) + m_dib->biSize + ColorTableBytes(m_dib);
}

// Gives the bytes of header, palette or masks, and pixels together. For 100 x 50 at 24 bits the
// stride is 300, the pixels 15000 and the result 15040. A computed pixel size is written back into
// the header; a negative height, a top-down picture, counts by its absolute value.
LONG CZQVideoStreamWrapperVideoFrame::GetImageSize()
{
    if (!m_dib)
        return 0;
    const LONG head = LONG(m_dib->biSize ? m_dib->biSize : sizeof(BITMAPINFOHEADER)) + ColorTableBytes(m_dib);
    if (m_dib->biSizeImage == 0 && HasRowLayout(m_dib->biCompression))
        m_dib->biSizeImage = DWORD(DibStride(m_dib) * std::abs(m_dib->biHeight));
    return head + LONG(m_dib->biSizeImage);
}

HRESULT CZQVideoStreamWrapperVideoFrame::GetVideoFrameInfo(VideoFrameInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    if (!m_dib)
        return E_POINTER;
    info->Clear();
    info->SetFromBitmap(m_dib, GetAspectRatio(), m_bufferWidth);
    return S_OK;
}

SIZE CZQVideoStreamWrapperVideoFrame::GetFrameSize()
{
    // The width is the one GetSafeVideoFrame settled on, which can be smaller than biWidth when
    // the rows are padded to a wanted pitch.
    return m_dib ? SIZE{m_bufferWidth, std::abs(m_dib->biHeight)} : SIZE{0, 0};
}

double CZQVideoStreamWrapperVideoFrame::GetAspectRatio()
{
    // -1.0 marks an unknown ratio, and the pixel dimensions then stand in: 720 x 576 gives 1.25.
    // Without a picture, or with zero height, the -1.0 itself is returned.
    if (m_aspect == -1.0 && m_dib && m_dib->biHeight != 0)
        return double(m_dib->biWidth) / std::abs(m_dib->biHeight);
    return m_aspect;
}

HRESULT CZQVideoStreamWrapperVideoFrame::SetRect(const RECT* rect)
{
    if (!rect)
        return E_INVALIDARG;
    m_rect = *rect;
    return S_OK;
}

HRESULT CZQVideoStreamWrapperVideoFrame::SetFlags(DWORD flags)
{
    // The two lowest bits can be set but not cleared again, and bit 0x4 is refused. With flags 3,
    // a new value of 1 fails because 3 & ~1 leaves 2, while 3 or 0xB is accepted.
    if ((m_flags & 0x3 & ~flags) || (flags & 0x4))
        return E_INVALIDARG;
    m_flags = flags;
    return S_OK;
}

// ---- construction ------------------------------------------------------------------------

CZQVideoReaderWrapper::CZQVideoReaderWrapper(ReaderCreator creator, CVideoReaderPoolManager* pool, REFCLSID classId)
    : m_pool(pool), m_classId(classId), m_creator(creator)
{
    m_info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    CoCreateGuid(&m_uniqueId);
}

CZQVideoReaderWrapper::~CZQVideoReaderWrapper()
{
    // The listener list holds bare pointers, so the wrapper leaves it before anything is torn
    // down. Its own interface references go next, and only then are its pool entries turned into
    // free readers.
    RemoveListener(this);
    std::lock_guard lock(GetReaderLock());
    ReleaseInterfaces();
    if (m_pool)
        m_pool->FreeReadersOfOwner(this);
    ForgetAudio();
    SafeRelease(m_record.partner);
    FreeImportPlugInInfoStrings(&m_plugInInfo);
}

// Builds a wrapper around one fixed reader. It has no pool, so CheckReaderInstance returns at once
// and the reader is not exchanged by it. Null comes back when the creator is missing or fails, or
// when the reader has no video stream, as SetInnerReader reports success only with one.
IZQVideoImportPlugIn* CreateWrappedReader(ReaderCreator creator)
{
    if (!creator)
        return nullptr;
    auto* wrapper = new (std::nothrow) CZQVideoReaderWrapper(creator, nullptr, GUID_NULL);
    if (!wrapper)
        return nullptr;
    IZQVideoImportPlugIn* reader = creator();
    const int attached = reader ? wrapper->SetInnerReader(reader) : 0;
    if (reader)
        reader->Release(); // the wrapper holds its own references
    if (!attached) {
        static_cast<IZQVideoImportPlugIn*>(wrapper)->Release();
        return nullptr;
    }
    return wrapper;
}

// No physical reader is made here: the needs-reader bit makes the first call that wants one go to
// the pool. Creation flag 0x4 becomes the wish for a hardware reader. Without a pool it falls back
// to a fixed reader.
IZQVideoImportPlugIn* CreatePooledReader(ReaderCreator creator, CVideoReaderPoolManager* pool, DWORD creationFlags,
                                         REFCLSID classId)
{
    if (!creator || !pool)
        return CreateWrappedReader(creator);
    auto* wrapper = new (std::nothrow) CZQVideoReaderWrapper(creator, pool, classId);
    if (!wrapper)
        return nullptr;
    wrapper->SetStateBits(WRAPPER_NEEDS_READER | ((creationFlags & 0x4) ? WRAPPER_WANTS_GPU : 0), 0);
    return wrapper;
}

// ---- IUnknown ----------------------------------------------------------------------------

HRESULT CZQVideoReaderWrapper::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The answers below depend on what the inner reader offers, so a wrapper without one gets it
    // first. A failure is not reported: the interfaces that need no availability bit are still
    // handed out, the others give E_NOINTERFACE.
    if (m_available == 0) {
        std::lock_guard lock(GetReaderLock());
        CheckReaderInstance();
    }
    void* found = nullptr;
    // The pointers handed out are the wrapper's own, not the reader's, so they stay valid when the
    // reader behind them is exchanged.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQVideoImportPlugIn))
        found = static_cast<IZQVideoImportPlugIn*>(this);
    else if (IsEqualIID(iid, IID_IZQVideoStream) && (m_available & AVAIL_STREAM))
        found = static_cast<IZQVideoStream*>(this);
    else if (IsEqualIID(iid, IID_IZQStatus) && (m_available & AVAIL_STATUS))
        found = static_cast<IZQStatus*>(this);
    else if (IsEqualIID(iid, IID_IZQBasicAudioReader) && (m_available & AVAIL_AUDIO))
        found = static_cast<IZQBasicAudioReader*>(this);
    else if (IsEqualIID(iid, IID_IZQColorFormatSupport) && (m_available & AVAIL_COLOR))
        found = static_cast<IZQColorFormatSupport*>(this);
    else if (IsEqualIID(iid, IID_IZQInviteAbstractStreamRead) && (m_available & AVAIL_PARTNER))
        found = static_cast<IZQInviteAbstractStreamRead*>(this);
    else if (IsEqualIID(iid, IID_IZQVideoStreamFrameGetter) && (m_available & AVAIL_FRAME_GETTER))
        found = static_cast<IZQVideoStreamFrameGetter*>(this);
    else if (IsEqualIID(iid, IID_IZQInviteVideoExport) && (m_available & AVAIL_INVITE_EXPORT))
        found = static_cast<IZQInviteVideoExport*>(this);
    else if (IsEqualIID(iid, IID_IZQAudioStream) && (m_available & AVAIL_AUDIO_STREAM))
        found = static_cast<IZQAudioStream*>(this);
    else if (IsEqualIID(iid, IID_IZQStreamingBufferCallback) && (m_available & AVAIL_STREAMING_BUFFER))
        found = static_cast<IZQStreamingBufferCallback*>(this);
    else if (IsEqualIID(iid, IID_IZQVideoStreamMainConceptOffset) && (m_available & AVAIL_MC_OFFSET))
        found = static_cast<IZQVideoStreamMainConceptOffset*>(this);
    else if (IsEqualIID(iid, IID_IZQVideoStreamIntoFrame) && (m_available & AVAIL_INTO_FRAME))
        found = static_cast<IZQVideoStreamIntoFrame*>(this);
    else if (IsEqualIID(iid, IID_IZQPropertySet) && (m_available & AVAIL_EXCHANGE))
        found = static_cast<IZQPropertySet*>(this);
    else if (IsEqualIID(iid, IID_IZQVideoStreamWrapperSafeBuffer))
        found = static_cast<IZQVideoStreamWrapperSafeBuffer*>(this);
    if (!found)
        return E_NOINTERFACE;
    AddRef();
    *object = found;
    return S_OK;
}

// ---- reader switching ------------------------------------------------------------------

void CZQVideoReaderWrapper::ReleaseInterfaces()
{
    SafeRelease(m_stream);
    SafeRelease(m_audio);
    SafeRelease(m_status);
    SafeRelease(m_plugIn);
    SafeRelease(m_color);
    SafeRelease(m_partnerInvite);
    SafeRelease(m_frameGetter);
    SafeRelease(m_exchange);
    SafeRelease(m_inviteExport);
    SafeRelease(m_audioStream);
    SafeRelease(m_streamingBuffer);
    SafeRelease(m_mcOffset);
    SafeRelease(m_intoFrame);
    SafeRelease(m_unknown);
    // Zero also tells QueryInterface to look for a reader before it answers.
    m_available = 0;
}

// Attaches a reader by caching its interfaces; the one already attached is left as it is. Returns
// 1 only with a video stream: a reader without one stays attached but gives 0, and ReapplyState
// tells this from a total failure by m_unknown.
int CZQVideoReaderWrapper::SetInnerReader(IUnknown* reader)
{
    if (!reader)
        return 0;
    if (reader != m_unknown) {
        // Must come before ReleaseInterfaces, because the status is read through the old reader's
        // m_status. The pool, too, is told of the change while the old reader is still referenced.
        SaveState();
        if (m_pool)
            m_pool->MarkActive(m_unknown, reader);
        DWORD available = AVAIL_PLUGIN;
        IUnknown* unknown = nullptr;
        // Queried into a local, so the new reader is already referenced when the old interfaces
        // go. If it fails, the wrapper ends up holding no reader at all.
        Ask(reader, IID_IUnknown, unknown, AVAIL_UNKNOWN, available);
        ReleaseInterfaces();
        if (!unknown)
            return 0;
        m_unknown = unknown;
        Ask(reader, IID_IZQVideoStream, m_stream, AVAIL_STREAM, available);
        Ask(reader, IID_IZQBasicAudioReader, m_audio, AVAIL_AUDIO, available);
        Ask(reader, IID_IZQStatus, m_status, AVAIL_STATUS, available);
        // The plug-in bit is set from the start, so the result of this query goes to a dummy word.
        // m_plugIn can therefore be null although the bit is set, and GetPlugInInfo tests the
        // pointer.
        DWORD ignored = 0;
        Ask(reader, IID_IZQVideoImportPlugIn, m_plugIn, 0, ignored);
        Ask(reader, IID_IZQColorFormatSupport, m_color, AVAIL_COLOR, available);
        Ask(reader, IID_IZQInviteAbstractStreamRead, m_partnerInvite, AVAIL_PARTNER, available);
        Ask(reader, IID_IZQVideoStreamFrameGetter, m_frameGetter, AVAIL_FRAME_GETTER, available);
        Ask(reader, IID_IZQPropertySet, m_exchange, AVAIL_EXCHANGE, available);
        Ask(reader, IID_IZQInviteVideoExport, m_inviteExport, AVAIL_INVITE_EXPORT, available);
        Ask(reader, IID_IZQAudioStream, m_audioStream, AVAIL_AUDIO_STREAM, available);
        Ask(reader, IID_IZQStreamingBufferCallback, m_streamingBuffer, AVAIL_STREAMING_BUFFER, available);
        Ask(reader, IID_IZQVideoStreamMainConceptOffset, m_mcOffset, AVAIL_MC_OFFSET, available);
        Ask(reader, IID_IZQVideoStreamIntoFrame, m_intoFrame, AVAIL_INTO_FRAME, available);
        m_available = available;
    }
    return m_unknown && m_stream ? 1 : 0;
}

// Copies the reader's status into the record for a later replay. The first call, with a null
// buffer, only asks for the size; empty statuses and those of 4 GiB or more are not kept.
void CZQVideoReaderWrapper::SaveState()
{
    if (!m_status)
        return;
    uint64_t size = 0;
    if (FAILED(m_status->GetStatus(nullptr, &size, 0)) || size == 0 || size > 0xFFFFFFFFu)
        return;
    // A blob of the same length already in the record stays as it is, and the reader is not asked
    // for the data.
    if ((m_record.wordA & REC_BLOB) && size == m_record.blob.size())
        return;
    std::vector<BYTE> blob(size);
    // Read into a local vector, so that a failed read leaves the earlier blob untouched.
    if (SUCCEEDED(m_status->GetStatus(blob.data(), &size, 0))) {
        m_record.blob = std::move(blob);
        m_record.blobReserved = 0;
        m_record.wordA |= REC_BLOB;
        m_record.wordB |= REC_OWNS_BLOB;
    }
}

// Returns at once unless a reader is needed and there is a pool. The pool can succeed without
// delivering a reader, so S_OK does not promise one: callers still test the interface pointer they
// are about to use.
HRESULT CZQVideoReaderWrapper::CheckReaderInstance()
{
    if (!(m_state & WRAPPER_NEEDS_READER) || !m_pool)
        return S_OK;
    std::lock_guard stream(m_streamLock);
    if (m_pool->SwitchTrace())
        TracePrintf("CZQVideoReaderWrapper::CheckReaderInstance () Called on a stolen reader while switching \n");
    IUnknown* reader = nullptr;
    HRESULT hr = m_pool->AcquireReader(this, &reader, &m_entry);
    if (SUCCEEDED(hr) && reader) {
        // A reader that comes back with this bit set still carries the wrapper's state and is only
        // attached; a different one must first have the record replayed.
        if (m_state & WRAPPER_OWN_READER_BACK) {
            SetInnerReader(reader);
            m_state = (m_state & ~WRAPPER_NEEDS_READER) | WRAPPER_READER_HELD;
        } else {
            hr = ReapplyState(reader);
        }
    }
    // Drops the reference from AcquireReader; the cached interfaces hold their own.
    SafeRelease(reader);
    return hr;
}

// Brings a reader to the state in the record: status, context, file, frame reading, colour format,
// then audio. The order matters, since the file must be open before frames can be read. A failed
// step ends the replay with E_FAIL and leaves the needs-reader bit untouched, so
// CheckReaderInstance tries again on the next call.
HRESULT CZQVideoReaderWrapper::ReapplyState(IUnknown* reader)
{
    if (!SetInnerReader(reader))
        return m_unknown ? S_OK : E_FAIL;
    ReaderCallRecord& r = m_record;
    if ((r.wordA & REC_BLOB) && (r.wordB & REC_OWNS_BLOB)) {
        if (!m_status || FAILED(m_status->SetStatus(r.blob.data(), r.blob.size(), r.blobReserved)))
            return E_FAIL;
    }
    if ((r.wordA & REC_HOST_INFO) && (!m_status || FAILED(m_status->SetStatusContext(&r.hostInfo))))
        return E_FAIL;
    // The bit means that this reader already has the file open. StealReader clears it, so that the
    // next reader does get the open call.
    if ((r.wordA & REC_VIDEO_OPENED) && !(m_state & WRAPPER_FILE_OPEN_ON_READER)) {
        const GUID subtype = (r.wordB & REC_OWNS_SUBTYPE) ? r.subtype : MEDIASUBTYPE_RGB24;
        const DWORD flags = (r.wordB & REC_OWNS_OPEN_FLAGS) ? r.openFlags : 0;
        if (FAILED(m_stream->InitVideoStream(r.videoName.c_str(), subtype, flags)))
            return E_FAIL;
        m_state |= WRAPPER_FILE_OPEN_ON_READER;
    }
    // The arguments are fixed: the record keeps only that reading was begun, not what the caller
    // passed to BeginFrameRead.
    if ((r.wordA & REC_FRAME_READING) && FAILED(m_stream->BeginFrameRead(2, 0, 0)))
        return E_FAIL;
    // A reader without colour support is accepted here and the format skipped, whereas a missing
    // audio interface below fails the replay.
    if ((r.wordA & REC_COLOR_FORMAT) && m_color && (r.wordB & REC_OWNS_COLOR_FORMAT) &&
        FAILED(m_color->SetColorFormat(r.colorSubtype, r.colorPitch, r.colorMode)))
        return E_FAIL;
    if (r.wordA & REC_AUDIO_OPENED) {
        if (!m_audio)
            return E_FAIL;
        if (m_exchange) // the new reader plays the audio stream chosen before
            m_exchange->Set(AUDIO_STREAM_PROPERTY_SET, AUDIO_PROPERTY_STREAM, nullptr, 0, &r.exchangeValue,
                            sizeof r.exchangeValue);
        // Points into the record's own copy of the data, so it is valid only while the record is
        // unchanged.
        const AudioOpenData data{r.audioKind, DWORD(r.audioData.size()), r.audioData.data()};
        if (FAILED(m_audio->InitAudioStream(r.audioName.c_str(), &data, r.audioValue, r.audioContext)))
            return E_FAIL;
    }
    if ((r.wordA & REC_AUDIO_READING) && (!m_audio || FAILED(m_audio->BeginAudioRead(0, 0))))
        return E_FAIL;
    if ((r.wordA & REC_PARTNER) && (!m_partnerInvite || !r.partner))
        return E_FAIL;
    m_state = (m_state | WRAPPER_READER_HELD) & ~WRAPPER_NEEDS_READER;
    return S_OK;
}

// Takes the reader away from this wrapper. The status is saved first because the reset changes the
// reader, and the reset comes before ReleaseInterfaces because it needs m_unknown. The wrapper
// stays usable: its next call fetches a reader and replays the record, including the open.
HRESULT CZQVideoReaderWrapper::StealReader()
{
    std::lock_guard lock(GetReaderLock());
    std::lock_guard stream(m_streamLock); // waits while a handed-out frame is referenced
    SaveState();
    m_state = (m_state & ~(WRAPPER_READER_HELD | WRAPPER_FILE_OPEN_ON_READER)) | WRAPPER_NEEDS_READER;
    ResetReaderState(m_unknown, m_record.wordA);
    ReleaseInterfaces();
    m_entry = nullptr;
    return S_OK;
}

// Unlike StealReader this neither saves the status nor resets the reader. Clearing the own-reader
// bit sends the next reader through ReapplyState.
void CZQVideoReaderWrapper::DropReader()
{
    std::lock_guard lock(GetReaderLock());
    ReleaseInterfaces();
    m_state = (m_state & ~WRAPPER_OWN_READER_BACK) | WRAPPER_NEEDS_READER;
}

// Notes the wanted time and lets the pool choose the reader for it, even when one is already
// attached.
void CZQVideoReaderWrapper::RecordPosition(const LONGLONG* time)
{
    if (!time || !m_pool)
        return;
    m_lastTime = *time;
    // Each request counted in a run should find a reader of its own. On the second request with
    // one reader, 1 < 2 holds and another is fetched. Outside a run the count has been reset to 0,
    // so this branch is not taken.
    if (m_pool->CountOwnReaders(this) < m_requests) {
        m_state |= WRAPPER_NEEDS_READER;
        CheckReaderInstance();
        return;
    }
    std::lock_guard stream(m_streamLock);
    IUnknown* reader = nullptr;
    // There are enough readers, so the pool is asked again only to choose among them for this
    // time. Its answer may be a different reader from the attached one.
    if (SUCCEEDED(m_pool->AcquireReader(this, &reader, &m_entry)) && reader) {
        if (m_state & WRAPPER_OWN_READER_BACK)
            SetInnerReader(reader);
        else
            ReapplyState(reader);
        m_state &= ~WRAPPER_NEEDS_READER;
    }
    SafeRelease(reader);
}

// Common start of a frame request; the caller holds the reader lock. A reader is fetched first
// because CountUsage looks at its interfaces, and counting comes before RecordPosition because
// that compares the count with the readers owned. The reader may have changed on return, so
// interface pointers must be tested afterwards.
HRESULT CZQVideoReaderWrapper::BeginFrameRequest(const LONGLONG* time)
{
    const HRESULT checked = CheckReaderInstance();
    if (SUCCEEDED(checked)) {
        CountUsage();
        RecordPosition(time);
    }
    return checked;
}

void CZQVideoReaderWrapper::CountUsage()
{
    // Only requests of a run made on the registered thread count; those of other threads would
    // distort the learned number of readers.
    if (!g_runActive || !m_pool || std::this_thread::get_id() != g_poolOwner)
        return;
    ++m_requests;
    DWORD& word = g_usage[m_classId];
    const bool hardware = m_frameGetter && (m_state & WRAPPER_WANTS_GPU);
    // Software requests are in the low 16 bits, hardware requests in the high ones: three software
    // and two hardware requests give 0x20003.
    word += hardware ? 0x10000 : 1;
}

void CZQVideoReaderWrapper::OnMultiEntryMixBegin()
{
    m_requests = 0;
    // Called for each listener in turn. The first one clears the counts and opens the run, the
    // others reset only their own counter.
    if (!g_runActive) {
        g_usage.clear();
        g_runActive = true;
    }
}

void CZQVideoReaderWrapper::OnMultiEntryMixEnd()
{
    m_requests = 0;
    // The usage map is left alone, so the counts can still be read until the next run begins.
    g_runActive = false;
}

// ---- forwarding ----------------------------------------------------------------------------

#define TEV_READER_CALL(pointer, call)                                                                                 \
    std::lock_guard lock(GetReaderLock());                                                                             \
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))                                                \
        return checked;                                                                                                \
    if (!(pointer))                                                                                                    \
        return E_NOTIMPL;                                                                                              \
    return (pointer)->call

// Answers from a cached copy once the decoder class is known; while it is GUID_NULL the reader is
// asked again on each call.
HRESULT CZQVideoReaderWrapper::GetPlugInInfo(ImportPlugInInfo* info)
{
    if (!info)
        return E_POINTER;
    std::lock_guard lock(GetReaderLock());
    // The decoder is known once a file is open.
    if (!m_plugInInfoCached || m_plugInInfo.ipi_DecoderClassId == GUID_NULL) {
        CheckReaderInstance();
        if (!m_plugIn)
            return E_NOTIMPL;
        FreeImportPlugInInfoStrings(&m_plugInInfo);
        const HRESULT hr = m_plugIn->GetPlugInInfo(&m_plugInInfo);
        if (FAILED(hr))
            return hr;
        m_plugInInfoCached = true;
    }
    *info = m_plugInInfo;
    // The caller gets its own strings, as the cached ones are freed at the next refresh.
    info->ipi_ExcludedExtensions = CoTaskStrDup(m_plugInInfo.ipi_ExcludedExtensions);
    info->ipi_HandledExtensions = CoTaskStrDup(m_plugInInfo.ipi_HandledExtensions);
    info->ipi_ModuleName = CoTaskStrDup(m_plugInInfo.ipi_ModuleName);
    return S_OK;
}

HRESULT CZQVideoReaderWrapper::CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode)
{
    // The macro forms the whole body: it takes the reader lock, fetches a reader if needed, and
    // returns E_NOTIMPL when the reader lacks the interface. The lock is held until the inner call
    // returns, so StealReader on another thread cannot pull the reader away in between.
    TEV_READER_CALL(m_stream, CheckFile(fileName, reserved, typeCode));
}

HRESULT CZQVideoReaderWrapper::InitVideoStream(const char* fileName, GUID subtype, DWORD initFlags)
{
    {
        // Colour answers belong to the file opened before. They have a lock of their own so that
        // SetColorFormat can answer a repeated query without waiting for the reader lock.
        std::lock_guard record(m_recordLock);
        m_colorAnswers.clear();
    }
    AddListener(this);
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    std::lock_guard stream(m_streamLock);
    m_infoCached = false;
    m_openFlags = initFlags;
    if (!m_stream)
        return E_NOTIMPL;
    HRESULT hr = S_OK;
    // With the bit set the reader already has a file open, perhaps because CheckReaderInstance has
    // just replayed the record. The inner open is then skipped and the call counts as successful.
    if (!(m_state & WRAPPER_FILE_OPEN_ON_READER))
        hr = m_stream->InitVideoStream(fileName, subtype, initFlags);
    // Recorded only after success, so a failed open is not repeated on the next reader.
    if (SUCCEEDED(hr)) {
        m_record.videoName = fileName ? fileName : "";
        m_record.subtype = subtype;
        m_record.openFlags = initFlags;
        m_record.wordA |= REC_VIDEO_OPENED;
        m_record.wordB |= REC_OWNS_NAME | REC_OWNS_SUBTYPE | REC_OWNS_OPEN_FLAGS;
        m_state |= WRAPPER_FILE_OPEN_ON_READER;
    }
    return hr;
}

HRESULT CZQVideoReaderWrapper::ExitVideoStream()
{
    m_state &= ~WRAPPER_FILE_OPEN_ON_READER;
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    std::lock_guard stream(m_streamLock);
    RemoveListener(this);
    // The record is emptied before the inner call and whatever its answer, so a later reader does
    // not reopen a closed file. The recorded partner goes with it, together with its reference.
    m_record.videoName.clear();
    m_record.subtype = MEDIASUBTYPE_RGB24;
    m_record.openFlags = m_openFlags = 0;
    m_record.wordA &= ~(REC_VIDEO_OPENED | REC_PARTNER);
    m_record.wordB &= ~(REC_OWNS_NAME | REC_OWNS_SUBTYPE | REC_OWNS_OPEN_FLAGS | REC_OWNS_PARTNER);
    SafeRelease(m_record.partner);
    return m_stream ? m_stream->ExitVideoStream() : E_NOTIMPL;
}

HRESULT CZQVideoReaderWrapper::GetStreamInfo(VideoStreamInfo* info)
{
    if (!info)
        return E_POINTER;
    const bool mayChange = m_openFlags & VIDEO_INIT_FORMAT_MAY_CHANGE;
    // A cached answer needs neither lock nor reader, so it works while the reader is lent
    // elsewhere. Files opened with the may-change flag bypass the cache and ask the reader each
    // time.
    if (m_infoCached && !mayChange) {
        std::memcpy(info, &m_info, sizeof *info);
        return S_OK;
    }
    m_infoCached = false;
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    if (!m_stream)
        return E_NOTIMPL;
    if (mayChange)
        return m_stream->GetStreamInfo(info);
    m_info.vsi_Size = info->vsi_Size;
    const HRESULT hr = m_stream->GetStreamInfo(&m_info);
    if (FAILED(hr))
        return hr;
    std::memcpy(info, &m_info, sizeof *info);
    // An empty picture rectangle, such as left 0 and right 0, is still returned to the caller but
    // not cached, so the next call asks the reader again.
    if (m_info.vsi_Frame[2] == m_info.vsi_Frame[0] || m_info.vsi_Frame[3] == m_info.vsi_Frame[1])
        TracePrintf("%s(%ld): CZQVideoReaderWrapper::GetStreamInfo WARNING: the stream info is likely invalid\n",
                    __FILE__, 0L + __LINE__);
    else
        m_infoCached = true;
    return hr;
}

HRESULT CZQVideoReaderWrapper::BeginFrameRead(DWORD a, DWORD b, DWORD c)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    std::lock_guard stream(m_streamLock);
    if (!m_stream)
        return E_NOTIMPL;
    const HRESULT hr = m_stream->BeginFrameRead(a, b, c);
    // From now on a replacement reader is started too, by ReapplyState.
    if (SUCCEEDED(hr))
        m_record.wordA |= REC_FRAME_READING;
    return hr;
}

HRESULT CZQVideoReaderWrapper::EndFrameRead()
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    std::lock_guard stream(m_streamLock);
    // Cleared only after CheckReaderInstance: a reader fetched just now was started by the replay,
    // so the EndFrameRead below has its matching begin.
    m_record.wordA &= ~REC_FRAME_READING;
    return m_stream ? m_stream->EndFrameRead() : E_NOTIMPL;
}

HRESULT CZQVideoReaderWrapper::GetVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                                             BITMAPINFOHEADER** frame, DWORD reserved, DWORD flags)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = BeginFrameRequest(time); FAILED(checked))
        return checked;
    if (!m_stream)
        return E_NOTIMPL;
    return m_stream->GetVideoFrame(timeFormat, time, duration, frame, reserved, flags);
}

HRESULT CZQVideoReaderWrapper::HasAudio(const char* target, void* result, void* progress, DWORD reserved)
{
    TEV_READER_CALL(m_stream, HasAudio(target, result, progress, reserved));
}

HRESULT CZQVideoReaderWrapper::GetStreamTime(DWORD which, DWORD timeFormat, LONGLONG* time)
{
    TEV_READER_CALL(m_stream, GetStreamTime(which, timeFormat, time));
}

HRESULT CZQVideoReaderWrapper::CheckFile(const char* fileName) { TEV_READER_CALL(m_audio, CheckFile(fileName)); }

// Leaves REC_AUDIO_OPENED to the callers: InitAudioStream sets it again, ExitAudioStream clears
// it.
void CZQVideoReaderWrapper::ForgetAudio()
{
    SafeRelease(m_record.audioContext);
    m_record.audioData.clear();
    m_record.wordB &= ~REC_OWNS_AUDIO_DATA;
    m_record.audioName.clear();
}

HRESULT CZQVideoReaderWrapper::InitAudioStream(const char* fileName, const AudioOpenData* data, DWORD value,
                                               IUnknown* context)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    if (!m_audio)
        return E_NOTIMPL;
    const HRESULT hr = m_audio->InitAudioStream(fileName, data, value, context);
    if (SUCCEEDED(hr)) {
        // Done after the inner open, so a failed open keeps the old record. When the same context
        // is passed again, the caller's reference keeps it alive between this release and the
        // AddRef below.
        ForgetAudio();
        m_record.audioName = fileName ? fileName : "";
        m_record.audioValue = value;
        m_record.audioContext = context;
        if (context)
            context->AddRef();
        if (data) {
            m_record.audioKind = data->aod_Kind;
            // The bytes are copied because a replay can come long after the caller's block is
            // gone.
            if (data->aod_Data && data->aod_Size)
                m_record.audioData.assign(static_cast<const BYTE*>(data->aod_Data),
                                          static_cast<const BYTE*>(data->aod_Data) + data->aod_Size);
        }
        m_record.wordA |= REC_AUDIO_OPENED;
        m_record.wordB |= REC_OWNS_AUDIO_DATA;
    }
    return hr;
}

HRESULT CZQVideoReaderWrapper::ExitAudioStream()
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    m_record.wordA &= ~REC_AUDIO_OPENED;
    ForgetAudio();
    return m_audio ? m_audio->ExitAudioStream() : E_NOTIMPL;
}

HRESULT CZQVideoReaderWrapper::GetAudioInfo(AudioStreamInfo* info, DWORD reserved)
{
    TEV_READER_CALL(m_audio, GetAudioInfo(info, reserved));
}

HRESULT CZQVideoReaderWrapper::BeginAudioRead(DWORD a, DWORD b)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    const HRESULT hr = m_audio ? m_audio->BeginAudioRead(a, b) : E_NOTIMPL;
    m_record.wordA |= REC_AUDIO_READING;
    return hr;
}

HRESULT CZQVideoReaderWrapper::EndAudioRead()
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    m_record.wordA &= ~REC_AUDIO_READING;
    return m_audio ? m_audio->EndAudioRead() : E_NOTIMPL;
}

HRESULT CZQVideoReaderWrapper::GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result)
{
    TEV_READER_CALL(m_audio, GetAudioBuffer(startSample, buffer, bytes, result));
}

HRESULT CZQVideoReaderWrapper::GetAudioFileInfo(void* block) { TEV_READER_CALL(m_audio, GetAudioFileInfo(block)); }

HRESULT CZQVideoReaderWrapper::GetStatus(void* buffer, uint64_t* size, int32_t which)
{
    TEV_READER_CALL(m_status, GetStatus(buffer, size, which));
}

HRESULT CZQVideoReaderWrapper::SetStatus(const void* data, uint64_t size, uint32_t reserved)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    if (!m_status)
        return E_NOTIMPL;
    const HRESULT hr = m_status->SetStatus(data, size, reserved);
    // Keeps exactly what the caller set. SaveState later leaves this blob in place if the reader
    // reports a status of the same size.
    if (SUCCEEDED(hr) && data && size <= 0xFFFFFFFFu) {
        m_record.blob.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
        m_record.blobReserved = reserved;
        m_record.wordA |= REC_BLOB;
        m_record.wordB |= REC_OWNS_BLOB;
    }
    return hr;
}

HRESULT CZQVideoReaderWrapper::SetStatusContext(const StatusContext* info)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    if (!m_status)
        return E_NOTIMPL;
    const HRESULT hr = m_status->SetStatusContext(info);
    if (SUCCEEDED(hr) && info) {
        // Kept with its resolution record so that another reader gets the same.
        m_record.hostInfo = *info;
        if (info->sc_Resolution) {
            m_record.hostResolution = *info->sc_Resolution;
            // Points at the wrapper's own copy, since the caller's record may not outlive the
            // call. The pointer leads into m_record itself, so a plain copy of the record would
            // still point at the original.
            m_record.hostInfo.sc_Resolution = &m_record.hostResolution;
        }
        m_record.wordA |= REC_HOST_INFO;
    }
    return hr;
}

HRESULT CZQVideoReaderWrapper::SetColorFormat(GUID subtype, LONG pitch, DWORD mode)
{
    // Readers with and without the frame getter may answer differently for the same subtype, so
    // their answers are kept apart. The pitch is not part of the key: an answer is reused for
    // other pitches.
    const auto key = std::make_pair(subtype, (m_available & AVAIL_FRAME_GETTER) != 0);
    if (mode == COLOR_FORMAT_QUERY) {
        std::lock_guard record(m_recordLock);
        if (auto it = m_colorAnswers.find(key); it != m_colorAnswers.end())
            return it->second;
    }
    HRESULT hr;
    {
        std::lock_guard lock(GetReaderLock());
        if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
            return checked;
        if (!m_color)
            return E_NOTIMPL;
        hr = m_color->SetColorFormat(subtype, pitch, mode);
        if (mode != COLOR_FORMAT_QUERY) {
            // A refused format also erases the one recorded before, so a replacement reader is
            // opened without any colour format.
            if (FAILED(hr)) {
                m_record.wordA &= ~REC_COLOR_FORMAT;
                m_record.wordB &= ~REC_OWNS_COLOR_FORMAT;
            } else {
                m_record.wordA |= REC_COLOR_FORMAT;
                m_record.wordB |= REC_OWNS_COLOR_FORMAT;
                m_record.colorSubtype = subtype;
                m_record.colorPitch = pitch;
                m_record.colorMode = mode;
            }
        }
    }
    if (mode == COLOR_FORMAT_QUERY) {
        std::lock_guard record(m_recordLock);
        // Refusals given by the reader are remembered like successes. A missing reader or colour
        // interface has returned above and is not cached.
        m_colorAnswers[key] = hr;
    }
    return hr;
}

HRESULT CZQVideoReaderWrapper::SetAbstractStreamReader(IUnknown* partner)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    if (!m_partnerInvite)
        return E_NOTIMPL;
    const HRESULT hr = m_partnerInvite->SetAbstractStreamReader(partner);
    // Another stream may describe itself otherwise (a live channel switched).
    if (SUCCEEDED(hr))
        m_infoCached = false;
    if (SUCCEEDED(hr) && partner) {
        // The old partner is released before the new one is referenced; if both are the same
        // object, the caller's reference carries it across.
        SafeRelease(m_record.partner);
        m_record.partner = partner;
        partner->AddRef();
        m_record.wordA |= REC_PARTNER;
        m_record.wordB |= REC_OWNS_PARTNER;
    }
    return hr;
}

HRESULT CZQVideoReaderWrapper::GetVideoFrameEx(DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                                               IZQVideoFrame** frame, DWORD reserved, DWORD flags)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = BeginFrameRequest(time); FAILED(checked))
        return checked;
    if (!m_frameGetter)
        return E_NOTIMPL;
    return m_frameGetter->GetVideoFrameEx(timeFormat, time, duration, frame, reserved, flags);
}

// Goes straight to the reader: unlike GetVideoFrameEx it neither counts in the usage of a run nor
// reports a time to the pool.
HRESULT CZQVideoReaderWrapper::GetVideoFrameEx2(DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                                                IZQVideoFrame** frame, DWORD reserved, DWORD flags)
{
    TEV_READER_CALL(m_frameGetter, GetVideoFrameEx2(timeFormat, time, duration, frame, reserved, flags));
}

HRESULT CZQVideoReaderWrapper::Set(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data,
                                   DWORD dataLength)
{
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    if (!m_exchange)
        return E_NOTIMPL;
    const HRESULT hr = m_exchange->Set(set, id, instance, instanceLength, data, dataLength);
    // Kept whatever the answer, for the next reader.
    if (data && dataLength >= sizeof m_record.exchangeValue)
        std::memcpy(&m_record.exchangeValue, data, sizeof m_record.exchangeValue);
    return hr;
}

HRESULT CZQVideoReaderWrapper::Get(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data,
                                   DWORD dataLength, DWORD* returned)
{
    TEV_READER_CALL(m_exchange, Get(set, id, instance, instanceLength, data, dataLength, returned));
}

HRESULT CZQVideoReaderWrapper::QuerySupported(REFGUID set, DWORD id, DWORD* support)
{
    TEV_READER_CALL(m_exchange, QuerySupported(set, id, support));
}

HRESULT CZQVideoReaderWrapper::SetExportModul(IZQVideoExport* exporter)
{
    TEV_READER_CALL(m_inviteExport, SetExportModul(exporter));
}

HRESULT CZQVideoReaderWrapper::Invite2(DWORD_PTR a, DWORD_PTR b) { TEV_READER_CALL(m_inviteExport, Invite2(a, b)); }

HRESULT CZQVideoReaderWrapper::Invite3(DWORD_PTR a, DWORD_PTR b) { TEV_READER_CALL(m_inviteExport, Invite3(a, b)); }

HRESULT CZQVideoReaderWrapper::Invite4(DWORD_PTR a, DWORD_PTR b, DWORD_PTR c, DWORD_PTR d)
{
    TEV_READER_CALL(m_inviteExport, Invite4(a, b, c, d));
}

// Op1 to Op4 are passed on without a trace in the record, so ReapplyState does not repeat them on
// another reader.
HRESULT CZQVideoReaderWrapper::Op1(DWORD_PTR a) { TEV_READER_CALL(m_audioStream, Op1(a)); }
HRESULT CZQVideoReaderWrapper::Op2(DWORD_PTR a) { TEV_READER_CALL(m_audioStream, Op2(a)); }
HRESULT CZQVideoReaderWrapper::Op3(DWORD_PTR a) { TEV_READER_CALL(m_audioStream, Op3(a)); }
HRESULT CZQVideoReaderWrapper::Op4(DWORD_PTR a) { TEV_READER_CALL(m_audioStream, Op4(a)); }

// Neither the data nor the values set through this interface are recorded, so ReapplyState does
// not carry them to another reader.
HRESULT CZQVideoReaderWrapper::PushData(DWORD_PTR a, DWORD_PTR b, DWORD_PTR c, DWORD_PTR d, const void* data,
                                        DWORD bytes)
{
    TEV_READER_CALL(m_streamingBuffer, PushData(a, b, c, d, data, bytes));
}

HRESULT CZQVideoReaderWrapper::QueuedBytes(DWORD_PTR a) { TEV_READER_CALL(m_streamingBuffer, QueuedBytes(a)); }

HRESULT CZQVideoReaderWrapper::ReadData(void* data, DWORD bytes)
{
    TEV_READER_CALL(m_streamingBuffer, ReadData(data, bytes));
}

HRESULT CZQVideoReaderWrapper::GetValue(LONGLONG* value) { TEV_READER_CALL(m_streamingBuffer, GetValue(value)); }

HRESULT CZQVideoReaderWrapper::SetValue(DWORD low, DWORD high)
{
    TEV_READER_CALL(m_streamingBuffer, SetValue(low, high));
}

#undef TEV_READER_CALL

HRESULT CZQVideoReaderWrapper::GetMcOffset(long* offset, DWORD reserved)
{
    // Asked without the process-wide lock.
    if (const HRESULT checked = CheckReaderInstance(); FAILED(checked))
        return checked;
    return m_mcOffset ? m_mcOffset->GetMcOffset(offset, reserved) : E_NOTIMPL;
}

// Delivers the picture in the wrapper's single frame object, which the caller must release on the
// same thread. Until then the stream lock stays held and StealReader waits, so the reader cannot
// be taken while its picture is in use.
HRESULT CZQVideoReaderWrapper::GetSafeVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                                                 IZQVideoFrame** frame, DWORD reserved, const GUID* subtype, LONG pitch,
                                                 DWORD flags)
{
    if (!frame || !time)
        return E_POINTER;
    *frame = nullptr;
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = BeginFrameRequest(time); FAILED(checked))
        return checked;
    if (!m_stream)
        return E_UNEXPECTED;
    // A count above 1 means that this thread still holds the previous frame; other threads wait
    // inside AddRef. The request goes on, and the older holder then sees the new picture, as both
    // share one object.
    if (m_frame.AddRef() > 1)
        TracePrintf(
            "%s(%ld): WARNING! GetVideoFrame called recursivly without releasing the previously given video "
            "frame!\n",
            __FILE__, 0L + __LINE__);
    m_frame.m_dib = nullptr;
    GUID format = subtype ? *subtype : MEDIASUBTYPE_RGB24;
    // RGB24 is delivered with the reader's own row length, so a pitch is ignored and the checks
    // for pitch > 0 below are skipped.
    if (IsEqualGUID(format, MEDIASUBTYPE_RGB24))
        pitch = 0;
    // Set on the reader directly and not through the wrapper's SetColorFormat, so the recorded
    // format does not change.
    if (m_color)
        m_color->SetColorFormat(format, pitch, pitch > 0 ? COLOR_FORMAT_SELECT_PITCH : COLOR_FORMAT_SELECT);
    HRESULT hr = m_stream->GetVideoFrame(timeFormat, time, duration, &m_frame.m_dib, reserved, flags);
    // When a pitch is asked for, biWidth must carry it. With 768 wanted and 720 delivered, the
    // format falls back to RGB24 without a pitch and the frame is fetched again.
    if (m_color && m_frame.m_dib && pitch > 0 && m_frame.m_dib->biWidth != pitch) {
        TracePrintf(
            "%s(%ld): ERROR! The videoframe given by reader has a wrong pitch (should be: %ld, but is: %ld) "
            "try RGB24...\n",
            __FILE__, 0L + __LINE__, long(pitch), long(m_frame.m_dib->biWidth));
        pitch = 0;
        m_color->SetColorFormat(MEDIASUBTYPE_RGB24, 0, COLOR_FORMAT_SELECT);
        hr = m_stream->GetVideoFrame(timeFormat, time, duration, &m_frame.m_dib, reserved, flags);
    }
    m_frame.m_aspect = -1.0;
    m_frame.m_bufferWidth = m_frame.m_dib ? m_frame.m_dib->biWidth : 0;
    m_frame.m_flags = 3;
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    if (SUCCEEDED(GetStreamInfo(&info))) {
        m_frame.m_aspect = info.vsi_AspectRatio;
        if (info.vsi_Mask & VSI_MASK_FRAME_RECT) {
            // With a pitch biWidth is the padded row, so the real width comes from the picture
            // rectangle: pitch 768 with a rectangle from 0 to 720 gives 720.
            if (pitch > 0)
                m_frame.m_bufferWidth = info.vsi_Frame[2] - info.vsi_Frame[0];
            m_frame.m_rect = RECT{info.vsi_Frame[0], info.vsi_Frame[1], info.vsi_Frame[2], info.vsi_Frame[3]};
        }
    }
    // Success codes other than S_OK also count as no frame. The release is essential, as it
    // unlocks the stream lock taken by AddRef; without it a later StealReader on another thread
    // would wait for good.
    if (hr != S_OK) {
        m_frame.Release();
        return hr;
    }
    *frame = &m_frame;
    return S_OK;
}

// Unlike GetSafeVideoFrame this does not use the wrapper's own frame: the reader fills in the
// result itself, and the stream lock is held only for the call.
HRESULT CZQVideoReaderWrapper::GetVideoFrameInto(DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                                                 IZQVideoAllocator* allocator, double aspectRatio,
                                                 IZQVideoFrame** frame, DWORD flags)
{
    if (!frame || !time)
        return E_POINTER;
    *frame = nullptr;
    std::lock_guard lock(GetReaderLock());
    if (const HRESULT checked = BeginFrameRequest(time); FAILED(checked))
        return checked;
    if (!m_intoFrame)
        return E_NOTIMPL;
    // Whoever still holds the wrapper's own frame holds the reader's picture.
    std::lock_guard stream(m_streamLock);
    return m_intoFrame->GetVideoFrameInto(timeFormat, time, duration, allocator, aspectRatio, frame, flags);
}
