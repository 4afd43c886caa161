// Where raw MPEG-2 sections come from: a tuner's section filter
// (IMpeg2Data of the graph layer) opens a stream of one PID and table id
// and fills the buffers it is given, one section per buffer. The digital
// tuners implement it; the event worker and the channel scan read through it.
#pragma once

#include "platform/dshow/Mpeg2Data.h"
