// The encoders the batch export offers: a fixed, process-wide list of
// entries, each naming an export type of the type switch with its display
// name, default extension, writer flags and (in a batch item's copy) the
// module settings blob it carries.
#pragma once

#include "export/ExportInterfaces.h"

#include <list>
#include <string>

struct SEncoder {
    int32_t enc_lExportType = -1;
    char enc_szName[260] = {};
    void* enc_pSettings = nullptr; // owned (memory category 12)
    uint32_t enc_ulSettingsSize = 0;
    uint32_t enc_ulWriterFlags = 0;
    char enc_szExtension[256] = {};

    SEncoder() = default;
    SEncoder(const SEncoder& other);
    SEncoder& operator=(const SEncoder& other);
    ~SEncoder();

    // Export type, writer flags, extension and name; no blob.
    void CopyIdentity(const SEncoder* source);
    // False (nothing changed) with skip set.
    bool Init(int32_t exportType, uint32_t nameId, bool skip, const char* extension, uint32_t writerFlags);
    std::string GetExtension() const { return enc_szExtension; }
    void FreeSettings();
    void SetSettings(const void* data, uint32_t size);
    void* AssignSettings(uint32_t size, const void* data);
};

class CEncoders {
public:
    virtual ~CEncoders() = default;
    static CEncoders* Instance();
    void Fill();
    // The entry inside the list, null when none has the type.
    SEncoder* FindEncoder(int32_t exportType);
    const std::list<SEncoder>& Entries() const { return m_entries; }
    static HRESULT GetModuleDescription(IZQVideoExport* module, std::string* description, std::string* extension,
                                        uint32_t flags);
    static HRESULT GetEncoderDescription(const SEncoder* entry, std::string* description, std::string* extension,
                                         uint32_t flags);

private:
    std::list<SEncoder> m_entries;
};
