// A COM-style video plug-in for the host's tests: as a transition it fades
// from A to B over the object's length, as a single effect it inverts the
// picture or, with its "gain" parameter on a curve, scales it. It keeps a
// log of the host's calls that the tests read through TestVfxCallLog.
#include "pictures/VideoFrame.h"
#include "platform/com/RefCounted.h"
#include "video/VfxPluginInterfaces.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// clang-format off
constexpr GUID kPluginId = {0x5E1F0A11, 0x2222, 0x4333, {0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x77}};
constexpr GUID kGroup = {0x5E1F0A11, 0x0001, 0x4333, {0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x77}};
// One of the parameter ids the program numbers (110), so a curve can drive it.
constexpr GUID kGain = {0xBC213327, 0x6458, 0x4E0F, {0xBE, 0xB1, 0xA1, 0xAF, 0x39, 0x04, 0xF0, 0x0B}};
// clang-format on

std::string g_log;
bool g_mixesOnDevice = false; // the answer to option 22: the device may mix the transition
// Makes Initialize fail. The attempt is logged all the same, so a test can tell a refused start
// from one that was never tried.
bool g_refusesToStart = false;

// Every entry ends in a semicolon, so a start followed by a connection reads "init
// single;connector;".
void Log(const char* text)
{
    g_log += text;
    g_log += ';';
}

