// CDSP1: the denoiser panel of an engine. It never opens a window: it lives
// with its engine and keeps the panel state the noise-print operations
// work on (the list of noise prints, the projects of the print in use) and
// turns an analysed noise spectrum into the engine's working curve.
#pragma once

#include "restoration/ComboBoxList.h"

#include <cstdint>
#include <string>

struct CFFTMBFX;
struct ProjektInfo;

// The name of the learned noise print in the list, and its form while the
// noise sample project carries another display name.
constexpr char kLearnedPrint[] = "NoisePrint";
constexpr char kLearnedPrintOther[] = "NoisePrint*";
// The id the list operations are given for the noise print combo box.
constexpr int kNoisePrintListId = 0;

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
    // Selects "Default" in the list; false when it is not listed.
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

    int32_t m_nNoisePrintSel = 0;
    CFFTMBFX* m_pEngine = nullptr;
    ProjektInfo* m_pProject = nullptr;
    ProjektInfo* m_pNoiseSample = nullptr;     // owned by the program's project lists
    ProjektInfo* m_pTempNoiseSample = nullptr; // owned by the panel
    CComboBoxList m_NoisePrintList;
};
