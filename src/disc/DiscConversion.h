// The module's conversion requests: one movie project exported into a file
// (or a sink) of the disc's format, or only its size estimated, and the
// encoded stream described back to the module.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include "platform/win32/Errors.h"

#include <cstdint>

class CExportEngine;
struct ExportJob;
struct ProjektInfo;

int ConvertMovieForDisc(ProjektInfo* project, int conversionType, TConvertInfo* info, TContentFormat* format,
                        const TProgressParms* progress, ModuleSinkFn sink, void* sinkValue);
bool FillContentFormatFromMPEGEncoderSettings(TContentFormat* format, bool menuMode, ProjektInfo* project);
// The export job's flag words (low, high) of a conversion.
uint64_t GetConversionExportFlags();
uint32_t GetConversionProfileWord();
// Where the exporter splits files and where the double-layer break lies
// (-1: none).
void SetFileLimits(ExportJob& job, const char* destination, int64_t splitPoint, bool bluRay);
// Lists the engine's written files: the first of each folder with its
// path, the others by name; throws when the list would not fit.
void FillDestinationFileList(CExportEngine& engine, TConvertInfo* info);
// The base export flags of the conversions.
struct ConversionFlags {
    uint32_t low = 0, high = 0;
};
ConversionFlags& BaseExportFlags();

extern "C" {
int CBConvertMovie(void* project, int conversionType, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4,
                   uint32_t w5, uint32_t w6, uint32_t w7, TConvertInfo* info, TContentFormat* format,
                   ModuleProgressFn progress, void* user, ModuleTextFn text);
// A file on its own converted as a movie: the source file is the
// record's destination field, the file written is `destination`.
int CBConvertVideofile(const char* destination, int conversionType, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3,
                       uint32_t w4, uint32_t w5, uint32_t w6, uint32_t w7, TConvertInfo* info, TContentFormat* format,
                       ModuleProgressFn progress, void* user, ModuleTextFn text);
int CBConvertMovieBuf(void* project, int conversionType, TConvertInfoBuf* info, TContentFormat* format,
                      const TProgressParms* progress, ModuleSinkFn sink, void* sinkValue);
}
