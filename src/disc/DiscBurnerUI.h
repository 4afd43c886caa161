// The one progress object of every disc encoding: the export engine reports
// to it, it hands percentages to the module's progress function and turns
// the module's "stop" into the cancel the engine reads. Also the module's
// small service callbacks (movie facts, loading a movie, error texts, the
// temporary folder, burning, splitting and backing up the disc project).
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include "export/ExportInterfaces.h"
#include "import/ProgressCallback.h"

#include <cstdint>
#include <string>

class DVDBurnerUI final : public IZQUserInterfaceCallback, public IZQProprietaryDataSource {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT SetProgressText(const char* text, int32_t length) override;
    HRESULT OpenProgress(const char* title, int32_t start, int32_t end) override;
    HRESULT SetProgress(int32_t position) override;
    HRESULT CloseProgress() override { return S_OK; }
    HRESULT CloseUI() override { return S_OK; }
    HRESULT CheckContinue() override { return m_cancel; }
    HRESULT ReportMessage(const char*, int32_t) override { return E_NOTIMPL; }
    HRESULT SetMode(uint32_t flags, void* data, uint32_t size) override;

    // The menu encoder's frame-count answer: kind 1, sub-kind 5 and the
    // stored key give the two stored values (the second word first).
    HRESULT GetProprietaryData(uint32_t kind, uint32_t subKind, int64_t key, uint32_t* first, const void** second,
                               uint32_t reserved) override;

    // The module's functions for the next encoding, with the sub-range
    // 0..100.
    void SetModuleProgress(ModuleProgressFn progress, ModuleTextFn text, void* user);
    void SetSubRange(int32_t low, int32_t high);
    void SetFrameCountAnswer(int64_t key, uint32_t first, uint32_t second);
    int32_t Position() const { return m_current; }

private:
    void* m_user = nullptr;
    ModuleProgressFn m_progress = nullptr;
    ModuleTextFn m_text = nullptr;
    int32_t m_start = 0, m_end = 100, m_current = 0;
    int32_t m_low = 0, m_high = 100;
    HRESULT m_cancel = S_OK;
    double m_scale = 1.0, m_remainder = 0.0;
    int64_t m_frameKey = 0;
    uint32_t m_frameWords[2] = {};
};
DVDBurnerUI& GetBurnerUI();

// A movie's file where it was, beside the reference's, or (for a path with
// a drive letter) on another drive of the drive map, C to Y; empty when none
// of them holds it. The file's native path.
std::string FindMovedMovieFile(const char* path, const TMovieRef* reference);

extern "C" {
int CBGetMovieInfo(void* movie, TMovieInfo* info);
void* CBLoadMovie(const char* path, int flag, TMovieRef* reference);
const char* CBGetErrorText(int number);
int CBAskTempDir();
int CBBurnPictureDisc(int kind, const char* const* files, int count);
int CBBurnProjects(int kind, void* const* projects, int count);
int CBSplitMovieForDiscs(TMultiDiscNames* names, int mediumType, int64_t discBytes);
int CBBackupDiscProject(const char* path, int pack);
int CBDiscTypeChanged();
}
