/*
 * Turns an effect type number into a ready effect in two stages: MakeBuiltIn picks a class or asks
 * a DSP module, then CreateAudioEffect sets the host, the sample rate and the starting preset.
 * LoadDspModuleEffect keeps a table entry per type, opens the library at the first request and
 * remembers a failure, so a failing type is not tried again until FreeDspModules clears the table.
 * Failures travel as numeric codes to ReportDspModuleError, which chooses between silence, a log
 * line and a message with a full report.
 */
#include "audiofx/EffectFactory.h"

#include "audiofx/AudioEffChain.h"
#include "audiofx/Compressor.h"
#include "audiofx/Converters.h"
#include "audiofx/Distortion.h"
#include "audiofx/EchoDelay.h"
#include "audiofx/EffectTypeNames.h"
#include "audiofx/Equalizers.h"
#include "audiofx/MixerWrappers.h"
#include "audiofx/Reverb.h"
#include "audiofx/StereoEffects.h"
#include "audiofx/VirtualAudioEffect.h"
#include "audiofx/Volume.h"
#include "core/Logger.h"
#include "core/Messages.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// State of one type, not of one library: 142 and 143 both belong to DSP_DLL_15, yet each has its
// own entry and opens the library for itself. The dynamic loader counts these opens, so an entry
// has to close exactly what it opened.
struct ModuleEntry {
    void* handle = nullptr;
    DspDllMainFunction main = nullptr;
    void* message = nullptr;
    int32_t loads = 0;
    bool failed = false;
};

// Types index the table directly, so the valid ones run from 0 to 1000. EntryOf does not check
// this; its callers do.
constexpr int kModuleTypes = 1001;
constexpr int kInformationLevel = 2; // below the threshold a start runs at
std::unique_ptr<ModuleEntry[]> g_modules;
// Empty means the default folder beside the program.
std::string g_moduleFolder;

bool g_hostWarning = false;

struct ModuleOfTypes {
    const char* name;
    std::initializer_list<int32_t> types;
};

// clang-format off
const ModuleOfTypes kModules[] = {
    {"DSP_DLL_01", {237, 400, 401}}, {"DSP_DLL_02", {234, 238}}, {"DSP_DLL_03", {235}},
    {"DSP_DLL_04", {193}},           {"DSP_DLL_05", {194}},      {"DSP_DLL_06", {363}},
    {"DSP_DLL_07", {203}},           {"DSP_DLL_08", {353}},      {"DSP_DLL_09", {239}},
    {"DSP_DLL_10", {242}},           {"DSP_DLL_11", {240}},      {"DSP_DLL_12", {241}},
    {"DSP_DLL_13", {236}},           {"DSP_DLL_14", {102}},
    {"DSP_DLL_15", {142, 143, 144, 150, 156, 158}}, {"DSP_DLL_16", {151}}, {"DSP_DLL_18", {101}},
};
// clang-format on

std::string ProgramFolder()
{
    // readlink writes no terminator, so the string is built from the returned length.
    // /opt/app/prog gives /opt/app. A failed read gives ".", and since that is not absolute,
    // LoadDspModuleEffect opens nothing from it.
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? static_cast<size_t>(n) : 0);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

