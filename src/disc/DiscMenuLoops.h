// Menu templates opened for the disc: a template is a movie project whose
// placeholder objects mark the windows where the disc's movies play; the
// windows are filled with excerpts of the movies spread over their length
// (the menu loops).
#pragma once

#include <cstdint>
#include <vector>

struct ProjektInfo;
struct SampleInfo;

// The track of a movie whose video the menus show; null for a movie
// without tracks.
SampleInfo* FindMainVideoTrack(ProjektInfo* movie);
// Fills the template's open placeholders with excerpts of the movies, the
// placeholders shared out over the movies in track and object order.
void FillMenuPlaceholders(ProjektInfo* menu, const std::vector<ProjektInfo*>& movies);

extern "C" void* CBOpenMenu(const char* templatePath, void* movie, uint32_t flags);
