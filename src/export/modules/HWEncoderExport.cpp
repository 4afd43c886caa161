// The export module of cards that encode MPEG-2 themselves: it takes the
// card's program stream as it comes (WriteProprietaryData) and writes it
// unchanged into the recording's file, split into numbered parts at the
// largest size the volume takes. Its presets are the card's formats: DVD
// (46), SVCD (48) and the user's own (49, whose format the controller
// writes in from the encoder through the status record).
#include "export/ExportHelpers.h"
#include "export/ModuleHost.h"
#include "export/ModuleInterfaces.h"
#include "export/VideoExport.h"
#include "platform/com/RefCounted.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The status record the capture controller reads and writes (type 0, 52 bytes).
struct HWEncoderStatusRecord {
    uint32_t size;
    uint32_t reserved[2];
    int32_t width, height;
    double frameRate;
    double aspect;
    uint32_t reserved2;
    int32_t sampleRate, channels;
};
// Eight-byte alignment of the doubles pads the structure to 56 bytes, while its last field ends at
// byte 52. Copies use 52, so the padding never reaches the caller's buffer.
static_assert(sizeof(HWEncoderStatusRecord) == 56 || sizeof(HWEncoderStatusRecord) == 52);
constexpr uint32_t kHWEncoderStatusBytes = 52;
constexpr uint32_t kHWEncoderApplySettings = 0x8000;

// Only what differs between the presets is listed; Select fills in the values they share.
struct HWEncoderPreset {
    uint32_t number;
    int32_t width, height;
    int32_t sampleRate;
};
constexpr HWEncoderPreset kHWEncoderPresets[] = {
    {46, 720, 576, 48000},
    {48, 352, 288, 44100},
    {49, 720, 576, 48000},
};

