// Destructive commands on whole wave projects: normalising, reversing the
// range, the anti-phase mono signal and splitting a stereo sample into two
// mono projects. Each marks the project changed, writes its pages and
// header and lets the views refresh what shows the sample.
#pragma once

#include <cstdint>

struct ProjektInfo;

bool IsWaveProject(const ProjektInfo* project);

// Brings the common peak of the project's samples to full scale (32512 for
// 16-bit data, 127 for 8-bit). False when all are silent.
bool NormalizeProject(ProjektInfo* project);
// Reverses the frames of the project's range [ri_Left, ri_Right).
bool ReverseRange(ProjektInfo* project);
// Two mono samples become their mean and its negation; one 16-bit stereo
// sample keeps its left channel and gets the negation on the right.
bool MakeAntiPhaseMono(ProjektInfo* project);
// Frames [start, end) of the project's stereo sample into two new mono
// projects "<name>_Left" and "<name>_Right" in the HD folder (numbered when
// taken; asked for with `ask`), as RAM projects with `ram`. 1 with both
// projects; 0 for a mono sample ("Cannot split Channels in a mono project!"),
// a cancel or a failure, leaving no new project behind. An arrangement
// splits the source of its first selected object that plays no video and
// puts the two mono objects, with all its settings, in its place (the range
// and the flags are not used then).
int SplitChannels(ProjektInfo* project, int64_t start, int64_t end, bool ask, bool ram, ProjektInfo** left,
                  ProjektInfo** right);
