/*
 * Moves the exporter's opaque state blob and the current settings-host record between memory and
 * three kinds of storage: the per-type registry and installation settings, an ini-style settings
 * file, and chunks of a project file. The helpers throw CInfoException, and the load and save
 * functions that return an HRESULT catch it at their edge. Loading from a file first switches the
 * disc type, since the blob must go to that type's exporter, and reads the host record last.
 * Without a file, the host record is keyed by the current disc's type, so that type has to be set
 * before a load or save.
 */
#include "disc/EncoderSettings.h"

#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscTypes.h"

#include "core/Base64.h"
#include "core/InfoException.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "export/DiscEncoderDialogs.h"
#include "export/ExportPresets.h"
#include "export/ExportUtilities.h"
#include "export/ExporterSettings.h"
#include "export/WebPresets.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/profile/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kSection = "ENCODERSETTINGS";
constexpr const char* kInstallationSection = "DiscMaker";
constexpr DWORD kInstallationKind = 0xC0006;
// The web disc starts from the first web preset.
constexpr const char* kWebPreset = kWebPresets[0].file;
constexpr FOURCC kChunkDiscType = mmioFOURCC('D', 'P', 'L', 'S');
constexpr FOURCC kChunkStatus = mmioFOURCC('D', 'P', 'E', 'S');
constexpr FOURCC kChunkHost = mmioFOURCC('D', 'P', 'S', 'H');

// The profile a settings file's type loads its blob with; 0 for the types
// whose blob is not kept in files.
struct FileTypeRow {
    // The type to switch to: DVD when the stored number has no row of its own.
    int type;
    int profile;
    // Whether the file must carry a blob. Without it the profile is not read and only the type and
    // the host record are taken.
    bool blob;
};
// A stored 9, 10 or 99 ends in the default row: the disc becomes a DVD and no blob is looked for.
FileTypeRow FileTypeOf(int stored)
{
    switch (stored) {
    case disctype::kDvd: return {stored, 27, true};
    case disctype::kVcd: return {stored, 28, true};
    case disctype::kSvcd: return {stored, 29, true};
    case disctype::kMiniDvd: return {stored, 31, true};
    case disctype::kJpegTv:
    case disctype::kJpegPc:
    case disctype::kHd720:
    case disctype::kHd1080: return {stored, 0, false};
    case disctype::kWmvHd: return {stored, 53, true};
    case disctype::kNone: return {stored, 46, true};
    case disctype::kBluRay: return {stored, 73, false};
    case disctype::kWmvHd2: return {stored, 93, true};
    case disctype::kWeb: return {stored, 92, true};
    default: return {disctype::kDvd, 27, false};
    }
}

// Has to name the same types as the rows of FileTypeOf with a blob. A type saved without one but
// loaded as if it had one would fail the decoded size check.
bool SavesBlobToFile(int type)
{
    return (type >= disctype::kDvd && type <= disctype::kMiniDvd) || type == disctype::kWmvHd ||
           type == disctype::kNone || type == disctype::kWmvHd2 || type == disctype::kWeb;
}

bool IsDiscProjectFilePath(const char* path)
{
    return EndsWithExtension(path, ".MFI") || EndsWithExtension(path, ".DIP");
}

std::string InstallationFile() { return GetInstallationIniPath(kInstallationKind); }

// The type is written as at least two hex digits: DVD gives SettingsHost-00 and the web disc, type
// 14, SettingsHost-0e. Another format would no longer find the records already stored.
std::string HostKeyOfType(int type)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s-%.2x", "SettingsHost", static_cast<unsigned>(type));
    return key;
}

// S_FALSE passes as a success, which LoadEncoderSettings needs to recognise that nothing was
// stored.
void Require(HRESULT result)
{
    if (FAILED(result))
        THROW_INFO_EXCEPTION(result);
}

std::vector<uint8_t> ExporterBlob(IZQStatus* status)
{
    // The first call, without a buffer, only asks for the size. The upper limit keeps the later
    // cast to int32_t in SaveEncoderSettingsToFile from overflowing.
    uint64_t size = 0;
    if (FAILED(status->GetStatus(nullptr, &size, 0)) || size == 0 || size > INT32_MAX)
        THROW_INFO_EXCEPTION(S_FALSE);
    std::vector<uint8_t> blob(static_cast<size_t>(size));
    if (FAILED(status->GetStatus(blob.data(), &size, 0)))
        THROW_INFO_EXCEPTION(S_FALSE);
    return blob;
}

