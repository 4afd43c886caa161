// Loading and saving the program settings (the record SaveSampleBase) and
// the start stage that decides whether the exit may save them. The
// application object derives from this class: it holds the program ini
// and the snapshot of the record taken at the end of loading, against which
// the save writes only what changed.
//
// The start-up calls LoadSettings once (after the audio engine is up) and
// UpdateProcessorSpeed once the main window exists; it moves the start
// stage on (SetStartStage). The exit calls SaveAtExit: a start that did not
// complete (stage below 255) writes nothing to the disk.
#pragma once

#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"

#include <cstdint>
#include <future>

constexpr int32_t START_STAGE_CONSTRUCTED = 1;
constexpr int32_t START_STAGE_GUARDED = 2; // from the single-instance guard on
constexpr int32_t START_STAGE_COMPLETE = 255;

// Kinds of chapter-marker options.
constexpr int CMG_KIND_USER = 1;
constexpr int CMG_KIND_AUTOBURN = 3;

// The settings code of the installation settings the load reads.
constexpr DWORD SETTINGS_INSTALLATION_KIND = 0x70009;

// The skin the installation chose (install.cfg, [install] skin): the
// default of the program ini's skin index.
int GetInstalledSkinNumber();

class CProgramSettings : public CProgramIni {
public:
    CProgramSettings();
    ~CProgramSettings() override;

    void SetStartStage(int32_t stage) { m_startStage = stage; }
    int32_t GetStartStage() const { return m_startStage; }
    // A first start (no program ini, or an empty one) for the rest of the run.
    void SetFirstStart(bool firstStart) { m_firstStart = firstStart; }
    bool IsFirstStart() const { return m_firstStart; }

    // Fills SaveSampleBase and the snapshot; gives the font its defaults
    // (the font keys are never read back, so the section is not used).
    void LoadSettings(const char* fontSection, LOGFONT* font);
    // Writes the record into the program ini (not to the disk); nothing
    // unless the start completed.
    void SaveSettings(const char* fontSection, const LOGFONT* font, const LOGFONT* oldFont);
    // The exit: with a completed start the settings go into the program
    // ini, which the end of the exit writes once with what the teardown
    // adds; otherwise every change since the start is dropped, so the file
    // stays as it was.
    void SaveAtExit(const char* fontSection, const LOGFONT* font, const LOGFONT* oldFont);

    void ReadFlagSettings(SaveSampleBaseInfo& record);
    void InitFixedSettingPairs(SaveSampleBaseInfo& record);
    void ReadPathSettings(SaveSampleBaseInfo& record);
    // kind 2 "PicturePath", 3 "AudioPath", 4 "VideoPath" of [ContentPath].
    void ReadContentPathSetting(int kind, SaveSampleBaseInfo& record);
    // A zero record for another kind.
    CMGOptions ReadChapterMarkerOptions(int kind, const char* section);
    // 0 for another kind, else 1; each key against the snapshot's value.
    int WriteChapterMarkerOptions(int kind, const CMGOptions& snapshot, const char* section);
    // When UpdateProcessorSpeed is set: measures the clock on a thread of its
    // own (the measurement takes 100 ms the start need not wait for); the
    // next save stores it as ProcessorSpeed and clears the setting.
    void UpdateProcessorSpeed();

    const SaveSampleBaseInfo& Snapshot() const { return *m_snapshot; }

private:
    void ReadCompanionProgramPaths(SaveSampleBaseInfo& record);
    void ReadSoundOutputDevice(SaveSampleBaseInfo& record);
    void ReadRecentFormatFolders(SaveSampleBaseInfo& record);
    // The "Paths" keys of the base and a number from 0, up to the first
    // missing one; a tab stands for a line feed in the file.
    std::vector<std::string> ReadPathList(const char* keyBase, int count);
    void WritePathList(const char* keyBase, const std::vector<std::string>& list);
    void ReadNewsFeed(SaveSampleBaseInfo& record);
    void ReadVideoModes(SaveSampleBaseInfo& record);
    void WriteFont(const char* section, const LOGFONT* font, const LOGFONT* oldFont);
    void WriteSoundOutputDevice(const SaveSampleBaseInfo& record);
    // The measured clock into the record, once the measurement is done.
    void TakeProcessorSpeed();

    int32_t m_startStage = START_STAGE_CONSTRUCTED;
    bool m_firstStart = false;
    std::unique_ptr<SaveSampleBaseInfo> m_snapshot;
    std::future<int32_t> m_processorSpeed; // the measurement under way
};
