/*
 * Connects pictures with companion JPEG-2000 files: derives the companion's name, decides whether
 * an object may use it, decodes it and reports its angle, visible rectangle, time and records.
 * Queries run on sessions, reference-counted pairs of an engine and its item. A project keeps one
 * session, opened on first use and shared until released, while queries by path open their own.
 * Decoding uses a separate engine and item, so a running decode does not block queries on the kept
 * session. After a companion changes, RefreshObjectJpxInfo drops the kept session, whose header
 * read would otherwise be reused.
 */
#include "video/JpxPictures.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "pictures/DibToolkit.h"
#include "pictures/Jpeg2000.h"
#include "pictures/VideoFrame.h"
#include "video/JpxEngine.h"
#include "video/ObjectGeometry.h"
#include "video/VideoAllocator.h"
#include "pictures/FrameCache.h"
#include "listeners/PictureServices.h"
#include "model/TitleServices.h"

#include <cstring>
#include <mutex>

namespace {

// The engine is linked in: a fresh one per session, as each holds its own.
IZQJpxEngine* NewEngine()
{
    IZQJpxEngine* engine = nullptr;
    return SUCCEEDED(CreateJpxEngine(0, &engine)) ? engine : nullptr;
}

bool IsZeroGuid(const GUID& g)
{
    static const GUID zero{};
    return std::memcmp(&g, &zero, sizeof g) == 0;
}

HRESULT OpenJpxItem(IZQJpxEngine* engine, GUID* item, const std::string& path)
{
    if (!engine || !item || path.empty())
        return E_INVALIDARG;
    const GUID parent{};
    int32_t result = 0;
    HRESULT hr = engine->CreateItem(parent, item, JPX_ITEM_TYPE, 0, &result);
    if (FAILED(hr))
        return hr;
    // The array is zeroed and strncpy fills at most 259 bytes, so a terminator is present for a
    // path of any length. The engine reads the text up to it.
    char name[JPX_PATH_BYTES] = {};
    std::strncpy(name, path.c_str(), sizeof name - 1);
    void* buffer = name;
    DWORD bytes = sizeof name;
    hr = engine->ExchangeValue(*item, JPX_VALUE_FILE_NAME, 2, &buffer, &bytes);
    if (FAILED(hr))
        engine->DestroyItem(*item, 0);
    return hr;
}

HRESULT SetPictureOption(IZQJpxEngine* engine, const GUID& item, int32_t on)
{
    return engine->SetOption(item, JPX_GROUP_PICTURE, JPX_OPTION_PICTURE, 0, 0, on);
}

HRESULT ReadProperty(IZQJpxEngine* engine, const GUID& item, const GUID& group, const GUID& property, void* buffer,
                     uint32_t length, uint32_t type)
{
    JpxValueDescriptor value{sizeof(JpxValueDescriptor), length, type, 0, buffer};
    return engine->GetProperty(item, group, property, 2, 0, &value);
}

// Rotation and rectangle of an opened item.
HRESULT ReadItemInfo(IZQJpxEngine* engine, const GUID& item, double* angleOut, RECT* rectInOut)
{
    HRESULT hr = S_OK;
    if (angleOut) {
        hr = ReadProperty(engine, item, JPX_GROUP_PICTURE, JPX_PROPERTY_ROTATION, angleOut, sizeof(double),
                          JPX_TYPE_DOUBLE);
        if (FAILED(hr))
            return hr;
    }
    if (rectInOut) {
        // Only the size of the caller's rectangle is passed on, moved to the origin: 10, 20, 110,
        // 70 becomes 0, 0, 100, 50. The engine may leave it as it is, and that is then the answer.
        // On failure the caller's rectangle stays as it was.
        RECT r{0, 0, rectInOut->right - rectInOut->left, rectInOut->bottom - rectInOut->top};
        hr = ReadProperty(engine, item, JPX_GROUP_PICTURE, JPX_PROPERTY_RECT, &r, sizeof r, JPX_TYPE_RECT);
        if (SUCCEEDED(hr))
            *rectInOut = r;
    }
    return hr;
}

std::string SourcePath(const ProjektInfo* source)
{
    return source->pi_DirName[0] ? JoinPathString(source->pi_DirName, source->pi_FileName) : source->pi_FileName;
}

// A session of its own for one look at a file; released by the caller.
CJPXSession* OpenForLook(const std::string& path) { return IsJpxEnabled() ? OpenJpxHandle(path) : nullptr; }

// Frames are computed on worker threads too: the session a project keeps
// is opened and dropped under one lock.
std::mutex& ProjectSessionLock()
{
    static std::mutex lock;
    return lock;
}

// Runs the action on the session's engine and item, then releases the
// session; E_FAIL without one.
template <class Action>
HRESULT OnSession(CJPXSession* session, Action action)
{
    // The call consumes the session's reference on success and failure alike, so the action must
    // not release it and must keep no pointer to the engine beyond its end.
    if (!session)
        return E_FAIL;
    const HRESULT hr = action(session->Engine(), session->Item());
    session->Release();
    return hr;
}

HRESULT ReadTime(IZQJpxEngine* engine, const GUID& item, int64_t* out)
{
    void* buffer = out;
    DWORD bytes = sizeof *out;
    return engine->ExchangeValue(item, JPX_VALUE_TIME, 2, &buffer, &bytes);
}

} // namespace

