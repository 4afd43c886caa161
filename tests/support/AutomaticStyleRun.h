// A run of a video style as the wizard starts it in its automatic mode on a
// movie: with the style's own music, a fixed seed, and the entries the
// run's intensity takes switched on as the intensity slider switches them.
#pragma once

#include "model/records/ModelRecords.h"
#include "stylewizard/StyleRun.h"
#include "stylewizard/VideoStyles.h"

inline StyleRunState AutomaticStyleRun(ProjektInfo* movie, int32_t rate, VideoStyleListEntry* style)
{
    StyleRunState run;
    run.vsw_Project = movie;
    run.vsw_SampleRate = rate;
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    run.vsw_UseMusic = 1;
    run.vsw_Seed = 7;
    run.vsw_MusicFiles.assign(style->vsle_SoundFiles, style->vsle_SoundFiles + style->vsle_SoundCount);
    for (const auto& e : style->vsle_Effects)
        if (run.vsw_Intensity >= e->vsee_MinVal && run.vsw_Intensity <= e->vsee_MaxVal)
            e->vsee_Flags |= VSEE_ACTIVE;
    return run;
}
