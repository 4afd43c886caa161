// Template arrangements: place-holder objects stand for material still to
// come; the consecutive objects of one track that share a place-holder id
// form a slot. Filling a slot replaces its objects by the virtual clip's
// material with the slot's effects, aspect and length rule applied.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Errors.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
struct PlaceHolderRecord;
class CVirtClip;

// Place-holder kinds.
constexpr int32_t PLACE_HOLDER_MATERIAL_TO_SLOT = 1; // the material is cut to the slot
constexpr int32_t PLACE_HOLDER_SLOT_TO_MATERIAL = 2; // the slot takes the material's length
constexpr uint32_t TEMPLATE_ARRANGEMENT = 0x200;     // pi_VideoFlags

bool IsTemplateArrangement(const ProjektInfo* project);
PlayListEntry* NextSlotMember(PlayListEntry* object);
PlayListEntry* PrevSlotMember(PlayListEntry* object);
PlayListEntry* FirstSlotMember(PlayListEntry* object);
PlayListEntry* LastSlotMember(PlayListEntry* object);
PlayListEntry* NextSelectedSlotMember(PlayListEntry* object);
PlayListEntry* FirstSelectedSlotMember(PlayListEntry* object);
PlayListEntry* FindFirstObjectOfSlot(ProjektInfo* project, int32_t id);
PlayListEntry* FindLastObjectOfSlot(ProjektInfo* project, int32_t id);
PlayListEntry* FindSlotTemplateObject(ProjektInfo* project, int32_t id);
PlayListEntry* FindSlotTemplateObjectInAllVIPs(int32_t id);
PlayListEntry* FindLastSlotObjectOfTrack(ProjektInfo* templ, int32_t trackIndex);
PlayListEntry* FindFirstSelectedSlot(ProjektInfo* templ);
PlayListEntry* FindSlotAudioObject(PlayListEntry* object, ProjektInfo* project);
int InsertFilesIntoTemplate(ProjektInfo* templ, const std::vector<std::string>& files, bool undo);
PlaceHolderRecord* CopyPlaceHolder(const PlaceHolderRecord* record);
HRESULT ShareFilledPlaceHolder(ProjektInfo* clip, PlayListEntry* object);
HRESULT CheckSlotLength(ProjektInfo* clip, int32_t slotLength);
// The slot template object's video effects, without its fades, onto every
// clip object.
HRESULT CopySlotEffectsToClip(ProjektInfo* clip, PlayListEntry* slotTemplate);
// Crops every clip object's picture to the aspect of the object's
// place-holder record; E_INVALIDARG for an object without record.
HRESULT ApplySlotAspectToClip(ProjektInfo* clip, PlayListEntry* object);
// Moves everything from the slot's end (or the next object's start when
// earlier) by the growth on all tracks, and the slot's audio object's end.
HRESULT MakeRoomForSlot(ProjektInfo* templ, PlayListEntry* audio, int32_t slotEnd, int32_t nextStart, int32_t growth);
void RemoveObjectAndPartner(SampleInfo* track, PlayListEntry* object);
void MoveObjectAndPartnerToTrack(SampleInfo* target, int32_t shift, SampleInfo* source, PlayListEntry* object);
void RemoveObjectWithPlaceHolder(SampleInfo* track, PlayListEntry* object, ProjektInfo* templ);
void RemoveObjectFromTemplate(PlayListEntry* object);
HRESULT AddSlotTemplateObject(ProjektInfo* project, PlayListEntry* object);
void FreePlaceHolderList(ProjektInfo* project);
