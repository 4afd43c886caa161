// Objects and markers read from files of older program versions (or of
// sibling product lines sharing the file format) carry effect values,
// curves, title positions and marker types in older representations. The
// loader hands each of them here with the version record of the writer;
// the steps bring one object up to the current representation.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"

#include <cstdint>

// The writer of the file being read: its product type (0 unknown) and its
// fixed version record (signature, structure version, file version high and
// low word pairs, product version pairs, and the rest).
struct FileVersionInfo {
    int32_t productType = 0;
    uint32_t fixed[13] = {};
};

// Negative when the file was written by a version older than the one
// named, 0 when equal or not comparable, positive when newer; versions of
// other product lines compare through the table of equivalent releases.
int32_t CompareFileVersion(const FileVersionInfo* version, int32_t type, int32_t major, int32_t minor, int32_t build,
                           int32_t revision);
bool GetProductVersionParts(int32_t* major, int32_t* minor, int32_t* build, int32_t* revision,
                            const FileVersionInfo* version);
// The product type and the four product version parts.
void GetVersionParts(int32_t out[5], const FileVersionInfo* version);

// The effect record the loader read with the object: its first and second
// flag words.
struct LoaderEffectFlags {
    uint32_t first = 0, second = 0;
};

constexpr int32_t CURRENT_EFFECT_VERSION = 8;
constexpr uint32_t CONVERT_FORCE_SIZEPOS = 0x1;  // convert the size and position values whatever they hold
constexpr uint32_t CONVERT_NEUTRAL_CURVES = 0x2; // complete a partial set of size and position curves

// Every object the loader reads: the steps with flags 3 when the file
// carried a transition record (`loaderEffects` given), else 0, then the
// mix-mode and loop-point repairs.
void ConvertLoadedObject(PlayListEntry* object, ProjektInfo* arrangement, SampleInfo* track,
                         const LoaderEffectFlags* loaderEffects, int32_t effectVersion, const FileVersionInfo* version);
// The steps, keyed to the file's version and the object's effect version.
void ConvertObjectData(PlayListEntry* object, ProjektInfo* arrangement, SampleInfo* track, int32_t effectVersion,
                       const FileVersionInfo* version, uint32_t flags);

// The steps one by one.
void ConvertPre2PictureGeometry(PlayListEntry* object, ProjektInfo* arrangement, const FileVersionInfo* version);
void ConvertToJan06TitlePositioning(PlayListEntry* object, ProjektInfo* arrangement, int32_t effectVersion);
void FixQuarterTurnPictureGeometry(PlayListEntry* object, ProjektInfo* arrangement, int32_t effectVersion,
                                   const FileVersionInfo* version);
void ConvertOldResizeCurves(PlayListEntry* object, ProjektInfo* arrangement, bool force);
void ConvertResizePosV1ToResizePosV2(PlayListEntry* object, ProjektInfo* arrangement);
void ReplaceOldEffectDefaults(PlayListEntry* object);
void ConvertOldEffectIds(PlayListEntry* object);
void RelabelPluginCurves(PlayListEntry* object);
void FoldZoomIntoSize(PlayListEntry* object);
void AddNeutralResizePosCurves(PlayListEntry* object);
void ResetOldLoopPoints(PlayListEntry* object, const FileVersionInfo* version);

// Absent, off, or every point at the effect's default.
bool IsCurveNeutral(PlayListEntry* object, int32_t id);

// The marker type of a marker record as stored (the type at byte 64),
// renumbered for the releases that counted the types differently.
constexpr int32_t MARKER_RECORD_TYPE_OFFSET = 64;
void RenumberOldMarker(uint8_t* markerRecord, int32_t recordSize, const FileVersionInfo& version);

// The old neutral values of the video effects of the old effect dialogs.
int32_t SFXGetDefaultValue(int32_t id);
int32_t GetSfxInfoCount();
// The curve effects of the dynamic-effects dialog.
struct RfxInfo {
    int32_t parent; // -1 for a root group
    int32_t id;     // effect id, or 200..210 for a group
    int32_t stringId;
    COLORREF color;
    int32_t neutral;
};
int32_t GetRfxInfoCount();
int32_t FindRfxInfoIndex(int32_t id); // the first row with the id; 0 when absent
int32_t GetRfxInfoId(int32_t index);
const RfxInfo* GetRfxInfo(int32_t index);

// The effect number of a colour plug-in by its class (110..118); -1.
int32_t GetPluginEffectNumber(const GUID& classId);
