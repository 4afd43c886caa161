// The encoder settings of each disc type: the exporter's state blob and the
// settings-host record, kept per type in the registry, moved to and from
// settings files and disc project files, the web disc's built-in preset and
// the encoder settings dialog of the current type.
#pragma once

#include "platform/mmio/Mmio.h"
#include "platform/win32/Errors.h"

#include <cstdint>

class IZQVideoExport;

// 0 loaded, 1 nothing stored (the default preset's result is then given),
// negative on failure.
HRESULT LoadEncoderSettings(IZQVideoExport* exporter, int profile, int discType);
HRESULT SaveEncoderSettings(IZQVideoExport* exporter, int discType);
HRESULT ApplyDefaultPreset(IZQVideoExport* exporter, int discType);
// The registry key of a type's blob: ...\DiscMaker\EncoderState-tt-kkkkkkkk.
HRESULT EncoderStateKeyPath(IZQVideoExport* exporter, int discType, char* buffer, int size);

// Both throw CInfoException. Without a file the installation settings keep
// the record; with a file and a writer it becomes a chunk of that id.
void LoadSettingsHost(const char* file, const char* text);
void SaveSettingsHost(const char* file, HMMIO writer, FOURCC chunkId);

// A settings file, or the texts of a disc project file's chunks.
HRESULT LoadEncoderSettingsFromFile(const char* file, const char* typeText, const char* statusText,
                                    const char* hostText);
HRESULT SaveEncoderSettingsToFile(const char* file, HMMIO writer);

// 0 on OK, 1 on cancel, E_FAIL without a dialog for the type.
HRESULT ShowEncoderSettingsDialog();

extern "C" {
int CBLoadEncoderSettingsFile(uint32_t ignored, const char* file);
int CBEncoderSettings();
}