// Stores a finished stream, so the write path is InitWriter, then WriteProprietaryData for each
// block, then CloseWriter. The status record only describes the format to callers; changing it
// does not alter the bytes written. One object serves all four interfaces.
class CHWEncoderExport final : public VideoExport,
                               public IZQStatus,
                               public IZQExportSettings,
                               public IZQExportFileSplitter {
public:
    CHWEncoderExport() { Select(kHWEncoderPresets[0]); }
    // Each base interface brings its own IUnknown methods; forwarding them to one base gives the
    // object a single reference count.
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    HRESULT PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*) override { return S_OK; }
    HRESULT SetAudioFormat(const WAVEFORMATEX*, uint32_t) override { return S_OK; }
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef*) override
    {
        if (!info)
            return E_POINTER;
        // A zero mask asks for the default set. The mask handed back is cut down to the fields
        // this module can supply, and the fields are filled in whatever was asked for.
        const uint32_t mask = info->vsi_Mask ? info->vsi_Mask : VSI_DEFAULT_MASK;
        info->vsi_Mask = mask & (VSI_KIND | VSI_CAPS | VSI_RECT | VSI_FRAMERATE | VSI_FIELDORDER | VSI_AUDIO |
                                 VSI_DESCRIPTION | VSI_EXTENSION | VSI_ASPECT);
        info->vsi_ExportKind = 0x2000000;
        info->vsi_Caps = VSI_CAP_VIDEO_PASS | VSI_CAP_AUDIO_PASS;
        info->vsi_Rect = {0, 0, m_status.width, m_status.height};
        info->vsi_FrameRate = m_status.frameRate;
        info->vsi_AspectRatio = m_status.aspect;
        info->vsi_FieldOrder = 1;
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description, "MPEG-2 %dx%d", int(m_status.width),
                      int(m_status.height));
        std::snprintf(info->vsi_Extension, sizeof info->vsi_Extension, "mpg");
        info->vsi_wFormatTag = 0x50; // MPEG audio
        info->vsi_nChannels = WORD(m_status.channels);
        info->vsi_nSamplesPerSec = DWORD(m_status.sampleRate);
        // Bytes per second from 224000 bits per second, which is 28000.
        info->vsi_nAvgBytesPerSec = 224000 / 8;
        info->vsi_nBlockAlign = 1;
        info->vsi_wBitsPerSample = 0;
        return S_OK;
    }
    HRESULT InitWriter(const char* path, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*, uint32_t) override
    {
        if (!path || !*path)
            return E_INVALIDARG;
        // A recording still open is finished first. The part list has to be empty before OpenPart
        // runs, because its length decides whether the name gets a number.
        CloseWriter();
        m_path = path;
        m_parts.clear();
        return OpenPart() ? S_OK : E_FAIL;
    }
    HRESULT CloseWriter() override
    {
        if (m_file)
            std::fclose(m_file);
        // Cleared so that closing twice, as the destructor may do, is harmless and later writes
        // are refused.
        m_file = nullptr;
        return S_OK;
    }
    // Reports success with nothing written, so a caller that also delivers pictures is not
    // stopped.
    HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER*, uint32_t* written, uint32_t) override
    {
        if (written)
            *written = 0;
        return S_OK; // pictures come in the stream
    }
    HRESULT WriteAudioBuffer(uint32_t, int64_t, const void*, uint32_t, uint32_t* written, uint32_t) override
    {
        if (written)
            *written = 0;
        return S_OK;
    }
    // Appends one block to the current part. An empty block is accepted and ignored, and a short
    // write fails without being counted.
    HRESULT WriteProprietaryData(uint32_t, int64_t, const void* data, uint32_t size, uint32_t) override
    {
        if (!m_file)
            return E_FAIL;
        if (!data || size == 0)
            return S_OK;
        // The limit is tested before writing, so a block is never divided between two parts. With
        // a limit of 1000 and 900 bytes written, a block of 200 opens a new part and becomes its
        // first 200 bytes. A limit of 0 means no splitting. If the new part cannot be opened, no
        // file is open any more and later blocks fail too.
        if (m_maxFileSize && m_partBytes + size > m_maxFileSize && !OpenPart())
            return E_FAIL;
        if (std::fwrite(data, 1, size, m_file) != size)
            return E_FAIL;
        m_partBytes += size;
        return S_OK;
    }
    HRESULT PreviewFile() override { return E_NOTIMPL; }

    // IZQStatus: a preset by number (with the reset flag), or the status record.
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override
    {
        if (!size)
            return E_POINTER;
        if (which != 0)
            return E_INVALIDARG;
        // A null buffer asks for the size needed, so callers can allocate first and call again.
        if (!buffer) {
            *size = kHWEncoderStatusBytes;
            return S_OK;
        }
        if (*size < kHWEncoderStatusBytes)
            return E_INVALIDARG;
        std::memcpy(buffer, &m_status, kHWEncoderStatusBytes);
        return S_OK;
    }
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t flags) override
    {
        // The low 8 bits of the flags hold the preset number. A call with no data at all is
        // treated like a reset.
        if ((flags & STATUS_FLAG_RESET) || (!data && size == 0)) {
            for (const HWEncoderPreset& preset : kHWEncoderPresets)
                if (preset.number == (flags & 0xFF)) {
                    Select(preset);
                    return S_OK;
                }
            // S_FALSE still passes a SUCCEEDED test, so a caller has to compare with S_OK to
            // notice an unknown preset. The record stays as it was.
            return S_FALSE; // no such preset
        }
        if (!data || size < kHWEncoderStatusBytes)
            return E_INVALIDARG;
        std::memcpy(&m_status, data, kHWEncoderStatusBytes);
        // The size field is set again because the copy took over whatever the caller had put
        // there.
        m_status.size = kHWEncoderStatusBytes;
        return S_OK;
    }
    HRESULT SetStatusContext(const StatusContext*) override { return S_OK; }

    // IZQExportSettings: the card encodes any size it offers; with the apply
    // bit the size, frame rate and sound rate given become the module's.
    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override
    {
        if (!value)
            return E_POINTER;
        // Without the apply bit any settings are accepted and nothing is stored.
        if (!(request & kHWEncoderApplySettings))
            return S_OK;
        // Width and height are taken only as a pair; a value that is not positive leaves the
        // present setting alone.
        if (value->sv_Width > 0 && value->sv_Height > 0)
            m_status.width = value->sv_Width, m_status.height = value->sv_Height;
        if (value->sv_FrameRate > 0)
            m_status.frameRate = value->sv_FrameRate;
        if (value->sv_SampleRate > 0)
            m_status.sampleRate = value->sv_SampleRate;
        return S_OK;
    }
    HRESULT ShowSettingsDialog(HWND, void*, uint32_t, uint32_t) override { return E_NOTIMPL; }

    // IZQExportFileSplitter
    HRESULT SetMaxFileSize(uint64_t maxSize, uint32_t) override
    {
        // Takes effect with the next block written, also in the middle of a part.
        m_maxFileSize = maxSize;
        return S_OK;
    }
    HRESULT ResetFileList() override
    {
        m_parts.clear();
        return S_OK;
    }
    HRESULT GetMaxFileSize(uint64_t* maxSize) override
    {
        if (!maxSize)
            return E_POINTER;
        *maxSize = m_maxFileSize;
        return S_OK;
    }
    HRESULT SplitFile() override { return OpenPart() ? S_OK : E_FAIL; }
    HRESULT GetFileCount(uint32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = uint32_t(m_parts.size());
        return S_OK;
    }
    HRESULT GetPartFileInfo(uint32_t index, uint64_t* value, char* name, uint32_t* nameSize) override
    {
        if (index >= m_parts.size())
            return E_INVALIDARG;
        if (value)
            *value = 0;
        if (name && nameSize && *nameSize > 0) {
            // The text is cut to the buffer, but the size handed back is the full length without
            // the terminator. A name of 30 characters in a buffer of 16 gives 15 characters and
            // reports 30, which tells the caller that it was cut.
            std::snprintf(name, *nameSize, "%s", m_parts[index].c_str());
            *nameSize = uint32_t(m_parts[index].size());
        }
        return S_OK;
    }

