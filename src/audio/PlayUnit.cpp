/*
 * Holds the engine-wide play values and manages the memory of a play unit: the mix, track and
 * object buffers in float stereo and the device buffers in the output's sample size.
 * AllocatePlayUnitBuffers frees what the unit holds before it allocates, so a new unit must start
 * zeroed.
 */
#include "audio/PlayUnit.h"

#include <cstdlib>
#include <cstring>

double g_PlaySpeed = 1.0;
int32_t g_nInMemoryLoadLimit = 1 << 20;
int32_t g_OneShotStart = -1;
bool g_RelocationRequest = false;
bool g_PlayWholeProject = false;
int32_t g_MidiSyncPosition = 0;

bool AllocatePlayUnitBuffers(PlayUnit* unit, int32_t frames, int32_t count, int32_t bytesPerSample)
{
    if (!unit || frames <= 0 || count <= 0)
        return false;
    FreePlayUnitBuffers(unit);
    const size_t floats = static_cast<size_t>(frames) * 2;
    unit->pu_MixBuffer = static_cast<float*>(std::calloc(floats, sizeof(float)));
    unit->pu_TrackBuffers[0] = static_cast<float*>(std::calloc(floats, sizeof(float)));
    unit->pu_ObjectBuffers[0] = static_cast<float*>(std::calloc(floats, sizeof(float)));
    unit->pu_Buffers = static_cast<void**>(std::calloc(static_cast<size_t>(count), sizeof(void*)));
    bool ok = unit->pu_MixBuffer && unit->pu_TrackBuffers[0] && unit->pu_ObjectBuffers[0] && unit->pu_Buffers;
    for (int32_t i = 0; ok && i < count; ++i)
        ok = (unit->pu_Buffers[i] = std::calloc(floats, static_cast<size_t>(bytesPerSample))) != nullptr;
    // Set before the failure check, since the freeing loop runs over this count; entries not
    // reached are still null and harmless to free.
    unit->pu_BufferCount = count;
    unit->pu_BufferFrames = frames;
    unit->pu_Channels = 2;
    unit->pu_BytesPerSample = bytesPerSample;
    // 1024 frames of 3-byte samples take 6144 bytes.
    unit->pu_BufferBytes = frames * 2 * bytesPerSample;
    unit->pu_OutputFormat = bytesPerSample == 3 ? 4 : 0;
    if (!ok)
        FreePlayUnitBuffers(unit);
    return ok;
}

void FreePlayUnitBuffers(PlayUnit* unit)
{
    if (!unit)
        return;
    std::free(unit->pu_MixBuffer);
    std::free(unit->pu_TrackBuffers[0]);
    std::free(unit->pu_ObjectBuffers[0]);
    if (unit->pu_Buffers)
        for (int32_t i = 0; i < unit->pu_BufferCount; ++i)
            std::free(unit->pu_Buffers[i]);
    std::free(unit->pu_Buffers);
    // Cleared pointers and count let a second call, or a new allocation, pass without freeing
    // twice.
    unit->pu_MixBuffer = nullptr;
    unit->pu_TrackBuffers[0] = nullptr;
    unit->pu_ObjectBuffers[0] = nullptr;
    unit->pu_Buffers = nullptr;
    unit->pu_BufferCount = 0;
}
