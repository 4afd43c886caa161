// Cutting a movie that does not fit on one disc into parts that do: the
// current movie keeps the beginning, the rest moves into a new movie that
// is cut again while it is too large, and each part is saved as the movie
// of its own numbered disc project ("<title>_disc1.MFI", ...). Afterwards
// the disc project is loaded again as it was before the split.
#pragma once

#include <cstdint>
#include <string>

struct ProjektInfo;

// 1 when at least one part was split off; 0 when the movie fits, there is
// no disc project, or it could not be saved first.
int SplitProjectForDiscs(bool noShow, int32_t discType, int32_t capacityMb);
int SplitIntoDiscs(ProjektInfo* discProject, const std::string& base, bool noShow, int32_t discType,
                   int32_t capacityMb);
// The movie cut where the disc is full; the new movie holding the rest, or
// null when the movie fits.
ProjektInfo* SplitOffRemainder(ProjektInfo* movie, int32_t discType, int32_t capacityMb);
// The objects of movie's span from..to moved into a new movie (made like the
// movie, numbered after the movie it was split from); with mark, the span
// becomes a named range of the movie; with add, the new movie joins the disc.
ProjektInfo* SplitOffMovie(ProjektInfo* movie, int32_t from, int32_t to, bool mark, bool add);

// The movie a split part was cut from (its folder and file name; empty for
// a movie not made by a split) and the part's number 1..99.
std::string GetSplitOrigin(ProjektInfo* movie);
int32_t GetSplitPartNumber(ProjektInfo* movie);
// The smallest number 1..99 that no loaded movie split from the origin
// (compared without case) carries; 0 when all are taken.
int32_t GetNextSplitPartNumber(const std::string& origin);
// Clears the bits in pi_ExtraFlags of every loaded movie.
void ClearDiscFlagInAllMovies(uint32_t bits);