HRESULT TracedFailure(const CInfoException& e, const char* what)
{
    LogPrintf(DiscMakerLogLevel(), "%s%s", kDiskMakerPrefix, what);
    e.Trace(DiscMakerLogLevel());
    return e.GetResult();
}

} // namespace

// Besides returning E_FAIL this can throw, because QueryExporterFormat does; the callers here run
// it inside their try blocks.
HRESULT EncoderStateKeyPath(IZQVideoExport* exporter, int discType, char* buffer, int size)
{
    char base[240];
    if (FAILED(GetDiscMakerRegistryKey(base, sizeof base)))
        return E_FAIL;
    const FormatInfo info = QueryExporterFormat(exporter, VSI_ALL);
    // The exporter kind is part of the name, so one type keeps separate blobs for different
    // exporters: type 12 with kind 0x7000000 ends in EncoderState-0c-07000000. snprintf returns
    // the length it needed, so a path that was cut short is refused instead of naming some other
    // key.
    const int written = std::snprintf(buffer, static_cast<size_t>(std::min(size, 260)), "%s\\%s-%.2x-%.8x", base,
                                      "EncoderState", static_cast<unsigned>(discType), info.vsi_ExportKind);
    return written > 0 && written < std::min(size, 260) ? S_OK : E_FAIL;
}

HRESULT LoadEncoderSettings(IZQVideoExport* exporter, int profile, int discType)
{
    try {
        if (!exporter)
            THROW_INFO_EXCEPTION(E_FAIL);
        char key[260];
        Require(EncoderStateKeyPath(exporter, discType, key, sizeof key));
        HRESULT result = VidXExportSettingsFromRegistry(exporter, key, static_cast<uint32_t>(profile));
        Require(result);
        // Nothing was stored for this type and exporter. A default preset that applies turns this
        // into S_OK; having none, as for all types but the web disc, is no error and stays
        // S_FALSE.
        if (result == S_FALSE)
            result = ApplyDefaultPreset(exporter, discType) == S_OK ? S_OK : S_FALSE;
        // Reads the record of CurrentDisc().type, not of discType, so the two should agree when
        // this is called. A failure here fails the whole load although the exporter already has
        // its settings.
        LoadSettingsHost(nullptr, nullptr);
        return result;
    } catch (const CInfoException& e) {
        return TracedFailure(e, "encoder settings loading failed");
    }
}

HRESULT SaveEncoderSettings(IZQVideoExport* exporter, int discType)
{
    try {
        char key[260];
        // The blob goes first: if its key or the registry write fails, the host record is not
        // written either.
        Require(EncoderStateKeyPath(exporter, discType, key, sizeof key));
        Require(VidXSaveSettingsToRegistry(exporter, key, 0));
        SaveSettingsHost(nullptr, nullptr, 0);
        return S_OK;
    } catch (const CInfoException& e) {
        return TracedFailure(e, "encoder settings saving failed");
    }
}

HRESULT ApplyDefaultPreset(IZQVideoExport* exporter, int discType)
{
    // E_FAIL here also means that there is no preset to apply, which the caller treats as
    // harmless.
    if (discType != disctype::kWeb || GetEncoderToUse() != 1)
        return E_FAIL;
    return CExportPresets::Load(kWebPreset, exporter, kWebPresetTarget, PRESET_LOAD_RESET_ON_FAILURE);
}

void LoadSettingsHost(const char* file, const char* text)
{
    // Everything is read into a local record, and the current one is replaced only after the
    // result and the size have passed, so a failed load leaves it as it was.
    SettingsHost loaded{};
    int32_t size = sizeof loaded;
    HRESULT result;
    // With a text, the file name only selects this branch and the file is not read. Without a file
    // the text is ignored and the installation settings are used.
    if (file && text)
        result = VidXDecodeSettingsText(text, &loaded, &size);
    else if (file)
        result = VidXReadSettingsFromIni(file, kSection, "SettingsHost", &loaded, &size);
    else if (const std::string key = HostKeyOfType(CurrentDisc().type);
             ReadInstallationString(kInstallationKind, kInstallationSection, key.c_str(), "").empty())
        return; // none stored yet: the type's default stays
    else
        result = VidXReadSettingsFromIni(InstallationFile().c_str(), kInstallationSection, key.c_str(), &loaded, &size);
    Require(result);
    // A record stored with a different length than today's structure is rejected, so changing
    // SettingsHost's size makes older records unreadable.
    if (size != sizeof loaded)
        THROW_INFO_EXCEPTION(E_FAIL);
    CurrentSettingsHost() = loaded;
}

