// Services of the titles for the picture road: a title object's frame is
// rendered from its text by the titles, above this layer.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

struct VideoTitleServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"VideoTitleServices", 23, "titles and video style wizard"};

    // The title's frame at an output size and picture aspect, with one
    // reference: its text with decorations and alpha, cut to what it covers.
    // Empty: No titles: a title object shows nothing, like a picture that cannot be read.
    SERVICE(CreateTitleFrame, IZQVideoFrame*(PlayListEntry* title, SIZE output, double aspect), nullptr);

    // After the title's frame for an output: a title that left the
    // anti-cropping area of that output is pulled back into it (a ticker
    // only across its way).
    // Empty: No titles: nothing to pull back.
    SERVICE(KeepTitleInFrame, void(PlayListEntry* title, SIZE output, double aspect));
};

inline VideoTitleServices& GetVideoTitleServices() { return ServiceTable<VideoTitleServices>(); }
