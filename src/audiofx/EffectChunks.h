// Effects, chains and slot arrays in RIFF chunks: an effect is a list AFXE
// (header FXHD, then a list AFXD of its parameters AFXP, its parameter
// buffers and user-data blocks as lists FXUL, and for a chain its effects as
// further lists AFXE); a slot array is a list AUFX holding one chain with a
// member per slot. Project files, object effect files and master effect
// files embed these lists. The old settings chunk FXST is read as well.
// Every read bounds what a chunk asks for by the chunk itself.
#pragma once

#include "audiofx/AudioEffChain.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/RiffChunks.h"

#include <cstdint>
#include <vector>

constexpr uint32_t AFX_SAVE_VERSION = 0x0D250000;
// Headers older than this keep each effect's own property word.
constexpr uint32_t AFX_PROPERTY_CHECK_VERSION = 0x07160501;

constexpr FOURCC CK_AUFX = mmioFOURCC('A', 'U', 'F', 'X');
constexpr FOURCC CK_AFXE = mmioFOURCC('A', 'F', 'X', 'E');
constexpr FOURCC CK_FXHD = mmioFOURCC('F', 'X', 'H', 'D');
constexpr FOURCC CK_AFXD = mmioFOURCC('A', 'F', 'X', 'D');
constexpr FOURCC CK_AFXP = mmioFOURCC('A', 'F', 'X', 'P');
constexpr FOURCC CK_FXUL = mmioFOURCC('F', 'X', 'U', 'L');
constexpr FOURCC CK_FXUH = mmioFOURCC('F', 'X', 'U', 'H');
constexpr FOURCC CK_FXUD = mmioFOURCC('F', 'X', 'U', 'D');
constexpr FOURCC CK_FXST = mmioFOURCC('F', 'X', 'S', 'T');
constexpr FOURCC CK_MAFX_FORM = mmioFOURCC('M', 'A', 'F', 'X');
constexpr FOURCC CK_SAFX_FORM = mmioFOURCC('S', 'A', 'F', 'X');

// Bounds of what stored blocks and old records may ask for.
constexpr int32_t kMaxEffectBlockBytes = 16 * 1024 * 1024;

// Reads one list AFXE: a new effect, or null when the list holds no effect
// or it is not to be restored. Into a chain whose members come with it
// (`parent` with fixed members) the stored member is loaded in place and
// null is returned. `context` is the play record handed to the factory.
CAudioEffect* LoadEffectChunk(HMMIO file, const MMCKINFO& effectList, CAudioEffect* parent, AFXPlaySpec* context);

// A slot array as list AUFX (nothing for an array of empty slots).
bool WriteEffectArrayChunk(HMMIO file, void* const* slots, int32_t count, uint32_t saveFlags);
// The same through copies: copy flags bit 0 saves deep copies with their
// tempo-family effects switched off (and no empty chains).
bool SaveEffectArray(HMMIO file, void* const* slots, int32_t count, uint32_t copyFlags);
// Reads a list AUFX into `out` (n entries, each a new reference or null).
bool ReadEffectArrayChunk(HMMIO file, const MMCKINFO& arrayList, CAudioEffect** out, int n, AFXPlaySpec* context);
// Reads a list AUFX into existing slots: stored slots replace them; old
// single tempo effects go into the tempo-pitch container; slots beyond
// `count` are merged into slot 0.
bool LoadEffectArray(HMMIO file, const MMCKINFO& arrayList, void** slots, int32_t count, AFXPlaySpec* playSpec);

bool SaveObjectAudioFx(HMMIO file, PlayListEntry* object, uint32_t copyFlags);
bool SaveMasterAudioFx(HMMIO file, ProjektInfo* project, uint32_t copyFlags);
// Reloads an object's slots; with `keepLength` its tempo (and so its
// length), its algorithm and its sample-rate adaption stay as they were.
bool LoadObjectAudioFx(HMMIO file, const MMCKINFO& arrayList, PlayListEntry* object, bool keepLength,
                       ProjektInfo* project, double sourceTempo);
bool LoadMasterAudioFx(HMMIO file, const MMCKINFO& arrayList, ProjektInfo* project);
// A movie's list AUFX into its master slots, made first when it has none;
// slots that fail to load, or load no effect at all, are released. Then
// every chain of the movie's objects and master is brought up to date.
bool LoadMovieMasterAudioFx(HMMIO file, const MMCKINFO& arrayList, ProjektInfo* project);
// Every list AUFX under `parent` into the master slots; the last one's result.
bool LoadMasterAudioFxLists(HMMIO file, const MMCKINFO& parent, ProjektInfo* project);

// The old settings chunk FXST under `parent`.
bool ReadLegacyEffectSettings(HMMIO file, const MMCKINFO& parent, std::vector<LegacyEffectRecord>* out);
bool LoadLegacyEffectSettings(HMMIO file, const MMCKINFO& parent, void** slots, int32_t count);
bool LoadLegacyMasterAudioFx(HMMIO file, const MMCKINFO& parent, ProjektInfo* project);
bool LoadLegacyObjectAudioFx(HMMIO file, const MMCKINFO& parent, PlayListEntry* object, ProjektInfo* project);

// A master effect file: the oldest form AUFX, or a QOWA form led by MAFX
// (master effects) or SAFX (an object effect file, whose lists are searched).
bool LoadMasterEffectFile(const char* path, ProjektInfo* project);