void SaveSettingsHost(const char* file, HMMIO writer, FOURCC chunkId)
{
    const SettingsHost& host = CurrentSettingsHost();
    // A chunk needs file, writer and id together. With a file but no writer the id is ignored, and
    // without a file the record goes to the installation settings.
    if (file && writer && chunkId)
        Require(VidXEncodeSettingsText(writer, chunkId, &host, sizeof host));
    else if (file)
        Require(VidXWriteSettingsToIni(file, kSection, "SettingsHost", &host, sizeof host));
    else
        Require(VidXWriteSettingsToIni(InstallationFile().c_str(), kInstallationSection,
                                       HostKeyOfType(CurrentDisc().type).c_str(), &host, sizeof host));
}

HRESULT LoadEncoderSettingsFromFile(const char* file, const char* typeText, const char* statusText,
                                    const char* hostText)
{
    try {
        std::error_code ec;
        if (!file || !*file || !std::filesystem::exists(file, ec))
            THROW_INFO_EXCEPTION(E_FAIL);
        // A missing entry or a text without digits gives 0, which is DVD, a type that requires a
        // blob.
        const int stored = typeText ? static_cast<int>(std::strtol(typeText, nullptr, 10))
                                    : static_cast<int>(GetPrivateProfileInt(kSection, "LastSetting", 0, file));
        const FileTypeRow row = FileTypeOf(stored);
        // Comes before the blob because the switch decides which exporter CurrentDisc() holds. The
        // stored settings are not loaded, as the file supplies them. If a later step fails, the
        // type stays switched; CBLoadEncoderSettingsFile then goes back to DVD.
        Require(SwitchDiscType(row.type, true, false));
        if (row.blob) {
            HeldInterface<IZQStatus> status(CurrentDisc().exporter, IID_IZQStatus);
            status.Require();
            uint64_t size = 0;
            // Dividing the limit by three keeps the buffer size below within a DWORD.
            if (FAILED(status->GetStatus(nullptr, &size, 0)) || size == 0 || size > INT32_MAX / 3)
                THROW_INFO_EXCEPTION(S_FALSE);
            // Base64 needs four characters for three bytes, so three times the size leaves ample
            // room: a 300-byte blob takes 400 characters of 900.
            const size_t room = static_cast<size_t>(size) * 3;
            std::string text;
            if (statusText) {
                if (std::strlen(statusText) >= room)
                    THROW_INFO_EXCEPTION(E_FAIL);
                text = statusText;
            } else {
                std::vector<char> read(room, '\0');
                GetPrivateProfileString(kSection, "EncoderState", "", read.data(), static_cast<DWORD>(room), file);
                // GetPrivateProfileString cuts a long value silently, so a text that nearly fills
                // the buffer counts as cut off. With a room of 900, 897 characters are still
                // accepted.
                if (std::strlen(read.data()) >= room - 2)
                    THROW_INFO_EXCEPTION(E_FAIL);
                text = read.data();
            }
            // The text must decode to exactly the size the live exporter reports, so a blob of
            // another length never reaches SetStatus.
            if (Base64DecodedSize(text.c_str()) != static_cast<long>(size))
                THROW_INFO_EXCEPTION(E_FAIL);
            std::vector<uint8_t> blob(static_cast<size_t>(size));
            if (!Base64Decode(text.c_str(), static_cast<void*>(blob.data()), blob.size()))
                THROW_INFO_EXCEPTION(E_FAIL);
            if (FAILED(status->SetStatus(blob.data(), blob.size(), static_cast<uint32_t>(row.profile))))
                THROW_INFO_EXCEPTION(S_FALSE);
        }
        LoadSettingsHost(file, hostText);
        return S_OK;
    } catch (const CInfoException& e) {
        return e.GetResult();
    }
}

HRESULT SaveEncoderSettingsToFile(const char* file, HMMIO writer)
{
    try {
        const DiscState& disc = CurrentDisc();
        // The file name is required even with a writer, because SaveSettingsHost picks the chunk
        // form only when it has both.
        if (!disc.exporter || !file)
            THROW_INFO_EXCEPTION(E_FAIL);
        char typeText[8];
        // The remainder keeps the number to four digits and a sign, which fits the eight bytes.
        std::snprintf(typeText, sizeof typeText, "%d", disc.type % 10000);
        if (writer)
            Require(WriteStringChunk(writer, kChunkDiscType, typeText) == MMSYSERR_NOERROR ? S_OK : E_FAIL);
        else if (!WritePrivateProfileString(kSection, "LastSetting", typeText, file))
            THROW_INFO_EXCEPTION(E_FAIL);
        if (SavesBlobToFile(disc.type)) {
            HeldInterface<IZQStatus> status(disc.exporter, IID_IZQStatus);
            status.Require();
            const std::vector<uint8_t> blob = ExporterBlob(status.get());
            const int32_t size = static_cast<int32_t>(blob.size());
            if (writer)
                Require(VidXEncodeSettingsText(writer, kChunkStatus, blob.data(), size));
            else
                Require(VidXWriteSettingsToIni(file, kSection, "EncoderState", blob.data(), size));
        }
        SaveSettingsHost(file, writer, kChunkHost);
        return S_OK;
    } catch (const CInfoException& e) {
        return e.GetResult();
    }
}

