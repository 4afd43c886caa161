/*
 * Connects the restoration engines to the rest of the program through a table of function
 * pointers. CreateEngineHolder picks a holder by the effect's type, and the caller passes that
 * holder back with every later call. The free functions forward to its virtual methods and answer
 * for a null holder themselves, so an effect without an engine here needs no special case.
 * InstallRestorationServices has to run before the table is used.
 */
#include "restoration/RestorationEngines.h"

#include "audiofx/VirtualAudioEffect.h"
#include "restoration/DeclipBlock.h"
#include "restoration/DenoiserPanel.h"
#include "restoration/DspDynamicsOld.h"
#include "restoration/DspFXObject.h"
#include "restoration/FilterLevel.h"

namespace {

// The compound denoiser and dehisser's holder: its FX object.
class CompoundHolder : public RestorationEngineHolder {
public:
    explicit CompoundHolder(CCompoundDenoisDehiss* compound) : m_fx(GetFXFFTLength(2048))
    {
        AttachCompound(m_fx, compound, CCompoundDenoisDehiss::kQuality);
    }
    // The cast is unchecked: the effect must be of the type this holder was created for. Bit 4 is
    // added to whatever format bits the caller passes.
    int Process(CAudioEffect* effect, void* buffer, int32_t bytes, int format) override
    {
        return m_fx.ProcessBuffer(buffer, bytes, static_cast<CCompoundDenoisDehiss*>(effect),
                                  static_cast<uint32_t>(format) | 4);
    }
    // Uses the same FFT length request as the constructor; a change to one without the other would
    // report a delay that does not fit the engine.
    int32_t Latency(int32_t quality) const override { return GetLatency(quality, GetFXFFTLength(2048)); }
    void ParameterChanged(uint32_t flags) override
    {
        // Only bit 1 of the flags applies the filter level again, while the denoiser passes are
        // reset on every change.
        if (flags & 1)
            ApplyFilterLevel(*m_fx.Engine(), false);
        m_fx.ResetDenoiserPasses();
    }
    // The next stretch of playback starts the stream afresh.
    void Stop() override
    {
        m_fx.StopStream();
        m_fx.ResetDenoiserPasses();
    }
    int SpecialCommand(int32_t code, void* data) override { return DenoiserPanelCommand(m_fx, code, data); }
    void UpdateNoiseSample(CAudioEffect* denoiser, ProjektInfo* project, PlayListEntry* object,
                           int32_t position) override
    {
        CDSP1& panel = *m_fx.GetDenoiserDialog();
        // A given project selects the grab from that source and object, and position is then
        // ignored. Without one, the panel looks for the object that holds the denoiser at the
        // position.
        if (project)
            panel.GrabNoiseSample(project, object);
        else
            panel.GrabNoiseSampleAt(denoiser, position);
    }

private:
    CDspFXObject m_fx;
};

// The declipper's holder: its engine object. The effect reads ahead by the
// delay line, so it reports no delay.
class DeclipperHolder : public RestorationEngineHolder {
public:
    explicit DeclipperHolder(CAEDeclipper* declipper)
    {
        // The effect is set before the reinit is requested, so the request never stands without an
        // effect to work from.
        m_object.SetDeclipEffect(declipper);
        m_object.RequestReinit();
    }
    int Process(CAudioEffect* effect, void* buffer, int32_t bytes, int format) override
    {
        return m_object.ProcessDeclip(buffer, bytes, effect, static_cast<uint32_t>(format));
    }
    int32_t Latency(int32_t) const override { return 0; }
    // The flags are not looked at: any parameter change requests a reinit.
    void ParameterChanged(uint32_t) override { m_object.RequestReinit(); }
    void Stop() override { m_object.ReleaseDeclipBuffers(); }
    int SpecialCommand(int32_t code, void*) override
    {
        CFFTMBFX& engine = *m_object.Engine();
        switch (code) {
        case 1:
            // The level is stored only when the search gives one above kNoClippingLevel, so a
            // search without a result leaves the parameter as it was. The command returns 0 either
            // way.
            if (const float level = CDspDynamicsOld::FindClippingLevel(engine.m_pDeclipEffect);
                level > kNoClippingLevel)
                engine.m_pDeclipEffect->SetParameterValueById(DECLIP_LEVEL_FOUND, level, false);
            return 0;
        case 2:
        // Code 2 turns the level record on, code 3 turns it off.
        case 3: engine.m_pLevelRecord->levels.enabled = code == 2; return 0;
        default: return -10;
        }
    }

private:
    CDspDynamicsOld m_object;
};

// The caller owns the new holder and gives it back through FreeEngineHolder. Null means the effect
// has no engine here.
RestorationEngineHolder* CreateEngineHolder(CAudioEffect* effect)
{
    if (auto* compound = dynamic_cast<CCompoundDenoisDehiss*>(effect))
        return new CompoundHolder(compound);
    if (auto* declipper = dynamic_cast<CAEDeclipper*>(effect))
        return new DeclipperHolder(declipper);
    return nullptr;
}

void FreeEngineHolder(RestorationEngineHolder* holder) { delete holder; }

int ProcessEngineBuffer(RestorationEngineHolder* holder, CAudioEffect* effect, void* buffer, int32_t bytes, int format)
{
    return holder ? holder->Process(effect, buffer, bytes, format) : 0;
}

int32_t GetEngineLatency(RestorationEngineHolder* holder, int32_t quality)
{
    return holder ? holder->Latency(quality) : 0;
}

void EngineParameterChanged(RestorationEngineHolder* holder, uint32_t flags)
{
    if (holder)
        holder->ParameterChanged(flags);
}

void StopEngine(RestorationEngineHolder* holder)
{
    if (holder)
        holder->Stop();
}

int EngineSpecialCommand(RestorationEngineHolder* holder, int32_t code, void* data)
{
    // A missing holder gives -10, the same answer the declipper gives for a code it does not know.
    return holder ? holder->SpecialCommand(code, data) : -10;
}

void UpdateEngineNoiseSample(RestorationEngineHolder* holder, CAudioEffect* denoiser, ProjektInfo* project,
                             PlayListEntry* object, int32_t position)
{
    if (holder)
        holder->UpdateNoiseSample(denoiser, project, object, position);
}

} // namespace

// Each entry set here is cleared in RemoveRestorationServices, so a new service has to be added to
// both.
void InstallRestorationServices()
{
    RestorationEngineServices& s = GetRestorationEngineServices();
    s.CreateEngineHolder = &CreateEngineHolder;
    s.FreeEngineHolder = &FreeEngineHolder;
    s.ProcessEngineBuffer = &ProcessEngineBuffer;
    s.GetEngineLatency = &GetEngineLatency;
    s.EngineParameterChanged = &EngineParameterChanged;
    s.StopEngine = &StopEngine;
    s.EngineSpecialCommand = &EngineSpecialCommand;
    s.UpdateEngineNoiseSample = &UpdateEngineNoiseSample;
}

// Holders should be freed before this runs, since the table's FreeEngineHolder is cleared along
// with the rest.
void RemoveRestorationServices()
{
    RestorationEngineServices& s = GetRestorationEngineServices();
    s.CreateEngineHolder = nullptr;
    s.FreeEngineHolder = nullptr;
    s.ProcessEngineBuffer = nullptr;
    s.GetEngineLatency = nullptr;
    s.EngineParameterChanged = nullptr;
    s.StopEngine = nullptr;
    s.EngineSpecialCommand = nullptr;
    s.UpdateEngineNoiseSample = nullptr;
}
