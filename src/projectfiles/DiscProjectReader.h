// Reading disc projects (.MFI, .DIP): every movie of the file loaded as a
// project of its own with the disc header, entry record and disc data handed
// to the disc authoring; the movies and menus listed from their headers
// without loading them, and one of them loaded by position or by name.
#pragma once

#include "projectfiles/ProjectFileRecords.h"

#include "core/ServiceCall.h"
#include "platform/mmio/Mmio.h"

#include <vector>

// Kind masks of the listing: movies (LIST VIPL), menus (LIST MENL).
constexpr int DISC_LIST_MOVIES = 0x1;
constexpr int DISC_LIST_MENUS = 0x2;

// Load flags read by the disc loader.
constexpr uint32_t DISC_LOAD_TO_RESTORE = 0x10;     // hand the movies to the on-disc restore
constexpr uint32_t DISC_LOAD_MOVIES_ONLY = 0x10000; // leave the disc header and disc data alone

// One listed movie or menu: its header and its position among the entries
// the kind mask selects (file order, movies and menus together).
struct VipInformation {
    FileProjectInfo header;
    int32_t listNumber = 0;
};

// Loads every movie of an open disc project file. False at the first short
// read or failing disc chunk (the movies read before stay loaded).
[[nodiscard]] bool LoadDiscProjectFromOpenFile(const char* fileName, HMMIO file, bool openWindow, uint32_t loadFlags,
                                               char* answer);
// A movie freshly loaded from a disc project takes the disc project's
// folder; when an arrangement shown has its folder and name, the user
// chooses a new name (message 2596) or closes the new movie.
void ResolveDuplicateDiscMovie(ProjektInfo* movie);

// Appends one entry per readable movie and/or menu header.
void ListDiscProjectMovies(const char* fileName, std::vector<VipInformation>* list, int kindMask);
// The movie or menu at `index` among the entries the mask selects; null
// for -1, a missing file or one that is not a QOWA form.
ProjektInfo* LoadDiscProjectMovieByIndex(const char* fileName, int32_t index, uint32_t loadFlags, int kindMask);
// The first movie or menu whose header name matches, letter case ignored.
ProjektInfo* LoadDiscProjectMovieByName(const char* fileName, const char* movieName, uint32_t loadFlags);
bool DiscProjectContainsMovie(const char* fileName, const char* movieName);
