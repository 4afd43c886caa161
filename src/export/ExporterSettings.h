// Keeps an export module's state blob between runs: as the default value of
// a registry key of the caller's choice, as Base64 text in an ini file, and
// as a Base64 text chunk in the caller's own RIFF file. What the blob holds
// is the module's business.
#pragma once

#include "platform/com/Com.h"
#include "platform/mmio/Mmio.h"

#include <cstdint>

// Applies the blob stored under HKEY_CURRENT_USER\subKey to the module: 0
// applied; 1 no stored blob (the module untouched) or a refused one (the
// module reset); flags 0x100000 only resets.
HRESULT VidXExportSettingsFromRegistry(IUnknown* module, const char* subKey, uint32_t flags);
// Stores the module's blob (GetStatus with `which`) under the key.
HRESULT VidXSaveSettingsToRegistry(IUnknown* module, const char* subKey, int32_t which);

// Reads the blob of a key; with a null buffer *size receives the decoded
// size (the *size given bounds the text read), else *size must equal it.
HRESULT VidXReadSettingsFromIni(const char* iniFile, const char* section, const char* key, void* buffer, int32_t* size);
HRESULT VidXDecodeSettingsText(const char* text, void* buffer, int32_t* size);
HRESULT VidXWriteSettingsToIni(const char* iniFile, const char* section, const char* key, const void* blob,
                               int32_t size);
// Writes the blob as one text chunk of the given id at the file's position.
HRESULT VidXEncodeSettingsText(HMMIO file, FOURCC chunkId, const void* blob, int32_t size);
