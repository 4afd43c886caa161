// The song wizard: a modeless window in which the user picks a style of a
// loop collection, ticks the instruments (substyles) and a duration, and has
// a song built from loops on the arrangement's tracks, bar by bar: new,
// appended to the song or mixed anew over its tones. No command of the
// program opens it; tests and the developer windows do.
#pragma once

#include "music/GlobalTarniskInfo.h"

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/StandardControls.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;
struct SampleInfo;

constexpr int kSongWizardInstruments = 32;
// The first tracks of an arrangement hold its pictures and titles; the
// instruments go after the track with this index.
constexpr int32_t kLastPictureTrack = 3;
// The wizard's timer that watches for the cursor over the main frame; the song
// generation starts it again when it is done.
constexpr UINT_PTR kCaptureTimer = 1114;
constexpr UINT kCaptureTimerMs = 200;

class CSongWizStyleDlg;

class CSongWizard : public CDialog {
public:
    CSongWizard(CollectionPlaces places, ProjektInfo* arrangement, CWnd* parent);
    ~CSongWizard() override;

    // Creates the window modelessly and shows it; it asks for a style at once.
    bool Show();

    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The instrument lists and the selection of the current style.
    bool LoadInstrumentLists(std::vector<std::string>* entries);
    bool LoadInstrumentSelection();
    void SaveInstrumentSelection();
    void ChooseStyle();
    void EnableWizardControls(bool enable);
    bool CheckCancel();
    int FirstCheckedInstrument() const;
    void KeepDigits(int control, int digits);
    bool IsOverWizard(POINT point) const;
    void ShowPlayState(bool playing);

    // The generation commands (402, 405, 755).
    void NewSong();
    void AppendSong();
    void MixSong();
    void GetSongRange(int32_t* from, int32_t* to);
    void SetSongRangeMarkers();
    // Whether the instrument's loop in its first object (the intro) goes on
    // in the tone: the file count of the loop of its base name when the
    // instrument has a file of that tone and loop, else 0.
    int GetIntroSubStyle(int instrument, int tone);

    CGlobalCDTarniskInfo& Collection() { return m_collection; }
    ProjektInfo* Arrangement() const { return m_arrangement; }
    CSongWizStyleDlg* StyleDialog() const { return m_styleDialog; }
    int Duration() const { return m_duration; }
    int ToneAt(int bar) const { return m_tones[static_cast<size_t>(bar)]; }
    int ToneCount() const { return m_toneCount; }
    int SongBars() const { return m_songBars; }
    bool SongExists() const { return m_songExists; }
    bool InstrumentFlag(int i) const { return m_instrumentFlags[static_cast<size_t>(i)] != 0; }
    int MaximumInstruments() const { return m_maximumInstruments; }
    void SetMaximumInstruments(int count) { m_maximumInstruments = count; }
    void SetUseDiscLoopsDirectly(bool direct) { m_useDiscLoopsDirectly = direct; }

private:
    void OnCommandId(UINT id, UINT code);
    void OnTimerId(UINT_PTR id);
    void OnMouse(UINT message, UINT flags, POINT point);
    void TogglePlay();
    void Play(bool on);
    void UndoOrRedo(bool redo);
    void SelectDurationText();
    // The duration field and check box 996 with their fields.
    void ExchangeDuration(bool save);
    bool ReadInstrumentChecks();
    int CheckedCount() const;
    bool IsPlaying() const;
    void StopPlaying();

