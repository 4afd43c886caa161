// The two tables that say which controls a mixer has and how the skin file
// names them: one set of track controls per strip and one set of master
// controls per project. Entry 0 is a header (id -1); an id of 0 ends a table.
#pragma once

#include <cstdint>

struct MixerControlTable {
    int32_t id;
    int32_t count;    // instances of the control
    char section[50]; // the control's section in mixer.ini
    char displayName[102];
    int32_t tooltipStringId; // 0: none
    char unit[12];
    int32_t unitStringId; // 0: the unit text
};

extern const MixerControlTable TrackControlTable[];
extern const MixerControlTable MasterControlTable[];