// ---- session -----------------------------------------------------------------

CJPXSession::CJPXSession(IZQJpxEngine* engine, const GUID& item) : m_engine(engine), m_item(item) {}

CJPXSession::~CJPXSession()
{
    m_engine->DestroyItem(m_item, 0);
    m_engine->Release();
}

HRESULT CJPXSession::QueryInterface(REFIID iid, void** object)
{
    return QueryOwnInterface<IUnknown>(this, IID_IUnknown, iid, object);
}

// ---- names and switches ------------------------------------------------------------

std::string MakeJpxFileName(const std::string& name) { return SetFileExtensionString(name.c_str(), ".jpx"); }

std::string MakeProjectJpxFileName(const ProjektInfo* project)
{
    return project ? MakeJpxFileName(SourcePath(project)) : std::string();
}

bool IsJpxEnabled() { return (ProgramOptionFlags() & PROGRAM_OPTION_JPEG2000) != 0; }

bool IsJpxCandidate(const PlayListEntry* object)
{
    return object && (ObjectMediaFlags(object) & MF_PICTURE) && !(object->ple_VideoFXFlags[1] & MIX1_NO_JPEG2000) &&
           IsJpxEnabled();
}

bool IsJpxDecodingAvailable(const PlayListEntry* object, uint32_t effectQueryParam)
{
    // The checks go from cheap to costly: HasJpxData comes last as it may open the companion file
    // and read its header.
    return IsJpxCandidate(object) && !HasSuppressedFeatures(object, SFX_SUPPRESS_JPEG2000, effectQueryParam) &&
           HasJpxData(object);
}

bool HasJpxData(const PlayListEntry* object)
{
    CJPXSession* session = GetObjectJpxHandle(object);
    if (!session)
        return false;
    bool present = false;
    if (!IsZeroGuid(session->Item())) {
        IZQJpxEngine* engine = session->Engine();
        const GUID& item = session->Item();
        // Both options off while asking; each goes back on where it was.
        int32_t second = 0, picture = 0;
        engine->GetOption(item, JPX_GROUP_SECOND, JPX_OPTION_SECOND, 0, 0, &second);
        engine->GetOption(item, JPX_GROUP_PICTURE, JPX_OPTION_SECOND, 0, 0, &picture);
        if (second)
            engine->SetOption(item, JPX_GROUP_SECOND, JPX_OPTION_SECOND, 0, 0, 0);
        if (picture)
            engine->SetOption(item, JPX_GROUP_PICTURE, JPX_OPTION_SECOND, 0, 0, 0);
        // The engine answers 1 if the file's header could be read, so a companion with an
        // unreadable header gives 0 here.
        int32_t value = 0;
        void* buffer = &value;
        DWORD bytes = sizeof value;
        present = SUCCEEDED(engine->ExchangeValue(item, JPX_VALUE_HAS_DATA, 2, &buffer, &bytes)) && value != 0;
        if (second)
            engine->SetOption(item, JPX_GROUP_SECOND, JPX_OPTION_SECOND, 0, 0, 1);
        if (picture)
            engine->SetOption(item, JPX_GROUP_PICTURE, JPX_OPTION_SECOND, 0, 0, 1);
        if (picture && !present) {
            double angle = 0;
            present = SUCCEEDED(ReadItemInfo(engine, item, &angle, nullptr)) && angle != 0;
        }
    }
    session->Release();
    return present;
}

// ---- sessions ------------------------------------------------------------------

