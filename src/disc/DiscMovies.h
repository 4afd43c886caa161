// The movies on the module's disc and the module's data of each chapter
// marker: a movie joins the disc when it opens for it and leaves when it
// closes; a chapter marker's data follows the marker when it is copied,
// deleted, saved into its project file and loaded again.
#pragma once

#include "platform/mmio/Mmio.h"

#include <cstdint>

struct MarkerListEntry;
struct PlayListEntry;
struct ProjektInfo;

// 0 or the module's error number.
int DiscMakerAddMovie(ProjektInfo* movie);
int DiscMakerRemoveMovie(ProjektInfo* movie);
// A movie that could not join the disc leaves the disc's list to be sent
// again: before the edit tab shows and before the disc project is saved,
// every movie shown in a view is taken off the disc and put on again.
bool AreDiscMoviesPending();
void SendPendingMovieChanges();
// The module's session ended: its disc is gone, nothing is left to send.
void ForgetPendingMovieChanges();

// The module's data of a chapter marker, 0 none.
uint32_t GetChapterDataOfMarker(const MarkerListEntry* marker);
// 1 when the marker has (or got) chapter data or needs none, 0 on failure.
int CreateChapterDataForMarker(MarkerListEntry* marker);
// 1 when nothing was to be copied or the copy succeeded; the target's own
// data goes first.
int DuplicateChapterDataOfMarker(MarkerListEntry* target, const MarkerListEntry* source);
void DeleteChapterDataOfMarker(MarkerListEntry* marker);
// Every marker's chapter data forgotten, as when the module is gone.
void ForgetChapterData();
// The data into or out of the open project file's "mcin" chunk: 1 on
// success.
int SaveChapterDataToFile(HMMIO file, uint32_t data);
int LoadChapterDataFromFile(HMMIO file, uint32_t data, uint32_t size);

// The first object of any track that a chapter marker belongs to; null for
// another kind of marker or a free one.
PlayListEntry* FindObjectOfChapterMarker(ProjektInfo* movie, const MarkerListEntry* marker);

// The project reader's and writer's hand-over points.
void InstallDiscMovies();
void RemoveDiscMovies();
