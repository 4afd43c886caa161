#include "audiofx/TempoSettings.h"

#include "audio/WaveFile.h"
#include "core/Rounding.h"
#include "model/Queries.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kKeys[12] = {"C", "#C", "D", "#D", "E", "F", "#F", "G", "#G", "A", "B", "H"};

bool IsMidi(const PlayListEntry* object) { return object->ple_SI && (object->ple_SI->si_MediaFlags & MF_MIDI); }

double SampleTempo(const ProjektInfo* project)
{
    PakoInfo block{};
    PakoInfoFromProject(block, project);
    return GetSampleTempo(&block, 0);
}

// The tempo an arrangement's objects were placed at.
double ReferenceTempo(const ProjektInfo* project)
{
    if (IsValidTempo(project->pi_BPMInitial))
        return project->pi_BPMInitial;
    if (project->pi_Kind == PROJEKT_KIND_VIP)
        return project->pi_BPM;
    return SampleTempo(project);
}

} // namespace

double GetObjectSpeedFactor(PlayListEntry* object)
{
    if (!object || IsMidi(object) || !object->ple_PI)
        return 1.0;
    const double adapted = object->ple_PI->pi_BPMAdaptRealtime;
    const double tempo = SampleTempo(object->ple_PI);
    return IsValidTempo(adapted) && tempo > 1.0 ? adapted / tempo : 1.0;
}

double GetProjektTempoFactor(ProjektInfo* project, PlayListEntry* object)
{
    if (!project && object)
        project = FindVIPOfObject(object);
    if (!project)
        return 1.0;
    if (object && IsMidi(object)) {
        const double reference = ReferenceTempo(project);
        return IsValidTempo(reference) ? project->pi_BPM / reference : 1.0;
    }
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    if (!IsValidTempo(project->pi_BPMInitial) || !source)
        return 1.0;
    if (source->pi_BPMMultipleToVIP == 0.0)
        source->pi_BPMMultipleToVIP = 1.0;
    const double m = source->pi_BPMMultipleToVIP;
    if (IsValidTempo(source->pi_BPMAdaptRealtime))
        return project->pi_BPM / (m * source->pi_BPMAdaptRealtime);
    if (IsValidTempo(source->pi_BPMInitial))
        return project->pi_BPM / (m * source->pi_BPMInitial);
    if (IsValidTempo(source->pi_BPM))
        return project->pi_BPM / source->pi_BPM;
    return project->pi_BPM / project->pi_BPMInitial;
}

double GetObjectTotalSpeedFactor(PlayListEntry* object, ProjektInfo* project)
{
    return GetObjectSpeedFactor(object) * GetProjektTempoFactor(project, object);
}

int32_t ScaleBlockSizeForTempo(int32_t* blockSize, int32_t minimum, double factor, bool allowLarge)
{
    if (std::fabs(factor) < 1e-6)
        return *blockSize;
    double size = std::max<double>(*blockSize / factor, minimum);
    if (!allowLarge)
        size = std::min(size, 32768.0);
    *blockSize = static_cast<int32_t>(size);
    return *blockSize;
}

void TransposeKeyName(char* keyName, double semitones)
{
    if (!keyName || semitones == 0.0 || semitones < -12.0 || semitones > 12.0)
        return;
    if (std::trunc(semitones) * 10.0 != std::trunc(semitones * 10.0)) {
        keyName[0] = '\0';
        return;
    }
    for (int i = 0; i < 12; ++i) {
        // The first two characters; a one-letter name matches with its end.
        if (std::strncmp(keyName, kKeys[i], 2) != 0)
            continue;
        int to = i + static_cast<int>(std::trunc(semitones));
        to += to < 0 ? 12 : (to > 11 ? -12 : 0);
        std::strcpy(keyName, kKeys[to]);
        return;
    }
}

bool GetKeyInterval(const char* fromKey, const char* toKey, int32_t* semitones)
{
    if (!fromKey || !toKey || !*fromKey || !*toKey)
        return false;
    if (strncasecmp(fromKey, toKey, 3) == 0) {
        *semitones = 0;
        return true;
    }
    struct Key {
        char letter = 0; // 0: any letter
        bool sharp = false;
    };
    auto keyOf = [](const char* name) {
        Key k;
        k.sharp = std::strchr(name, '#') != nullptr;
        for (const char* c = name; *c && !k.letter; ++c) {
            const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            if (u >= 'A' && u <= 'H')
                k.letter = u;
        }
        return k;
    };
    auto matches = [](const Key& k, int position) {
        const char* name = kKeys[position % 12];
        const bool sharp = name[0] == '#';
        return sharp == k.sharp && (!k.letter || std::strchr(name, k.letter));
    };
    const Key from = keyOf(fromKey), to = keyOf(toKey);
    int start = -1;
    for (int p = 12; p < 24 && start < 0; ++p)
        if (matches(from, p))
            start = p;
    if (start < 0)
        return false;
    int down = -1, up = -1;
    for (int d = 0; d < 12 && down < 0; ++d)
        if (matches(to, start - d))
            down = d;
    for (int d = 0; d < 12 && up < 0; ++d)
        if (matches(to, start + d))
            up = d;
    if (down <= 0 && up <= 0)
        return false;
    if (up > 0 && (down <= 0 || up <= down))
        *semitones = up;
    else
        *semitones = -down;
    return true;
}