CJPXSession* OpenJpxHandle(const std::string& path)
{
    if (path.empty())
        return nullptr;
    IZQJpxEngine* engine = NewEngine();
    if (!engine)
        return nullptr;
    GUID item{};
    if (FAILED(OpenJpxItem(engine, &item, path))) {
        engine->Release();
        return nullptr;
    }
    SetPictureOption(engine, item, 1);
    // A built session takes over the engine reference and the item, so neither is released here;
    // its destructor does that. Only if memory runs out must both be undone by hand, the item
    // before the engine.
    auto* session = new (std::nothrow) CJPXSession(engine, item);
    if (!session) {
        engine->DestroyItem(item, 0);
        engine->Release();
    }
    return session;
}

CJPXSession* AddRefProjectJpxHandle(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    std::lock_guard<std::mutex> lock(ProjectSessionLock());
    // A failed open leaves the field null, so the next call tries again, and a companion written
    // later is found that way. Opening happens under the lock so that two threads cannot both
    // create a session and lose one.
    if (!project->pi_Jpeg2000State)
        project->pi_Jpeg2000State = OpenJpxHandle(MakeProjectJpxFileName(project));
    auto* session = static_cast<CJPXSession*>(project->pi_Jpeg2000State);
    // One reference stays with the project and one goes to the caller. The second is added under
    // the lock, as ReleaseProjectJpxHandle on another thread could otherwise drop the last one in
    // between.
    if (session)
        session->AddRef();
    return session;
}

void ReleaseProjectJpxHandle(ProjektInfo* project)
{
    if (!project)
        return;
    std::lock_guard<std::mutex> lock(ProjectSessionLock());
    if (!project->pi_Jpeg2000State)
        return;
    // Only the project's reference goes. A thread still working with the session keeps it alive
    // through its own, and the next request opens a new one.
    static_cast<CJPXSession*>(project->pi_Jpeg2000State)->Release();
    project->pi_Jpeg2000State = nullptr;
}

CJPXSession* GetObjectJpxHandle(const PlayListEntry* object)
{
    return object && IsJpxEnabled() ? AddRefProjectJpxHandle(object->ple_PI) : nullptr;
}

// ---- decoding and information ----------------------------------------------------------

IZQVideoFrame* DecodeJpxFrame(IZQVideoFrame* frame, PlayListEntry* object, int64_t* timeOut)
{
    if (!frame || !object || !object->ple_PI || !IsJpxDecodingAvailable(object, 0))
        return nullptr;
    IZQJpxEngine* engine = NewEngine();
    if (!engine)
        return nullptr;
    IZQVideoFrame* result = nullptr;
    GUID item{};
    if (SUCCEEDED(OpenJpxItem(engine, &item, MakeProjectJpxFileName(object->ple_PI)))) {
        SetPictureOption(engine, item, 1);
        engine->SetOption(item, JPX_GROUP_SECOND, JPX_OPTION_SECOND, 0, 0, 0);
        // The input frame serves as a model for aspect ratio and alpha; its pixels are not read by
        // the engine.
        engine->SetInputFrame(item, 0, JPX_ITEM_TYPE, frame);
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        engine->SetAllocator(item, allocator, 0);
        // The item has added its own reference by now, so the local one is dropped. With a null
        // allocator Run refuses to start and the result stays null.
        if (allocator)
            allocator->Release();
        // GetResultFrame hands over the item's reference, so the frame outlives the item and
        // engine given up below and belongs to the caller. The time is a side result: if it cannot
        // be read, timeOut keeps its old value and the frame is still returned.
        if (SUCCEEDED(engine->Run(item, 0, JPX_ITEM_TYPE)) && SUCCEEDED(engine->GetResultFrame(item, 0, &result)) &&
            result && timeOut) {
            int64_t time = 0;
            void* buffer = &time;
            DWORD bytes = sizeof time;
            if (SUCCEEDED(engine->ExchangeValue(item, JPX_VALUE_TIME, 2, &buffer, &bytes)))
                *timeOut = time;
        }
        engine->DestroyItem(item, 0);
    }
    engine->Release();
    return result;
}

HRESULT GetJpxFileInfo(const std::string& path, double* angleOut, RECT* rectInOut)
{
    if (path.empty())
        return E_INVALIDARG;
    return OnSession(OpenForLook(path), [&](IZQJpxEngine* engine, const GUID& item) {
        return ReadItemInfo(engine, item, angleOut, rectInOut);
    });
}

HRESULT GetObjectJpxInfo(PlayListEntry* object, double* angleOut, RECT* rectInOut)
{
    if (!object)
        return E_INVALIDARG;
    return OnSession(GetObjectJpxHandle(object), [&](IZQJpxEngine* engine, const GUID& item) {
        return ReadItemInfo(engine, item, angleOut, rectInOut);
    });
}