ModuleEntry& EntryOf(int32_t type)
{
    if (!g_modules)
        g_modules = std::make_unique<ModuleEntry[]>(kModuleTypes);
    return g_modules[static_cast<size_t>(type)];
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Describes the library file for the error report. The date and size lines are left out when the
// file can't be examined; the path, versions and error number are there in either case.
std::string LibraryBlock(const DspModuleLoadRecord& record)
{
    std::string block = "Fullpath:" + record.path + "\n";
    struct stat st {};
    if (stat(record.path.c_str(), &st) == 0) {
        std::tm t{};
        localtime_r(&st.st_mtime, &t);
        char line[128];
        // tm counts months from 0 and years from 1900, hence the two additions.
        std::snprintf(line, sizeof line, "Date: %.2d.%.2d.%.4d-%.2d:%.2d:%.2d:%.4d\n", t.tm_mday, t.tm_mon + 1,
                      t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, 0);
        block += line;
        std::snprintf(line, sizeof line, "Size: %d\n", static_cast<int>(st.st_size));
        block += line;
    }
    char line[96];
    std::snprintf(line, sizeof line, "IMaj:%d\nIMin:%d\nWin32 Error Code:%d\n", record.major, record.minor,
                  record.error);
    return block + line;
}

// The preset index the factory applies by default, and whether it applies one.
struct Made {
    CAudioEffect* effect = nullptr;
    // -1 marks a type the switch doesn't know, which CreateAudioEffect reports as code 12.
    int preset = 1;
    bool applyPreset = true;
    // Matters only when no effect was made: true leads to code 13; false leads to code 14 if the
    // caller asked for the module only, and to no report otherwise.
    bool triedBuiltIn = true;
};

// Chooses and constructs, nothing more: what all types share is done afterwards by
// CreateAudioEffect. Some cases write words[11] of the play record, and they do so before the
// constructor or module receives the record.
Made MakeBuiltIn(int32_t type, AFXPlaySpec* playSpec, uint32_t flags)
{
    Made m;
    // The built-in maker runs only if the module gave nothing and the caller did not insist on the
    // module. In the module-only case the cleared triedBuiltIn turns the later report into code
    // 14.
    auto moduleFirst = [&](auto make) {
        m.effect = LoadDspModuleEffect(type, playSpec, flags);
        if (!m.effect && !(flags & AFX_CREATE_MODULE_ONLY))
            m.effect = make();
        else if (!m.effect)
            m.triedBuiltIn = false;
    };
    // For types with no built-in class. A null result is final here; the flag only decides whether
    // it is reported as code 13 or 14.
    auto moduleOnly = [&]() {
        m.effect = LoadDspModuleEffect(type, playSpec, flags);
        m.triedBuiltIn = !(flags & AFX_CREATE_MODULE_ONLY);
    };
    switch (type) {
    case 1: m.effect = new CAudioEffChain(0, 0, playSpec); break;
    case 3: m.effect = new CNULLEffect(); break;
    case 15: m.effect = new CAFXShortFloatConverter(playSpec); break;
    case 17: m.effect = new CAFXMonoStereoConverter(playSpec); break;
    case 22: m.effect = new CReverb(playSpec); break;
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
        m.effect = new CReverbNone(playSpec, type);
        // The type itself carries the preset: 24 gives 0, 27 gives 3, 30 gives 6. The compressor
        // types from 84 on work the same way.
        m.preset = type - 24;
        break;
    case 40:
    case 41:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 53:
    case 55: {
        // Type 40 is another number for 46: the effect is constructed as 46 and gets preset 0.
        const int32_t t = type == 40 ? 46 : type;
        int e;
        switch (t) {
        case 41: e = 0; break;
        case 43: e = 8; break;
        case 44: e = 9; break;
        case 45: e = 10; break;
        case 49: e = 1; break;
        case 47: e = 3; break;
        // Maps the remaining types to 0, 2, 4, 5, 6 and 7, closing the gaps at 52 and 54: 51 gives
        // 5, 53 gives 53 - 46 - 1 = 6, and 55 gives 55 - 46 - 2 = 7. The cases above fill in 1, 3,
        // 8, 9 and 10, so a new type needs a value that is still free here.
        default: e = t - 46 - (t > 52 ? 1 : 0) - (t > 54 ? 1 : 0); break;
        }
        m.effect = new CEchoDelay(playSpec, t, e);
        m.preset = e;
        break;
    }
    case 60:
    case 62: m.effect = new CDistortionNone(playSpec, type); break;
    case 61: m.effect = new CDistortionEff(playSpec); break;
    case 63: m.effect = new CDistortionSoft(playSpec); break;
    case 64: m.effect = new CDistortionMedium(playSpec); break;
    case 65: m.effect = new CDistortionHard(playSpec); break;
    case 66: m.effect = new CDistortionWarm(playSpec); break;
    case 67: m.effect = new CDistortionSweep(playSpec); break;
    case 81: m.effect = new CCompressor(playSpec); break;
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
        m.effect = new CCompressorNone(playSpec, type);
        m.preset = type - 84;
        break;
    case 101:
        moduleFirst([&] { return new CGraphicEQ(playSpec); });
        m.applyPreset = false;
        break;
    case 102:
        moduleFirst([&] { return new CParamEQ(playSpec); });
        m.applyPreset = false;
        break;
    case 120:
    case 122: m.effect = new CFilterNone(playSpec, type); break;
    case 121: m.effect = new CParametricEQ(playSpec); break;
    case 123: m.effect = new CFilterWah(playSpec); break;
    case 124: m.effect = new CFilterLowCut(playSpec); break;
    case 125: m.effect = new CFilterHighCut(playSpec); break;
    case 126: m.effect = new CFilterMidBoost(playSpec); break;
    case 127: m.effect = new CFilterHighBoost(playSpec); break;
    case 142:
    case 143:
    case 144:
        moduleFirst([&]() -> CAudioEffect* {
            CTempoPitchEff* e;
            if (type == 142)
                e = new CTempoPitchAutomatic(playSpec);
            else if (type == 143)
                e = new CTempoPitchStandard(playSpec);
            else
                e = new CTempoPitchBeatMarker(playSpec);
            // The three types become modes 0, 1 and 2. This is set on the built-in effect only; an
            // effect from the module is used as the module returned it.
            e->SetParameterValueById(CTempoPitchEff::kMode, static_cast<float>(type - 142), false, true);
            return e;
        });
        break;
    case 147:
    case 149:
        if (playSpec)
            playSpec->words[11] = 2;
        m.effect = new CResampleEff(playSpec, type);
        break;
    case 148:
        if (playSpec)
            playSpec->words[11] = 1;
        m.effect = new CTempoPitchEff(playSpec);
        break;
    case 150: moduleFirst([&] { return new CTspsResContainer(playSpec); }); break;
    case 151:
        if (playSpec)
            playSpec->words[11] = 1;
        moduleOnly();
        break;
    case 156:
        if (playSpec)
            playSpec->words[11] = 4;
        moduleFirst([&] { return new CResampleEff(playSpec, 156); });
        break;
    case 171: m.effect = new CEnhancer(playSpec); break;
    case 172: m.effect = new CKaraoke(playSpec); break;
    case 190: m.effect = new CAnalyzer(playSpec); break;
    case 191: m.effect = new CObjectVolume(playSpec); break;
    case 192: m.effect = new CVolume(playSpec, 1.0f, 1.0f); break;
    case 193: moduleFirst([&] { return new CAEDeclipper(playSpec); }); break;
    case 194:
    case 234:
    case 235:
    case 236: moduleOnly(); break;
    case 200:
    case 350:
    case 360:
    case 201:
    case 351:
    case 361:
    case 202:
    case 352:
    case 362:
        // Members exist on their own only when the caller asks for them.
        if (flags & AFX_CREATE_RESTORATION) {
            // The last digit selects the class: 350 gives 0, the denoiser; 351 gives 1, the
            // dehisser; 362 gives 2, the FFT filter.
            const int member = (type % 10 == 0 || type == 200) ? 0 : type % 10;
            if (member == 0)
                m.effect = new CVirtualDenoiser(nullptr, type, playSpec);
            else if (member == 1)
                m.effect = new CVirtualDehisser(nullptr, type, playSpec);
            else
                m.effect = new CVirtualFFT_Filter(nullptr, type, playSpec);
        }
        // Without the restoration flag the effect stays null, and this keeps that silent unless
        // the module-only flag is set too.
        m.triedBuiltIn = false;
        break;
    case 203:
    case 353:
    case 363: moduleFirst([&] { return new CCompoundDenoisDehiss(type, playSpec); }); break;
    case 237:
    case 400:
    case 401:
        if (playSpec && playSpec->OwnerKind() == 4)
            playSpec->words[11] = 8;
        moduleOnly();
        m.preset = 0;
        break;
    case 241:
        moduleOnly();
        m.preset = 0;
        break;
    case 240:
        // Without this bit in the play record the module isn't even asked, so the refusal leaves
        // no failed mark and a later call with the bit can still load it.
        if (!playSpec || !(playSpec->words[0] & 0x400)) {
            m.triedBuiltIn = false;
            break;
        }
        moduleOnly();
        m.applyPreset = false;
        break;
    case 238:
    case 239:
    case 242:
        moduleOnly();
        m.applyPreset = false;
        break;
    case 300: m.triedBuiltIn = false; break;
    // The wrappers start neutral: the presets of the effects some of them are
    // built on do not apply to a mixer channel's stage.
    case 301: m.effect = new CTevFXWrapper(playSpec); break;
    case 302: m.effect = new CTevFXWrapperEQ(playSpec); break;
    case 303: m.effect = new CTevFXWrapperDistortion(playSpec); break;
    case 304: m.effect = new CTevFXWrapperVolume(playSpec); break;
    case 305: m.effect = new CTevFXWrapperDirectXPre(playSpec); break;
    case 306: m.effect = new CTevFXWrapperDirectXPost(playSpec); break;
    case 307: m.effect = new CTevFXWrapperOldDynamics(playSpec); break;
    case 308: m.effect = new CTevFXWrapperPan(playSpec); break;
    case 309: m.effect = new CTevFXWrapperDelay(playSpec); break;
    case 310: m.effect = new CTevFXWrapperGain(playSpec); break;
    case 311: m.effect = new CTevFXWrapperAuxSendPre(playSpec); break;
    case 312: m.effect = new CTevFXWrapperAuxSendPost(playSpec); break;
    default:
        m.triedBuiltIn = false;
        m.preset = -1;
        break;
    }
    if (type >= 301 && type <= 312)
        m.applyPreset = false;
    return m;
}

} // namespace

