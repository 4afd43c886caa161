// The MPEG-2 demultiplexer and the sections filter "Mpeg2 Sections and
// Tables" of the digital-TV graph. The demultiplexer cuts the transport
// stream at its input by PID: each output pin delivers the PIDs mapped to
// it (IMPEG2PIDMap) as whole packets or as one PES packet per sample. It
// starts with three output pins (sections, MPEG-2 video, MPEG audio) and
// makes more on request (IMpeg2Demultiplexer). The sections filter maps
// the PIDs its readers ask for on the demultiplexer pin it is connected
// to, gathers the sections out of their packets and hands them to the
// section streams of IMpeg2Data.
#pragma once

#include "platform/dshow/Bda.h"

#include <memory>

// The section reader of a sections filter (held by the caller; it stays
// usable after the filter went, then it delivers nothing); null for another filter.
std::shared_ptr<IMpeg2Data> GetMpeg2Data(IBaseFilter* sectionsFilter);

void RegisterMpeg2FilterClasses();
