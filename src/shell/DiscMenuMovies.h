// The current movie may belong to the disc menu: before another movie (a
// new or an opened one) takes its place, the user says whether the menu
// takes the other movie too.
#pragma once

#include "model/records/ModelRecords.h"

enum class DiscMenuChoice { NotAsked, Replace, Cancel, Keep };

// Asked only while the current project is a movie of the disc menu; the
// answer is remembered under "CheckReplaceDiscMenu".
DiscMenuChoice AskReplaceDiscMenuMovie();
// The movie becomes the disc maker's working movie and leaves the disc's
// list of movies; false when the disc maker does not take it.
bool ReplaceDiscMenuMovie(ProjektInfo* movie);
