// The master video effects of a movie live on one object of its master
// track, which plays the built-in picture "Z14EA941-A4B1.bmp" (one wave
// project shared by every arrangement).
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "model/records/ModelRecords.h"

// The shared picture project, loaded on first use; null when missing.
ProjektInfo* LoadMasterPicture();
PlayListEntry* AddMasterEffectObject(ProjektInfo* arrangement, ProjektInfo* picture);
// Adding the object does not count as a change of the arrangement.
PlayListEntry* AddMasterEffectObjectToProjekt(ProjektInfo* arrangement);

const CEffFlags& GetMasterEffectSet();
bool HasMasterEffects(const PlayListEntry* object);
bool ArrangementHasMasterEffects(ProjektInfo* arrangement);
// The master effects applied to a 24-bit output frame; 0 when there are none.
HRESULT ApplyMasterEffects(ProjektInfo* arrangement, BITMAPINFOHEADER* header, BYTE* bits, int32_t position);
// The source's master effect settings and anti-cropping flags onto the target.
void CopyMasterEffects(ProjektInfo* target, ProjektInfo* source);
