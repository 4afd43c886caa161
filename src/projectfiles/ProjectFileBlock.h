// The project fields that only the project files carry: the new-project
// kind, the words A..K, levels, settings words and texts of PROI, the disc
// entry, the auxiliary records (mpri), the atcr words, the backup word, the
// base file name (ofnm) and the master effect settings block. Other
// features own their meaning; the files keep them in their places.
//
// They are kept beside the project, keyed by its address, until the
// project record carries them itself; the block goes with the project
// (InstallProjectFileModelServices), so a later project at the same
// address starts clean.
#pragma once

#include "model/records/ModelRecords.h"
#include "projectfiles/ProjectFileRecords.h"

struct ProjectFileBlock {
    int32_t newProjectKind = 0;
    int32_t wordA = 2;
    int32_t fileVersion = 0; // of the file the project was read from
    DiscEntryRecord discEntry{-1, -1, {}, 0};
    uint32_t discEntryFlags = 0;

    int32_t viewWord1 = 0;
    int32_t viewWord2 = 0;
    int32_t wordB = 4;
    int32_t timeResolution = 96;
    double valueC = 0;
    int32_t wordD = 0, wordE = 0, wordF = 0, wordG = 0, wordH = 0, wordI = 0, wordJ = 0, wordK = 0;
    uint32_t levelFlags = 0;
    float levels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    char text1[16] = {};
    char text2[128] = {};
    int32_t settings[6] = {};
    int32_t saveTime = 0;

    char baseFileName[BASE_FILE_NAME_SIZE] = {};
    bool auxUsed[AUX_PROJECT_SLOTS] = {};
    uint8_t aux[AUX_PROJECT_SLOTS][AUX_PROJECT_RECORD_SIZE] = {};
    int32_t atcr[ATCR_WORDS] = {};
    int32_t backupWord = 0;
    uint8_t masterEffects[MASTER_EFFECT_BLOCK_SIZE] = {};
};

// The project's block; created on first use when `create` is set, null
// otherwise (and for a null project).
ProjectFileBlock* GetProjectFileBlock(ProjektInfo* project, bool create = true);
void ReleaseProjectFileBlock(ProjektInfo* project);
// Makes DeleteProjekt release the block: chains the model's project
// release service (keeping the one installed before). Call it once at
// start-up, after the subsystems that fill that service.
void InstallProjectFileModelServices();
