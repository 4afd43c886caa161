// Small operations that live with the engine's start-up code: the arranger's
// mouse mode commands and flag word, the removal of empty objects, the link
// records of an object and the size labels of the export statistics.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The mouse mode flag word (program setting MouseMode, section
// DrawModeOptions; 0x402 by default).
extern uint32_t g_MouseModeFlags;

uint32_t MouseModeForCommand(int command);
int CommandForMouseMode(uint32_t flags);
bool IsMouseModeFlagSet(uint32_t flag, ProjektInfo* project);
bool IsCurrentMouseModeCommand(int command, ProjektInfo* project);

bool RemoveEmptyObjects(ProjektInfo* project);

struct LinkRecord : ListNode {
    int32_t lr_Values[8];
};
LinkRecord* AppendLinkRecord(PlayListEntry* object, const int32_t values[8]);
void FreeLinkRecords(ListHeader* list, int32_t* count);

// Writes the size class label of a 64-bit size in KB ("01 0K-3K" ... "19 >9G").
void GetMemorySizeLabel(char* target, uint32_t sizeLow, uint32_t sizeHigh);
