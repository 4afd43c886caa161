// Effect chunks: every list AUFX of the input's QOWA form read into two
// object slots and into the master, the old FXST records read into chains,
// and the input read as a master effect file.
#include "FuzzInput.h"

#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectChunks.h"
#include "audiofx/EffectFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("input.fx", data, size);
    ProjektInfo project{};
    project.pi_Kind = PROJEKT_KIND_VIP;
    project.pi_Periods = 48000;
    if (HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ)) {
        MMCKINFO form{};
        if (FindRiffForm(file, mmioFOURCC('Q', 'O', 'W', 'A'), &form)) {
            AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
            const int32_t row[] = {24, 191};
            void* slots[2] = {CreateEffectChainFromTypes(row, 2, &playSpec, nullptr),
                              CreateEffectChainFromTypes(row, 2, &playSpec, nullptr)};
            static_cast<void>(WalkChunks(file, form, [&](const MMCKINFO& ck) {
                if (ck.ckid == FOURCC_LIST && ck.fccType == CK_AUFX) {
                    (void)LoadEffectArray(file, ck, slots, 2, &playSpec);
                    (void)LoadMasterAudioFx(file, ck, &project);
                }
                return true;
            }));
            (void)LoadLegacyEffectSettings(file, form, slots, 2);
            for (void* slot : slots)
                if (slot)
                    static_cast<CAudioEffect*>(slot)->Release();
        }
        mmioClose(file, 0);
    }
    (void)LoadMasterEffectFile(path.c_str(), &project);
    FreeMasterAudioFX(&project);
    return 0;
}
