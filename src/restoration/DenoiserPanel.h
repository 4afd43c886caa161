// CDSP1: the denoiser panel of an engine. It never opens a window: it lives
// with its engine and keeps the panel state the noise-print operations
// work on (the list of noise prints, the projects of the print in use) and
// turns an analysed noise spectrum into the engine's working curve.
#pragma once

#include "restoration/ComboBoxList.h"

#include <cstdint>
#include <string>

class CDspFXObject;
struct CFFTMBFX;
struct PlayListEntry;
struct ProjektInfo;
class CAudioEffect;

// The name of the learned noise print in the list, and its form while the
// noise sample project carries another display name.
constexpr char kLearnedPrint[] = "NoisePrint";
constexpr char kLearnedPrintOther[] = "NoisePrint*";
// The project a grab copies into before it converts the copy; never listed.
constexpr char kTemporaryNoiseSample[] = "NoisePrintSampleTemp";
// The denoiser's built-in noise print names; the default one stands in for
// "Default" while the folder has no such print.
inline constexpr const char* kBuiltInNoisePrints[] = {
    "TapeNoise_Weak",     "TapeNoise_Strong",   "Buzz_Hiss_1",        "Buzz_Hiss_2",
    "Buzz_50Hz_Deep_1",   "Buzz_50Hz_Deep_2",   "Buzz_50Hz_Bright_1", "Buzz_50Hz_Bright_2",
    "Mains_Humm_50Hz",    "Recorder",           "Buzz_60Hz_Deep_1",   "Buzz_60Hz_Deep_2",
    "Buzz_60Hz_Bright_1", "Buzz_60Hz_Bright_2", "Mains_Humm_60Hz",    "None",
};
constexpr int kDefaultBuiltInNoisePrint = 6;
// The id the list operations are given for the noise print combo box.
constexpr int kNoisePrintListId = 0;

// The noise print file last loaded: its wave project, its name and the
// name loaded before it. The denoiser effect reads it.
struct NoisePrintFileRecord {
    ProjektInfo* project = nullptr;
    char name[260] = {};
    char previousName[260] = {};
};
extern NoisePrintFileRecord g_NoisePrintFile;

// Opens an audio file as a wave project (with the loader's error messages
// when `window` is set); at a positive `rate` other than its own, the copy
// at that rate (the loaded project closed with `closeConverted`). Null when
// the file cannot be opened.
ProjektInfo* LoadAudioFileAsSample(const char* path, bool window, int32_t rate, bool closeConverted);

// A noise sample command of the denoiser (kDenoiserPlaySample and the
// others of VirtualAudioEffect.h) on the panel of the FX object's engine.
int DenoiserPanelCommand(CDspFXObject& fx, int32_t code, void* data);

// 1 when the noise print folder holds a "*.wav" file (extension in any
// case) whose base name is `name`, compared with case.
int NoisePrintFileExists(const char* name);

class CDSP1 {
public:
    CDSP1() = default;
    virtual ~CDSP1();
    CDSP1(const CDSP1&) = delete;
    CDSP1& operator=(const CDSP1&) = delete;

    // Frees the temporary noise-sample project with its samples, once.
    void ReleaseTempNoiseSample();
    // The working curve becomes "ampfaktor" times "Analysebuffer", smoothed
    // by the denoiser's smoothing width; nothing without the buffer.
    void ApplyAmpFaktorToCurve();
    void UpdatePanelDirty();

    // Prepares the panel for the mixer console's project: the analysis
    // defaults, no noise sample in use and the print to be learned anew.
    void ActivatePanel();
    // Clears the selection and refreshes the list.
    void RefreshPanel();
    // Lists the print files and selects the denoiser's noise print: a file
    // is loaded and learned, a learned print is kept as it is.
    void RefreshNoisePrintList();
    // Applies the list's current entry: the learned print from its backup,
    // any other from its file. The denoiser effect calls it after it
    // changed the selection.
    void OnNoisePrintSelected();
    // Loads the file of the selected entry into m_pNoiseSample (converted
    // to the denoiser's rate) with its noise sample additions; null when the
    // entry names no file of the folder.
    ProjektInfo* LoadNoisePrintFile();
    // The project converted to the rate, kept in "Resam" beside it; the
    // project itself is closed. Null when no copy can be made.
    ProjektInfo* ConvertNoiseSampleRate(ProjektInfo* project, int32_t rate);

    // The list of noise prints (NoisePrints.cpp): the learned print
    // ("NoisePrint", or "NoisePrint*" while the noise sample project has
    // another display name), the "_User" prints after it, then the other
    // print files of the noise print folder.
    //
    // Adds the print files of the folder (only those of `name` when given);
    // true when "Default" was among them.
    bool ScanNoisePrintFiles(const char* name);
    // Puts the name into the list where its kind belongs, selects it and
    // stores its index in *selection (kept when the name is not listed).
    void AddNoisePrintEntry(const char* name, int listId, int32_t* selection);
    // Selects a listed name and stores its index; else nothing.
    void SelectNoisePrintEntry(const char* name, int listId, int32_t* selection);
    // Lists and selects the name (null: "NoisePrint") and makes it the
    // denoiser's noise print name.
    void SetNoisePrintEntry(const char* name);
    // Selects "Default" in the list and applies it; false when it is not
    // listed.
    bool SelectDefaultNoisePrint();
    // Learns the print of a whole wave project into the denoiser's print
    // buffers through a short-lived analysis engine, then rebuilds this
    // engine's working curve and reference from them.
    void LearnNoisePrintFromProject(ProjektInfo* project);
    // Keeps the learned print and its spectrum range in the backup buffers
    // (learning from the project first when one is given).
    void TakeNoisePrintBackup(ProjektInfo* project);
    // Puts the spectrum range and the analysed spectrum of the backup back.
    void RestoreNoisePrint();
    // The denoiser's bypass and inversion.
    void SetDenoiserEnabled(bool on);
    bool IsInverted() const;
    // A noise sample from the object under the position whose chains hold
    // the denoiser ("Length" long, or 0.25 s with "AutoLengthFlag"; message
    // 115 without one), or from the whole of a source project of an
    // object; it becomes the learned print and the temporary sample. A
    // cancel while it copies keeps none.
    void GrabNoiseSampleAt(CAudioEffect* denoiser, int32_t position);
    void GrabNoiseSample(ProjektInfo* source, PlayListEntry* object);
    // Saves the temporary sample in the noise print folder as
    // "PrivateNoisePrintSample.hdp" with its wave data, and lists it.
    void SavePrivateNoisePrint();
    // Saves the sample in use as "Default" with the denoiser's additions
    // and selects it: 1 when the additions were written too, else 0
    // (message 2072 when the print could not be saved).
    int SaveDefaultNoisePrint(CAudioEffect* denoiser);
    bool HasTempNoiseSample() const { return m_pTempNoiseSample != nullptr; }
    void SetInverted(bool on);

    int32_t m_nNoisePrintSel = 0;
    CFFTMBFX* m_pEngine = nullptr;
    ProjektInfo* m_pProject = nullptr;
    ProjektInfo* m_pNoiseSample = nullptr;     // owned by the program's project lists
    ProjektInfo* m_pTempNoiseSample = nullptr; // owned by the panel
    CComboBoxList m_NoisePrintList;

private:
    // Names a grabbed sample the learned print and saves it, or frees it
    // after a cancel.
    void KeepGrabbedSample(ProjektInfo*& sample, bool cancelled);
    // Lists the learned print and makes the sample (or none) the one in use.
    void FinishGrab(ProjektInfo* sample, ProjektInfo* playingBefore);
};
