/*
 * Puts creation records into their default state and builds effect sets from one id or one word.
 */
#include "model/records/ModelRecords.h"

#include "core/Logger.h"

#include <cstring>

// Filled by dynamic initialisation, so static initialisers in other source files cannot rely on
// these defaults.
NewProjektParams GlobalNewProjekt = [] {
    NewProjektParams p;
    p.Init();
    return p;
}();

void NewSampleParams::Init()
{
    nsp_Length = 0;
    nsp_Bits = 16;
    nsp_MediaFlags = MF_MEMORY;
    std::memset(nsp_FileName, 0, sizeof nsp_FileName);
    nsp_Reference = nullptr;
    nsp_ReferenceKind = 0;
}

void NewProjektParams::Init()
{
    // Needs the qualifier: this Init hides the base one, so a bare call would recurse endlessly.
    NewSampleParams::Init();
    npp_TrackCount = 1;
    npp_Name = nullptr;
    npp_Folder = nullptr;
    npp_Kind = PROJEKT_KIND_VIP;
    npp_CreationFlags = 0;
    npp_Option = 1;
    npp_SampleRate = 48000;
    npp_VideoStandard = 0;
    npp_Tempo = 120.0;
    npp_TicksPerQuarter = 384;
}

CEffFlags CEffFlags::FromFlagNumber(int32_t n)
{
    CEffFlags set = EMPTY_EFFECT_SET;
    if (n < 0)
        return set;
    if (n >= 128) {
        // Traces the word index, not the id: 130 is reported as 4.
        TracePrintf("CEffFlags::%s error: index = %ld is out of bounds.\n", "FromFlagNumber",
                    static_cast<long>(n / 32));
        return set;
    }
    set.Set(n);
    return set;
}

// Successive calls do not accumulate; each wipes the words stored before.
void CEffFlags::SetWord(uint32_t value, int32_t index)
{
    *this = EMPTY_EFFECT_SET;
    if (index < 0 || index > 3) {
        TracePrintf("CEffFlags::%s error: index = %ld is out of bounds.\n", "CEffFlags", static_cast<long>(index));
        return;
    }
    words[index] = value;
}