RECT GetObjectJpxCropRect(PlayListEntry* object, uint32_t effectQueryParam)
{
    const RECT empty{0, 0, 0, 0};
    if (!IsJpxCandidate(object) || HasSuppressedFeatures(object, SFX_SUPPRESS_JPEG2000, effectQueryParam))
        return empty;
    const SIZE size = GetSourceVideoSize(object);
    RECT r{0, 0, size.cx, size.cy};
    if (size.cx <= 0 || size.cy <= 0 || FAILED(GetObjectJpxInfo(object, nullptr, &r)))
        return empty;
    // The full picture counts as no crop. For a 640 by 480 source the query starts with 0, 0, 640,
    // 480; if the engine leaves it so, the empty rectangle is returned, the same as on failure.
    if (r.left == 0 && r.top == 0 && r.right == size.cx && r.bottom == size.cy)
        return empty;
    return r;
}

HRESULT GetJpxFileTime(const std::string& path, int64_t* out)
{
    if (path.empty() || !out)
        return E_INVALIDARG;
    return OnSession(OpenForLook(path),
                     [&](IZQJpxEngine* engine, const GUID& item) { return ReadTime(engine, item, out); });
}

HRESULT GetObjectJpxTime(PlayListEntry* object, int64_t* out)
{
    if (!object || !out)
        return E_INVALIDARG;
    return OnSession(GetObjectJpxHandle(object),
                     [&](IZQJpxEngine* engine, const GUID& item) { return ReadTime(engine, item, out); });
}

int GetJpxFileQuarterTurns(const std::string& path)
{
    double angle = 0;
    return SUCCEEDED(GetJpxFileInfo(path, &angle, nullptr)) ? AngleToRotationBits(angle) : 0;
}

HRESULT ReadObjectJpxProperties(PlayListEntry* object, void* bufferA, void* bufferB, uint32_t lengthB)
{
    if (!object || !bufferA || !bufferB)
        return E_INVALIDARG;
    return OnSession(GetObjectJpxHandle(object), [&](IZQJpxEngine* engine, const GUID& item) {
        // Buffer A must hold at least 96 bytes, as the caller passes no length for it. B is read
        // only after A succeeded; its text is cut to lengthB with the terminator included, and a
        // length of 0 fails.
        const HRESULT hr = ReadProperty(engine, item, JPX_GROUP_SECOND, JPX_PROPERTY_A, bufferA, 96, JPX_TYPE_RECORD);
        return FAILED(hr)
                   ? hr
                   : ReadProperty(engine, item, JPX_GROUP_SECOND, JPX_PROPERTY_B, bufferB, lengthB, JPX_TYPE_BYTES);
    });
}

HRESULT ReadObjectJpxPropertyC(PlayListEntry* object, void* buffer)
{
    if (!object || !buffer)
        return E_INVALIDARG;
    return OnSession(GetObjectJpxHandle(object), [&](IZQJpxEngine* engine, const GUID& item) {
        // The caller's buffer must hold at least 40 bytes; the engine refuses the call if its
        // record is larger.
        return ReadProperty(engine, item, JPX_GROUP_SECOND, JPX_PROPERTY_C, buffer, 40, JPX_TYPE_RECORD);
    });
}

// ---- changes -----------------------------------------------------------------------

void RefreshObjectJpxInfo(PlayListEntry* object)
{
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    if (!source || !(ObjectMediaFlags(object) & MF_PICTURE) || !IsJpxEnabled())
        return;
    const std::string companion = MakeProjectJpxFileName(source);
    if (!FileExists(companion.c_str()))
        return;
    // The kept session goes first: its item may have cached the old header, and the next request
    // must open the file afresh.
    ReleaseProjectJpxHandle(source);
    object->ple_FrameSize[0] = object->ple_FrameSize[1] = 0;
    Jpeg2000Info info;
    // A file that exists but cannot be read still leads to an update, with default values in place
    // of whatever the failed read left in info.
    if (ReadJpeg2000FileInfo(companion, &info) != PictureRead::Decoded)
        info = Jpeg2000Info{};
    GetTitleServices().UpdateObjectFromCompanionFile(object, companion.c_str(), &info);
    MarkObjectPictureChanged(object);
}

void MarkObjectPictureChanged(PlayListEntry* object)
{
    if (!object)
        return;
    GetPictureServices().InvalidateObjectFrameCache(object, 2);
    // An object for which no track is found has nothing to redraw, but the cache call above is
    // made all the same.
    if (SampleInfo* track = FindTrackOfObject(object))
        track->si_RedrawTrack = 1;
}

bool IsNonEmptyString(const char* text) { return text && text[0]; }