// One render runs from Begin through the values, the gain and the frames to FetchResult and then
// End. Begin resets the frame count and the gain, so both have to be supplied after it, and End
// drops the frames, so the result must be fetched before. Mode, connector, allocator, position and
// length survive from one render to the next.
class Plugin final : public RefCounted<IZQVFXPlugin, IZQVFXDevice, IZQVFXParameters, IZQVFXConnection> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IUnknown and IZQVFXPlugin share one pointer, so comparing the IUnknown pointers of two
        // interfaces shows whether they belong to the same object.
        if (iid == IID_IUnknown || iid == IID_IZQVFXPlugin)
            *object = static_cast<IZQVFXPlugin*>(this);
        else if (iid == IID_IZQVFXDevice)
            *object = static_cast<IZQVFXDevice*>(this);
        else if (iid == IID_IZQVFXParameters)
            *object = static_cast<IZQVFXParameters*>(this);
        else if (iid == IID_IZQVFXConnection)
            *object = static_cast<IZQVFXConnection*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // IZQVFXPlugin
    HRESULT Initialize(uint32_t mode) override
    {
        // FetchResult blends only when this is 2; in other modes it applies the gain or inverts.
        m_mode = mode;
        Log(mode == 1 ? "init single" : "init transition");
        return g_refusesToStart ? E_FAIL : S_OK;
    }
    HRESULT Query(uint32_t, VfxQueryRecord* record) override
    {
        if (!record || !record->answer)
            return E_POINTER;
        // The id and the answer type must both match, since the type tells how large the caller's
        // buffer is: a whole GUID here, a 32-bit integer below.
        if (record->queryId == 31 && record->answerType == VFX_ANSWER_GUID) {
            std::memcpy(record->answer, &kPluginId, sizeof kPluginId);
            return S_OK;
        }
        if ((record->queryId == 32 || record->queryId == 22) && record->answerType == VFX_ANSWER_INT) {
            // Option 32 is answered with 1, option 22 with the switch as 0 or 1. Going through an
            // int32_t makes the copy four bytes wide, where the bool itself would be too small.
            const int32_t answer = record->queryId == 32 ? 1 : g_mixesOnDevice;
            std::memcpy(record->answer, &answer, sizeof answer);
            return S_OK;
        }
        return E_NOTIMPL;
    }
    HRESULT Settings(uint32_t close) override
    {
        Log(close ? "settings closed" : "settings opened");
        // Closing, or opening before a connector was handed over, counts as success and writes
        // nothing.
        if (close || !m_connector)
            return S_OK;
        // The settings live in the host's private data.
        IUnknown* unknown = nullptr;
        IZQVFXPrivateData* data = nullptr;
        if (FAILED(m_connector->GetPrivateData(&unknown)) || !unknown)
            return E_FAIL;
        unknown->QueryInterface(IID_IZQVFXPrivateData, reinterpret_cast<void**>(&data));
        // Can be given back right away, because the private data interface obtained from it
        // carries its own reference.
        unknown->Release();
        void* block = nullptr;
        // Exactly the eight letters are copied, without a terminating zero, so a reader of the
        // block has to go by its size.
        if (data && SUCCEEDED(data->Allocate(8, &block)))
            std::memcpy(block, "settings", 8);
        if (data)
            data->Release();
        return S_OK;
    }
    HRESULT Notify(uint32_t) override { return S_OK; }

    // IZQVFXConnection
    HRESULT Connect(IUnknown* object, uint32_t) override
    {
        IZQVFXPluginConnector* connector = nullptr;
        if (object &&
            SUCCEEDED(object->QueryInterface(IID_IZQVFXPluginConnector, reinterpret_cast<void**>(&connector)))) {
            // The old connector is released only after the new one has been obtained, so
            // connecting the same object again cannot drop its last reference in between.
            if (m_connector)
                m_connector->Release();
            // Keeps the reference that QueryInterface returned; the destructor releases it.
            m_connector = connector;
            Log("connector");
            return S_OK;
        }
        IZQVFXPluginHost* host = nullptr;
        if (object && SUCCEEDED(object->QueryInterface(IID_IZQVFXPluginHost, reinterpret_cast<void**>(&host)))) {
            // The host interface is only probed for, so its reference goes back at once and
            // nothing is stored.
            host->Release();
            Log("host");
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    // IZQVFXDevice
    HRESULT Begin(GUID target, uint32_t, GUID, uint32_t, uint32_t) override
    {
        Log(target == VFX_TARGET_TRANSITION ? "begin transition" : "begin single");
        // Starts again at the first slot without releasing anything; that is left to End, so every
        // Begin needs its End.
        m_inputs = 0;
        // A negative gain means that none was set, which makes FetchResult invert the picture. A
        // gain of 0 is a real value and gives black.
        m_gain = -1;
        return S_OK;
    }
    HRESULT End(GUID, uint32_t) override
    {
        Log("end");
        // Iterates by reference so that the slots themselves become null and a second End releases
        // nothing twice.
        for (IZQVideoFrame*& f : m_frames)
            if (f) {
                f->Release();
                f = nullptr;
            }
        return S_OK;
    }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT SetValue(GUID, GUID, GUID, uint32_t kind, uint32_t, int64_t value) override
    {
        if (kind == VFX_VALUE_POSITION)
            m_position = value;
        else if (kind == VFX_VALUE_LENGTH)
            m_length = value;
        Log(kind == VFX_VALUE_POSITION ? "position" : "length");
        return S_OK;
    }
    HRESULT Parameter(GUID, GUID, GUID parameter, uint32_t mode, uint32_t, void* record) override
    {
        // Of all the parameters only the gain can be set, and only with mode 1; other calls leave
        // the state and the log untouched.
        if (mode != 1 || !record || !(parameter == kGain))
            return E_INVALIDARG;
        VfxValueRecord value;
        std::memcpy(&value, record, sizeof value);
        m_gain = value.value;
        Log("gain");
        return S_OK;
    }
    HRESULT SubmitFrame(GUID, uint32_t, GUID, IZQVideoFrame* frame) override
    {
        // The first frame becomes A and the second B. A third one is refused until the next Begin.
        if (m_inputs >= 2 || !frame)
            return E_INVALIDARG;
        // The frame is used later, in FetchResult, so it is held until End.
        frame->AddRef();
        m_frames[m_inputs++] = frame;
        Log("frame");
        return S_OK;
    }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT SetAllocator(GUID, IZQVideoAllocator* allocator, uint32_t) override
    {
        // Stored without a reference, so the allocator has to stay alive until the last
        // FetchResult that uses it.
        m_allocator = allocator;
        Log("allocator");
        return S_OK;
    }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT FetchResult(GUID, uint32_t, IZQVideoFrame** result) override
    {
        Log("fetch");
        IZQVideoFrame* a = m_frames[0];
        if (!result || !a || !m_allocator)
            return E_FAIL;
        VideoFrameInfo info{};
        // The result takes the format of A. The blend below walks all buffers by the same byte
        // index, so B needs that layout too.
        a->GetVideoFrameInfo(&info);
        info.flags = 0;
        IZQVideoFrame* out = nullptr;
        if (FAILED(m_allocator->AllocVideoFrame(&out, &info, 0, __FILE__, __LINE__)) || !out)
            return E_FAIL;
        const BITMAPINFOHEADER* h = a->GetFormat();
        // Rows of 24-bit pixels are padded to four bytes: a width of 5 gives 15 bytes, stored as
        // 16. A negative height marks a top-down picture and counts by its absolute value.
        const LONG n = ((h->biWidth * 3 + 3) & ~3) * (h->biHeight < 0 ? -h->biHeight : h->biHeight);
        const BYTE* pa = a->GetBits();
        const BYTE* pb = m_frames[1] ? m_frames[1]->GetBits() : nullptr;
        BYTE* po = out->GetBits();
        for (LONG i = 0; i < n; ++i) {
            // The length test also prevents a division by zero. With A = 200, B = 100, length 1000
            // and position 250 a byte becomes (200 * 750 + 100 * 250) / 1000 = 175. Otherwise a
            // gain of 1.5 turns 100 into 150 and 200 into 255, capped, and without a gain 200
            // becomes 55.
            if (m_mode == 2 && pb && m_length > 0)
                po[i] = static_cast<BYTE>((pa[i] * (m_length - m_position) + pb[i] * m_position) / m_length);
            else if (m_gain >= 0)
                po[i] = static_cast<BYTE>(std::min(255.0, pa[i] * m_gain));
            else
                po[i] = static_cast<BYTE>(255 - pa[i]);
        }
        *result = out;
        return S_OK;
    }

    // IZQVFXParameters: one group holding the gain.
    HRESULT GetFirstChild(GUID node, VfxParameterRecord* record) override
    {
        // The null id stands for the root. A walk goes from there to the group and on to the gain,
        // which has no children, so the call fails and the walk ends.
        if (node == GUID_NULL)
            return Fill(record, kGroup, VFX_PARAMETER_GROUP, "Main");
        if (node == kGroup)
            return Fill(record, kGain, 0, "Gain");
        return E_FAIL;
    }
    // No level holds more than one node, so there is never a sibling.
    HRESULT GetNextSibling(GUID, VfxParameterRecord*) override { return E_FAIL; }
    HRESULT GetValue(GUID parameter, uint32_t kind, VfxValueRecord* value) override
    {
        if (!(parameter == kGain) || !value)
            return E_INVALIDARG;
        value->type = VFX_ANSWER_DOUBLE;
        // The gain ranges from 0 to 4; any other kind is answered with 1, which leaves the picture
        // unchanged.
        value->value = kind == VFX_PARAMETER_MINIMUM ? 0.0 : kind == VFX_PARAMETER_MAXIMUM ? 4.0 : 1.0;
        return S_OK;
    }

private:
    // Private, so the object can only go away through Release. The log entry shows a test when the
    // last reference was dropped.
    ~Plugin()
    {
        if (m_connector)
            m_connector->Release();
        Log("released");
    }
    static HRESULT Fill(VfxParameterRecord* record, const GUID& id, uint32_t flags, const char* name)
    {
        record->flags = flags;
        record->id = id;
        // strncpy fills the rest with zeros, so these short names end properly. The last byte of
        // the field is never written.
        std::strncpy(record->name, name, sizeof record->name - 1);
        return S_OK;
    }

    uint32_t m_mode = 0;
    IZQVFXPluginConnector* m_connector = nullptr;
    IZQVideoAllocator* m_allocator = nullptr;
    IZQVideoFrame* m_frames[2] = {nullptr, nullptr};
    int m_inputs = 0;
    // A length of 0 keeps the blend switched off until the host has sent one. Only the ratio of
    // the two values matters, not their unit.
    int64_t m_position = 0, m_length = 0;
    double m_gain = -1;
};

// Its one instance is static, so AddRef and Release return fixed numbers and nothing is ever
// deleted.
class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* plugin = new Plugin;
        const HRESULT result = plugin->QueryInterface(iid, object);
        // Gives up the reference held here. After a successful query the caller's own keeps the
        // plug-in alive; after a refused one nothing else holds it.
        plugin->Release();
        return result;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

} // namespace

// The C linkage and the default visibility keep the plain name exported, so that a host can look
// it up in the loaded module.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID classId, REFIID iid,
                                                                            void** factory)
{
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    if (!(classId == CLSID_VfxModulePlugin))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, factory);
}

// The pointer leads into the live log and is valid only until the next entry or clearing, so a
// test should copy the text if it needs it longer.
extern "C" __attribute__((visibility("default"))) const char* TestVfxCallLog() { return g_log.c_str(); }
extern "C" __attribute__((visibility("default"))) void TestVfxClearLog() { g_log.clear(); }
extern "C" __attribute__((visibility("default"))) void TestVfxMixOnDevice(int yes) { g_mixesOnDevice = yes != 0; }
// Applies to every plug-in instance in the module and stays until it is set back to 0; clearing
// the log does not touch it.
extern "C" __attribute__((visibility("default"))) void TestVfxRefuseToStart(int yes) { g_refusesToStart = yes != 0; }