// Null or an empty string brings back the default folder. The folder is read when a type is first
// loaded, so types already loaded or marked as failed are not affected until FreeDspModules.
void SetDspModuleFolder(const char* folder) { g_moduleFolder = folder ? folder : ""; }

// A program at /opt/app/prog looks for type 102 in /opt/app/DspDll/DSP_DLL_14.so.
std::string GetDspModuleFolder() { return g_moduleFolder.empty() ? ProgramFolder() + "/DspDll" : g_moduleFolder; }

std::string GetDspModuleName(int32_t type)
{
    for (const ModuleOfTypes& m : kModules)
        for (int32_t t : m.types)
            if (t == type)
                return m.name;
    return {};
}

// Types whose module failures leave no trace at all, neither on screen nor in the log.
bool IsQuietDspModuleType(int32_t type)
{
    switch (type) {
    case 158:
    case 194:
    case 234:
    case 236:
    case 237:
    case 238:
    case 239:
    case 240:
    case 241:
    case 242:
    case 244:
    case 363:
    case 400:
    case 401: return true;
    default: return false;
    }
}

// Codes 9, 10, 11 and 15 come from LoadDspModuleEffect: no file, file not loadable, no entry
// function, entry function gave no effect. Codes 12, 13 and 14 come from CreateAudioEffect:
// unknown type, nothing instantiated, nothing from the module although only the module was
// allowed. The record may be null; the library section is then left out.
void ReportDspModuleError(int code, const char* moduleName, int32_t type, const DspModuleLoadRecord* record)
{
    if (IsQuietDspModuleType(type))
        return;
    const char* effect = GetAudioEffectTypeName(type, false);
    const std::string module = moduleName ? moduleName : "";
    const std::string library = module + ".so (" + effect + ")";
    char shortText[512], longText[512];
    switch (code) {
    case 9:
        std::snprintf(shortText, sizeof shortText, "Could not find: %s.", library.c_str());
        std::snprintf(longText, sizeof longText, "Could not find: %s - Effect: \"%s\" [%d].", library.c_str(), effect,
                      type);
        break;
    case 10:
    case 11:
        std::snprintf(shortText, sizeof shortText, "Could not load: %s.", library.c_str());
        std::snprintf(longText, sizeof longText,
                      code == 10 ? "LoadLibraryFailed for: %s - Effect: \"%s\" [%d]."
                                 : "MainProcMissing in: %s - Effect: \"%s\" [%d].",
                      library.c_str(), effect, type);
        break;
    case 15:
        std::snprintf(shortText, sizeof shortText, "Could not load: %s.", library.c_str());
        std::snprintf(longText, sizeof longText, "Unknown Internal DSP error: \"%s\" [%d]", library.c_str(), type);
        break;
    default: {
        std::snprintf(shortText, sizeof shortText, "Internal DSP error: Effect \"%s\" will be ignored.", effect);
        // The three formats must take the same arguments in the same order, a string and then a
        // number, because one call below serves them all.
        const char* format = code == 12 ? "The effect: \"%s\" [%d] is not handled."
                             : code == 13
                                 ? "Neither DSPDLL nor HOST effect was instantiated: \"%s\" [%d]"
                                 : "Internal DSP error: Effect will be ignored. DLL-ONLY creation. \"%s\" [%d]";
        std::snprintf(longText, sizeof longText, format, effect, type);
        break;
    }
    }
    // The maker's modules are not part of this program and every start asks
    // for some: a missing module file is an information of the log only; a
    // module that is there but fails is shown and reported in full.
    if (code == 9) {
        LogPrintf(kInformationLevel, "%s", longText);
        return;
    }
    ShowMessage(shortText);
    std::string block = "Host Information:\n\n";
    char host[160];
    std::snprintf(host, sizeof host, "Name:%s\nVersion:%s\nIMaj:%d\nIMin:%d\n", CAudioHost::Program().Name(), "4.0",
                  DSP_HOST_MAJOR, DSP_HOST_MINOR);
    block += host;
    block += "\n\n";
    if (record)
        block += "Library Information:\n\n" + LibraryBlock(*record) + "\n\n";
    block += "Error message:\n\n" + std::string(longText) + "\n";
    block += "\n----------------------------------------------------------------------\n";
    // The block is passed as an argument, not as the format, so a percent sign in a path is
    // printed as it stands.
    LogPrintfAlways("%s", block.c_str());
}

