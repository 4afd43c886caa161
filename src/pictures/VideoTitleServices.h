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
};

inline VideoTitleServices& GetVideoTitleServices() { return ServiceTable<VideoTitleServices>(); }