    // Generation (SongGeneration.cpp).
    bool CheckGenerateRequest(UINT command);
    bool PrepareSong(UINT command);
    int32_t PlanSongLength(int32_t introBars, int32_t endBars);
    bool PrepareTempo();
    int32_t PrepareLoops(bool intro);
    // One instrument's progress through a generation.
    struct InstrumentRun {
        std::string base; // the current loop's base name
        int repetitions = 0;
        int32_t barPosition = 0; // bars filled
    };
    void GenerateSong(int32_t startBar);
    void PlaceIntro(int32_t introEnd);
    void FinishGeneration();
    int& ToneOf(int32_t startBar, int32_t bar);
    int SelectNewLoopForTone(int instrument, int tone, std::string* file, InstrumentRun& run);
    std::string PickHarmonyFile(int instrument, int tone, InstrumentRun& run);
    std::string PickLoopFile(int instrument, InstrumentRun& run);
    // The path, or one of the tone's files that fits before the song's end;
    // else the path with the bars left as the limit.
    std::string FittingFile(int instrument, int tone, const std::string& path, InstrumentRun& run, int32_t* barsLimit);
    void ClearSong(bool onlyMarked);
    void RemoveWizardObjects(SampleInfo* track, bool onlyMarked);
    void RemoveEndObjects();
    void AddEndFile(int instrument);
    SampleInfo* GetInstrumentSI(int instrument);
    int32_t InsertPosition(int32_t trackIndex);
    int32_t AddLoop(const std::string& path, int32_t trackIndex, int32_t barsLimit);
    int32_t AddObject(ProjektInfo* loop, int32_t trackIndex, int32_t position, int32_t bars, bool endAligned);
    ProjektInfo* LoadLoopAsProject(const std::string& path);
    // The arrangement takes the first loop's tempo.
    void AdoptLoopTempo(ProjektInfo* loop, double tempo);
    // An intro or end loop this wizard keeps for the song.
    bool HoldsLoopProject(ProjektInfo* project) const;
    // Where a loop of a disc collection is copied to on the hard disk.
    std::string LocalLoopCopyPath(const std::string& path);
    int32_t ProjectBars(ProjektInfo* project) const;
    int32_t FileBars(const std::string& path) const;
    int32_t SongDurationSeconds();
    int RandomTone() const;
    std::string LoopPath(int instrument, const std::string& file);
    void RunUndo();

    CGlobalCDTarniskInfo m_collection;
    int m_duration = 60;
    bool m_optionChecked = false; // check box 996, only recorded
    std::string m_styleName;
    std::array<int, kSongWizardInstruments> m_instrumentFlags{};
    CButton m_generateButton, m_playButton, m_stopButton;
    CListCtrl m_instrumentList;
    std::string m_styleFolder;
    CSongWizStyleDlg* m_styleDialog = nullptr;
    ProjektInfo* m_arrangement;
    CWnd* m_parent;
    bool m_tempoSet = false;
    bool m_modified = false;
    int m_toneCount = 10;
    int m_lastDuration = 0;
    std::vector<int> m_tones;
    int m_maximumInstruments = 0;
    uint16_t m_instrument = 0;
    std::array<ProjektInfo*, kSongWizardInstruments> m_introProjects{};
    ProjektInfo* m_longestIntro = nullptr;
    int32_t m_introBars = 0, m_introBarsInUse = 0;
    int m_introVariant = -1;
    std::array<ProjektInfo*, kSongWizardInstruments> m_endProjects{};
    int32_t m_endBars = 0;
    int m_endVariant = -1;
    int32_t m_songBars = 0;
    bool m_songExists = false, m_playing = false, m_flash = false, m_flashPhase = false;
    bool m_useDiscLoopsDirectly = false;
    bool m_buttonDown = false, m_captured = false;
    std::array<int32_t, kSongWizardInstruments> m_insertPositions{};
    std::array<bool, kSongWizardInstruments> m_endPlaced{};
    bool m_generating = false, m_cancelled = false;
};

// The style choice: the collection's style names, the current one selected;
// OK makes the chosen style current.
class CSongWizStyleDlg : public CDialog {
public:
    explicit CSongWizStyleDlg(CSongWizard* wizard);
    BOOL OnInitDialog() override;
    void OnOK() override;
    CListBox& Styles() { return m_styles; }

private:
    CSongWizard* m_wizard;
    CListBox m_styles;
};

// The collection of an open wizard window, or null (loop objects dropped into the
// arrangement are judged against it).
CTarniskInfoInterface* GetSongWizardTarniskInfo();
CSongWizard* GetSongWizard();