private:
    ~CHWEncoderExport() override { CloseWriter(); }

    void* FindInterface(REFIID iid) override
    {
        // Each interface sits at its own address within the object, so the cast must happen before
        // the pointer becomes void*; a plain this would lead to the wrong method table.
        if (IsEqualIID(iid, IID_IZQStatus))
            return static_cast<IZQStatus*>(this);
        if (IsEqualIID(iid, IID_IZQExportSettings))
            return static_cast<IZQExportSettings*>(this);
        if (IsEqualIID(iid, IID_IZQExportFileSplitter))
            return static_cast<IZQExportFileSplitter*>(this);
        return nullptr;
    }

    void Select(const HWEncoderPreset& preset)
    {
        // Everything is cleared first, so nothing from an earlier status record survives a change
        // of preset.
        m_status = {};
        m_status.size = kHWEncoderStatusBytes;
        m_status.width = preset.width;
        m_status.height = preset.height;
        m_status.frameRate = 25.0;
        m_status.aspect = 4.0 / 3.0;
        m_status.sampleRate = preset.sampleRate;
        m_status.channels = 2;
    }

    // The first part has the recording's name, the next ones a number before the extension.
    bool OpenPart()
    {
        // The old part is closed before the new one is opened. If opening fails, no file is open
        // and neither the list nor the byte count has changed.
        CloseWriter();
        std::string name = m_path;
        if (!m_parts.empty()) {
            const size_t dot = name.find_last_of('.');
            const size_t slash = name.find_last_of('/');
            // The number is the count of parts so far: after show.mpg come show_1.mpg and
            // show_2.mpg.
            const std::string number = "_" + std::to_string(m_parts.size());
            // A dot counts as the start of an extension only behind the last slash, so /rec.d/show
            // becomes /rec.d/show_1 and the folder name is left alone.
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                name.insert(dot, number);
            else
                name += number;
        }
        m_file = std::fopen(name.c_str(), "wb");
        if (!m_file)
            return false;
        m_parts.push_back(name);
        m_partBytes = 0;
        return true;
    }

    HWEncoderStatusRecord m_status{};
    std::string m_path;
    std::vector<std::string> m_parts;
    std::FILE* m_file = nullptr;
    uint64_t m_maxFileSize = 0, m_partBytes = 0;
};

// Creates export modules for COM callers and keeps no state of its own.
class CHWEncoderFactory final : public RefCounted<IClassFactory> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
            *object = nullptr;
            // The out pointer is cleared on refusal, as COM requires.
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The new module starts with one reference held here. QueryInterface adds the caller's,
        // and the Release after it gives up the first, so a module without the wanted interface is
        // destroyed at once.
        auto* module = new CHWEncoderExport;
        const HRESULT result = module->QueryInterface(iid, object);
        module->Release();
        return result;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~CHWEncoderFactory() override = default;
};

} // namespace

// The entry point by which a loader gets the factory. It answers for one class only, and the
// factory's references are handled as in CreateInstance.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID classId, REFIID iid,
                                                                            void** factory)
{
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    if (!IsEqualGUID(classId, CLSID_HWEncoderExport))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* made = new CHWEncoderFactory;
    const HRESULT result = made->QueryInterface(iid, factory);
    made->Release();
    return result;
}

extern "C" __attribute__((visibility("default"))) HRESULT ZQSetHost(IZQHostComm*, uint32_t) { return S_OK; }
