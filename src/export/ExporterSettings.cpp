/*
 * Moves an export module's state between its status interface and the registry, and converts such
 * state to and from Base64 text for ini files and RIFF chunks. The registry functions work on the
 * module itself: they fetch its status interface, call SetStatus or GetStatus and release the
 * interface at the end. The text functions never see a module; the caller passes the blob and its
 * size. Both readers of text end in DecodeText, which can be called once for the size and again
 * for the bytes. Failures inside the registry functions travel as CInfoException and are turned
 * into an HRESULT before they return.
 */
#include "export/ExporterSettings.h"

#include <algorithm>
#include <filesystem>

#include "core/Base64.h"
#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "export/ExportInterfaces.h"
#include "export/ExportUtilities.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/profile/Profile.h"
#include "platform/registry/Registry.h"

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

const char* const kExporterUnit = "Formate/vidx";

[[noreturn]] void ExporterFail(HRESULT code, int line) { ThrowInfoException(code, kExporterUnit, line); }

// The module's state interface; failures are raised.
IZQStatus* ExporterStatusOf(IUnknown* module, int line) { return RequireStatusInterface(module, kExporterUnit, line); }

// Closes the key when the scope ends, so an early return or a raised failure after the open leaves
// no handle behind.
struct KeyCloser {
    HKEY key = nullptr;
    ~KeyCloser()
    {
        if (key)
            RegCloseKey(key);
    }
};

// A caught failure must not be reported as success: a code that is zero or positive becomes
// E_FAIL.
HRESULT ResultOf(const CInfoException& e) { return e.GetCode() < 0 ? e.GetCode() : E_FAIL; }

// The decoded length of a text read with the room of a blob of `size`
// bytes (3 characters a byte), checked against *size when a buffer is given.
HRESULT DecodeText(const std::string& text, size_t room, void* buffer, int32_t* size)
{
    // A text that fills its room may have been cut off by the ini reader, so it is refused. For a
    // blob size of 16 the room is 48, and at most 45 characters pass; the full Base64 text of 16
    // bytes needs 24.
    if (text.size() + 2 >= room)
        return E_FAIL;
    const long decoded = Base64DecodedSize(text.c_str());
    if (decoded < 0)
        return E_FAIL;
    if (!buffer) {
        *size = static_cast<int32_t>(decoded);
        return S_OK;
    }
    // The caller's size has to match the decoded size exactly, not merely be large enough, so a
    // blob of another length is rejected before anything is written to the buffer.
    if (decoded != *size || !Base64Decode(text.c_str(), buffer, static_cast<size_t>(*size)))
        return E_FAIL;
    return S_OK;
}

// Compares without regard to case, and is false when there is no ini access object. A true answer
// therefore also tells VidXWriteSettingsToIni that it can use that object.
bool IsProgramIni(const char* path)
{
    CProgramIniAccess* app = GetProgramIniAccess();
    return app && strcasecmp(app->GetProgramIniPath().c_str(), path) == 0;
}

} // namespace

// The steps only note in `reset` and `result` what has to happen; the reset itself is done once,
// after the try block. A null subKey is raised after the status interface was obtained, so it also
// resets the module while E_INVALIDARG is returned.
HRESULT VidXExportSettingsFromRegistry(IUnknown* module, const char* subKey, uint32_t flags)
{
    const char* const prefix = "VidXExportSettingsFromRegistry: ";
    if (!module)
        return E_INVALIDARG;
    IZQStatus* status = nullptr;
    HRESULT result = S_OK;
    bool reset = false;
    try {
        status = ExporterStatusOf(module, __LINE__);
        if (flags & STATUS_FLAG_RESET) {
            reset = true;
        } else {
            if (!subKey)
                ExporterFail(E_INVALIDARG, __LINE__);
            KeyCloser key;
            // Without the key the module is left as it is. This return skips the common exit
            // below, so it has to release the interface itself.
            if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, &key.key) != ERROR_SUCCESS) {
                status->Release();
                return S_FALSE;
            }
            DWORD type = 0, size = 0;
            // The first query fetches only type and size. A missing default value or one of
            // another type resets the module with S_FALSE, while an empty binary value counts as
            // an error.
            if (RegQueryValueEx(key.key, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
                type != REG_BINARY) {
                reset = true;
                result = S_FALSE;
            } else if (size == 0) {
                reset = true;
                result = E_FAIL;
            } else {
                std::vector<BYTE> blob(size);
                // If the value has grown since the size query, this call fails and the module is
                // reset instead of getting part of a blob.
                if (RegQueryValueEx(key.key, nullptr, nullptr, &type, blob.data(), &size) != ERROR_SUCCESS) {
                    reset = true;
                    result = E_FAIL;
                } else {
                    const HRESULT applied = status->SetStatus(blob.data(), size, flags);
                    if (FAILED(applied)) {
                        LogPrintf(GetExportLogLevel(), "%sset status error (0x%X)\n", prefix,
                                  static_cast<unsigned>(applied));
                        reset = true;
                        result = S_FALSE;
                    }
                }
            }
        }
    } catch (const CInfoException& e) {
        result = ResultOf(e);
        // With no status interface there is nothing to reset, and the code from the exception is
        // the whole answer.
        reset = status != nullptr;
    }
    if (reset && status) {
        // Only the low eight bits of the caller's flags go along with the reset.
        if (FAILED(status->SetStatus(nullptr, 0, (flags & 0xFF) | STATUS_FLAG_RESET)))
            LogPrintf(GetExportLogLevel(), "%sstatus reset error.\n", prefix);
        if (flags & STATUS_FLAG_RESET)
            result = S_OK;
    }
    SafeRelease(status);
    return result;
}

