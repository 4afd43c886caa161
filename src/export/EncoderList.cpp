/*
 * Keeps the table of batch encoders and answers queries about their descriptions and extensions.
 * Filling the list turns the fixed rows into entries, and each entry owns its settings blob, so
 * copying an entry duplicates the blob. Descriptions come from a temporary export module made by
 * the type's factory, with the entry's own extension as the fallback.
 */
#include "export/EncoderList.h"

#include "core/Memory.h"
#include "core/StringTable.h"
#include "export/ExportTypeSwitch.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kSettingsCategory = 12;

struct EncoderRow {
    int32_t type;
    uint32_t nameId;
    const char* extension;
    uint32_t writerFlags;
};

// clang-format off
const EncoderRow kEncoders[] = {
    {35, 9220, "bmp", 59}, {37, 9221, "jpg", 60}, {38, 9219, "avi", 0}, {39, 9218, "avi", 0},
    {40, 9217, "avi", 0}, {41, 9215, "mov", 0}, {42, 9214, "wmv", 0}, {43, 9213, "rm", 0},
    {44, 9212, "zqv", 0}, {46, 9211, "mpg", 0}, {58, 9210, "mp4", 0},
};
// clang-format on

} // namespace

SEncoder::SEncoder(const SEncoder& other) { *this = other; }

SEncoder& SEncoder::operator=(const SEncoder& other)
{
    if (this == &other)
        return *this;
    // Frees the old blob as well, so copying from an entry without settings leaves this one
    // without any.
    CopyIdentity(&other);
    if (other.enc_pSettings)
        SetSettings(other.enc_pSettings, other.enc_ulSettingsSize);
    return *this;
}

SEncoder::~SEncoder() { FreeSettings(); }

void SEncoder::CopyIdentity(const SEncoder* source)
{
    FreeSettings();
    enc_lExportType = source->enc_lExportType;
    enc_ulWriterFlags = source->enc_ulWriterFlags;
    std::memcpy(enc_szExtension, source->enc_szExtension, sizeof enc_szExtension);
    std::memcpy(enc_szName, source->enc_szName, sizeof enc_szName);
}

bool SEncoder::Init(int32_t exportType, uint32_t nameId, bool skip, const char* extension, uint32_t writerFlags)
{
    if (skip)
        return false;
    enc_lExportType = exportType;
    // A name id of 0 keeps the name the entry already has.
    if (nameId > 0) {
        const char* name = FindStringTableText(nameId);
        std::snprintf(enc_szName, sizeof enc_szName, "%s", name ? name : "");
    }
    std::memset(enc_szExtension, 0, sizeof enc_szExtension);
    if (extension)
        std::snprintf(enc_szExtension, sizeof enc_szExtension, "%s", extension);
    FreeSettings();
    enc_ulWriterFlags = writerFlags;
    return true;
}

void SEncoder::FreeSettings()
{
    // The release passes the stored size along, so enc_ulSettingsSize must match the allocation
    // for as long as the blob lives.
    if (enc_pSettings)
        FreeMem(enc_pSettings, static_cast<LONG>(enc_ulSettingsSize), kSettingsCategory);
    enc_pSettings = nullptr;
    enc_ulSettingsSize = 0;
}

void SEncoder::SetSettings(const void* data, uint32_t size)
{
    // Null data leaves the present blob in place; dropping it takes FreeSettings.
    if (!data)
        return;
    // A blob of equal size is overwritten in place, while going from 12 to 20 bytes frees and
    // allocates anew. If that allocation fails, the entry ends with a null pointer and size 0, and
    // AssignSettings returns null.
    if (enc_pSettings && enc_ulSettingsSize != size)
        FreeSettings();
    if (!enc_pSettings) {
        enc_pSettings = AllocMem(static_cast<LONG>(size), kSettingsCategory);
        if (!enc_pSettings)
            return;
        enc_ulSettingsSize = size;
    }
    std::memcpy(enc_pSettings, data, size);
}

void* SEncoder::AssignSettings(uint32_t size, const void* data)
{
    SetSettings(data, size);
    return enc_pSettings;
}

CEncoders* CEncoders::Instance()
{
    static CEncoders list;
    return &list;
}

void CEncoders::Fill()
{
    // Invalidates every pointer FindEncoder gave out earlier; adding to the list does not, since
    // list nodes stay put.
    m_entries.clear();
    SEncoder work;
    for (const EncoderRow& row : kEncoders)
        if (work.Init(row.type, row.nameId, false, row.extension, row.writerFlags))
            m_entries.push_back(work);
}

SEncoder* CEncoders::FindEncoder(int32_t exportType)
{
    for (SEncoder& entry : m_entries)
        if (entry.enc_lExportType == exportType)
            return &entry;
    return nullptr;
}

HRESULT CEncoders::GetModuleDescription(IZQVideoExport* module, std::string* description, std::string* extension,
                                        uint32_t flags)
{
    if (!module)
        return E_POINTER;
    FormatInfo info = MakeFormatInfo(VSI_EXTENSION);
    info.vsi_Caps |= flags;
    // A failure of this first query is not reported; only the second one decides the result. One
    // leading dot is dropped, so ".avi" and "avi" both give "avi".
    if (SUCCEEDED(module->GetFormatInfo(&info, nullptr)) && extension) {
        const char* text = info.vsi_Extension[0] == '.' ? info.vsi_Extension + 1 : info.vsi_Extension;
        *extension = text;
    }
    // Starts from a fresh record so that nothing from the first query carries over.
    info = MakeFormatInfo(VSI_EXTENSION | VSI_DESCRIPTION);
    info.vsi_Caps |= flags;
    const HRESULT result = module->GetFormatInfo(&info, nullptr);
    if (SUCCEEDED(result) && description && info.vsi_Description[0] != '.')
        *description = info.vsi_Description;
    return result;
}

HRESULT CEncoders::GetEncoderDescription(const SEncoder* entry, std::string* description, std::string* extension,
                                         uint32_t flags)
{
    if (!entry)
        return E_POINTER;
    CreateExporterFn factory = GetExportTypeFactory(entry->enc_lExportType);
    IZQVideoExport* module = factory ? factory() : nullptr;
    HRESULT result = E_FAIL;
    if (module) {
        result = GetModuleDescription(module, description, extension, flags);
        module->Release();
    }
    // Runs even when no module could be made: an entry of type 38 without a factory returns E_FAIL
    // but still fills an empty string with "avi". Text the caller passed in is not replaced by
    // this fallback.
    if (extension && extension->empty() && entry->enc_szExtension[0])
        *extension = entry->enc_szExtension;
    return result;
}
