// Envelope-curve files (.MOK): one curve of an object, saved alone (RIFF
// form SMOK holding orul and its orup points) and loaded onto another
// object.
#pragma once

#include "platform/mmio/Mmio.h"

#include <cstdint>

struct PlayListEntry;
struct RubberCurve;

constexpr FOURCC FORM_SMOK = mmioFOURCC('S', 'M', 'O', 'K');

// True when the file was written.
bool SaveCurveFile(const RubberCurve* curve, const char* path);
// A new curve that belongs to nobody, with the file's good points; points
// without a relative position get one from their place between the
// smallest and largest position. Null when the file holds no curve.
// stretchFlag sets RBF_REL_SOURCE_LENGTH, else it is cleared.
RubberCurve* LoadObjectRubberBandFromFile(const char* path, bool stretchFlag);
// Gives the file's curve to the object (under `curveId` unless -1),
// replacing its curve of that id; a curve relative to the source length is
// stretched to the object. False without object or curve.
bool LoadCurveFile(PlayListEntry* object, const char* path, bool stretchFlag, int32_t curveId);