// Asks the module twice, first for the size with a null buffer and then for the bytes, and stores
// them as the key's default binary value. The key is created if it does not exist.
HRESULT VidXSaveSettingsToRegistry(IUnknown* module, const char* subKey, int32_t which)
{
    const char* const prefix = "VidXSaveSettingsToRegistry: ";
    if (!module || !subKey)
        return E_INVALIDARG;
    IZQStatus* status = nullptr;
    HRESULT result = S_OK;
    try {
        status = ExporterStatusOf(module, __LINE__);
        uint64_t size = 0;
        HRESULT asked = status->GetStatus(nullptr, &size, which);
        if (FAILED(asked)) {
            LogPrintf(GetExportLogLevel(), "%sstatus query error (0x%X)\n", prefix, static_cast<unsigned>(asked));
            ExporterFail(E_FAIL, __LINE__);
        }
        std::vector<BYTE> blob(static_cast<size_t>(size));
        asked = status->GetStatus(blob.data(), &size, which);
        if (FAILED(asked)) {
            LogPrintf(GetExportLogLevel(), "%sstatus query error (0x%X)\n", prefix, static_cast<unsigned>(asked));
            ExporterFail(asked, __LINE__);
        }
        KeyCloser key;
        // The value is written only if the key could be opened, because the second call is skipped
        // once the first comparison is true.
        if (RegCreateKeyEx(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &key.key, nullptr) != ERROR_SUCCESS ||
            RegSetValueEx(key.key, nullptr, 0, REG_BINARY, blob.data(), static_cast<DWORD>(size)) != ERROR_SUCCESS)
            ExporterFail(E_FAIL, __LINE__);
    } catch (const CInfoException& e) {
        result = ResultOf(e);
    }
    SafeRelease(status);
    return result;
}

HRESULT VidXReadSettingsFromIni(const char* iniFile, const char* section, const char* key, void* buffer, int32_t* size)
{
    if (!iniFile || !*iniFile || !section || !*section || !key || !*key || !size || *size <= 0)
        return E_FAIL;
    // No value is longer than its file: a claimed size beyond it sizes nothing.
    std::error_code ec;
    const uintmax_t fileBytes = std::filesystem::file_size(iniFile, ec);
    // The room is the smaller of three characters per blob byte and the file size plus 3. A
    // 100-byte file gives at most 103, so even a value of 100 characters still passes DecodeText's
    // test of length plus 2.
    const size_t room = static_cast<size_t>(std::min<uintmax_t>(3 * uintmax_t(*size), ec ? 3 : fileBytes + 3));
    std::vector<char> text(room, '\0');
    GetPrivateProfileString(section, key, "", text.data(), static_cast<DWORD>(room), iniFile);
    return DecodeText(text.data(), room, buffer, size);
}

HRESULT VidXDecodeSettingsText(const char* text, void* buffer, int32_t* size)
{
    if (!text || !size || *size <= 0)
        return E_FAIL;
    const size_t room = 3 * static_cast<size_t>(*size);
    // Refuses an overlong text here, before the call to DecodeText copies it into a string.
    if (std::strlen(text) >= room)
        return E_FAIL;
    return DecodeText(text, room, buffer, size);
}

HRESULT VidXWriteSettingsToIni(const char* iniFile, const char* section, const char* key, const void* blob,
                               int32_t size)
{
    if (!iniFile || !*iniFile || !section || !*section || !key || !*key || !blob || size <= 0)
        return E_FAIL;
    const std::string text = Base64Encode(blob, static_cast<size_t>(size));
    // The program's own ini file is written through its access object, other files directly with
    // the profile function.
    if (IsProgramIni(iniFile))
        return GetProgramIniAccess()->WriteIniText(section, key, text.c_str()) ? S_OK : E_FAIL;
    return WritePrivateProfileString(section, key, text.c_str(), iniFile) ? S_OK : E_FAIL;
}

HRESULT VidXEncodeSettingsText(HMMIO file, FOURCC chunkId, const void* blob, int32_t size)
{
    if (!file || !chunkId || !blob || size <= 0)
        return E_FAIL;
    const std::string text = Base64Encode(blob, static_cast<size_t>(size));
    return WriteStringChunk(file, chunkId, text.c_str()) == MMSYSERR_NOERROR ? S_OK : E_FAIL;
}