HRESULT ShowEncoderSettingsDialog()
{
    DiscState& disc = CurrentDisc();
    if (!disc.exporter)
        return E_FAIL;
    INT_PTR answer = 0;
    switch (disc.type) {
    case disctype::kDvd:
    case disctype::kVcd:
    case disctype::kSvcd:
    case disctype::kMiniDvd:
    case disctype::kNone:
    case disctype::kBluRay: {
        // The dialog edits a copy made from the record's leading bytes, so the options must not
        // outgrow SettingsHost and must match its start. Cancelling leaves the record untouched;
        // OK takes back a single field.
        SettingsHost copy = CurrentSettingsHost();
        DiscEncoderOptions options{};
        std::memcpy(&options, &copy, sizeof options);
        CEasyBurnConfigDlg dialog;
        answer = dialog.DoModalWithSettings(disc.exporter, disc.type, &options, static_cast<uint32_t>(disc.profile));
        if (answer == 1)
            CurrentSettingsHost().standardDiscType = options.antiFlicker;
        break;
    }
    case disctype::kWmvHd:
    case disctype::kMultiDisc:
    case disctype::kWmvHd2:
    case disctype::kWeb: {
        int moduleType = disc.type;
        // The module may report another type than the disc's own. The assignment restores the
        // disc's type in case the failed query changed the variable.
        if (!QueryModuleDiscType(&moduleType))
            moduleType = disc.type;
        CEasyBurnWm2Dlg dialog;
        if (disc.type == disctype::kWeb) {
            // A failed query is swallowed so that the dialog still opens, just without the special
            // setup below.
            const FormatInfo info = [&] {
                try {
                    return QueryExporterFormat(disc.exporter, VSI_KIND);
                } catch (const CInfoException&) {
                    return MakeFormatInfo(0);
                }
            }();
            if (info.vsi_ExportKind == kExporterH264) {
                dialog.SetText(LoadStringChecked(8419).c_str());
                (void)dialog.SetTarget(kExporterH264, kWebPresetTarget, kWebPreset);
            } else if (info.vsi_ExportKind == kExporterFlash) {
                dialog.SetText(LoadStringChecked(8131).c_str());
            }
        }
        answer = dialog.DoModalWithSettings(disc.exporter, moduleType, nullptr, static_cast<uint32_t>(disc.profile));
        break;
    }
    default: return E_FAIL;
    }
    // 1 and 2 are the Windows IDOK and IDCANCEL. Any other answer, such as the -1 of a dialog that
    // could not be created, becomes E_FAIL.
    return answer == 1 ? S_OK : answer == 2 ? S_FALSE : E_FAIL;
}

extern "C" int CBLoadEncoderSettingsFile(uint32_t, const char* file)
{
    // While a disc project is the source, the settings file is left alone and success is reported.
    if (const TVideoDiscSource* source = CurrentChunkSource(); source && IsDiscProjectFilePath(source->path))
        return 0;
    const HRESULT result = LoadEncoderSettingsFromFile(file, nullptr, nullptr, nullptr);
    if (FAILED(result)) {
        // The fallback to DVD neither notifies the module nor loads stored settings, and its own
        // result does not change the 1 returned.
        LogPrintf(DiscMakerLogLevel(), "%sCBLoadEncoderSettingsFile failed (0x%.8x)", kDiskMakerPrefix,
                  static_cast<unsigned>(result));
        (void)SwitchDiscType(disctype::kDvd, false, false);
        return 1;
    }
    return 0;
}

extern "C" int CBEncoderSettings()
{
    if (!CurrentDisc().exporter)
        return 3;
    // The layout stays marked busy until the properties have been pushed. That push happens after
    // a cancel too, and both results are dropped, so 0 does not tell whether the user confirmed.
    GetMainFrameServices().SetLayoutBusy(true);
    (void)ShowEncoderSettingsDialog();
    (void)PushVideoDiscProperties();
    GetMainFrameServices().SetLayoutBusy(false);
    return 0;
}