// Returns null for a type out of range, without a module or already failed. The first request
// opens the library; later ones go straight to its entry function.
CAudioEffect* LoadDspModuleEffect(int32_t type, AFXPlaySpec* playSpec, uint32_t flags)
{
    if (type < 0 || type >= kModuleTypes)
        return nullptr;
    ModuleEntry& entry = EntryOf(type);
    if (entry.failed)
        return nullptr;
    // The module can overwrite both versions, and the record below is filled after the call, so a
    // failure report shows what the module wrote.
    int32_t major = DSP_HOST_MAJOR, minor = DSP_HOST_MINOR, status = 0;
    // A null from this shortcut doesn't mark the type as failed: the module has worked before and
    // is asked again next time. CreateAudioEffect then reports the single refusal as code 13 or 14
    // if no built-in effect took over.
    if (entry.handle && entry.main)
        return entry.main(type, playSpec, &major, &minor, flags, &status);
    const std::string name = GetDspModuleName(type);
    // A type without a module is marked too, so the name table is not searched for it again.
    if (name.empty()) {
        entry.failed = true;
        return nullptr;
    }
    // Only the program's own module folder: never the working or the project folder.
    const std::string path = GetDspModuleFolder() + "/" + name + ".so";
    DspModuleLoadRecord record;
    record.path = path;
    // dlopen would resolve a relative path against the working directory, so with a relative
    // folder nothing is opened and the call ends as code 9 or 10.
    if (!path.empty() && path[0] == '/')
        entry.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (entry.handle) {
        ++entry.loads;
        entry.main = reinterpret_cast<DspDllMainFunction>(dlsym(entry.handle, "DspDllMain"));
        entry.message = dlsym(entry.handle, "FilterDspDllMsg");
        // A null at this first call is treated as a failure of the type, unlike a null from the
        // shortcut above.
        if (entry.main)
            if (CAudioEffect* effect = entry.main(type, playSpec, &major, &minor, flags, &status))
                return effect;
    }
    record.major = major;
    record.minor = minor;
    record.error = entry.handle ? 0 : errno;
    int code;
    if (entry.handle)
        code = entry.main ? 15 : 11;
    else
        code = FileExists(path) ? 10 : 9;
    ReportDspModuleError(code, name.c_str(), type, &record);
    // The library stays open even though the type is given up; FreeDspModules closes it.
    entry.failed = true;
    return nullptr;
}

// Effects made by a module run that module's code, so they must be destroyed before this call.
// Afterwards the loaded and failed marks are gone and each type can be loaded afresh.
void FreeDspModules()
{
    if (!g_modules)
        return;
    for (int i = 0; i < kModuleTypes; ++i) {
        ModuleEntry& e = g_modules[static_cast<size_t>(i)];
        // Types of one module share its handle: each load is undone once.
        while (e.handle && e.loads-- > 0)
            dlclose(e.handle);
        e = ModuleEntry{};
    }
}

// A null host stands for the program's own host. The order matters: the host goes into the play
// record before construction, the sample rate is set after it, and the preset comes last. When the
// result is null, the play record may have been changed all the same.
CAudioEffect* CreateAudioEffect(int32_t type, AFXPlaySpec* playSpec, uint32_t flags, CAudioHost* host)
{
    if (playSpec) {
        // The record's words have 32 bits, so only the low half of a 64-bit address is kept. It
        // serves as a mark to compare with and can't be turned back into a pointer.
        const auto named = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host ? host : &CAudioHost::Program()));
        if (host && playSpec->words[10] && playSpec->words[10] != named)
            g_hostWarning = true;
        playSpec->words[10] = named;
    }
    Made m = MakeBuiltIn(type, playSpec, flags);
    CAudioEffect* e = m.effect;
    if (!e) {
        const std::string module = GetDspModuleName(type);
        // The range is tested before EntryOf because the type comes unchecked from the caller.
        // Types without a module are excluded as their failed mark was set without a report.
        if (type >= 0 && type < kModuleTypes && !module.empty() && EntryOf(type).failed)
            return nullptr; // reported once, with the module's failure
        if (m.preset == -1)
            ReportDspModuleError(12, nullptr, type, nullptr);
        else if (m.triedBuiltIn)
            ReportDspModuleError(13, module.empty() ? nullptr : module.c_str(), type, nullptr);
        else if (flags & AFX_CREATE_MODULE_ONLY)
            ReportDspModuleError(14, module.c_str(), type, nullptr);
        return nullptr;
    }
    e->SetAudioHost(host ? host : &CAudioHost::Program());
    if (playSpec) {
        if (playSpec->SampleRate() > 0)
            e->SetAudioProperty(1, playSpec->SampleRate());
        // An effect that is off gets the reset flag for these two owner kinds; chains are left
        // out.
        if (playSpec->OwnerKind() == 3 || playSpec->OwnerKind() == 0)
            if (e->GetEffectKind() != AFX_KIND_CHAIN && !e->IsOn())
                e->SetStateFlags(EFFECT_RESET_LATENCY);
    }
    if (m.applyPreset) {
        // Preset 1 is the fallback when the wanted one is missing, and it goes to group 0 only.
        // The wanted preset also goes to group 1 if the effect has that group.
        if (e->HasPreset(m.preset, 0)) {
            e->ApplyPreset(m.preset, nullptr, 0);
            if (e->PresetGroupExists(1))
                e->ApplyPreset(m.preset, nullptr, 1);
        } else if (e->HasPreset(1, 0)) {
            e->ApplyPreset(1, nullptr, 0);
        }
        e->TakeSettingsChanged(true, true);
    }
    return e;
}
