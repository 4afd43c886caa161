// Copying one track of an audio CD into a wave writer. The CD digital-audio
// side (the drive map, a drive, a copy job with its callbacks and last
// error) sits on the CD device layer (platform/cdda/CdAudio.h); the
// program's side is CopyCDTrack, the job's callbacks in CMyDAC, which report
// to the copy progress view (the dialog), and the messages of the error codes.
#pragma once

#include "import/AudioSaveFormats.h"

#include "platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CdAudioDevice;

// Last-error codes of the CD copy.
constexpr int32_t DAC_ERR_UNKNOWN_DRIVE = 1;
constexpr int32_t DAC_ERR_NOT_READY = 2;
constexpr int32_t DAC_ERR_UNKNOWN_COMMAND = 3;
constexpr int32_t DAC_ERR_SEEK = 6;
constexpr int32_t DAC_ERR_SECTOR_NOT_FOUND = 8;
constexpr int32_t DAC_ERR_READ = 11;
constexpr int32_t DAC_ERR_GENERAL = 12;
constexpr int32_t DAC_ERR_NO_CD = 14;
constexpr int32_t DAC_ERR_CD_CHANGED = 15;
constexpr int32_t DAC_ERR_NO_DRIVE = 256;
constexpr int32_t DAC_ERR_OUT_OF_MEMORY = 257;
constexpr int32_t DAC_ERR_INTERNAL = 258;
constexpr int32_t DAC_ERR_ASPI = 259;
constexpr int32_t DAC_ERR_USER_ABORT = 260;

// One entry of the drive map: its letter, where its discs come from and the
// option words of the copy (word 6 set: read through error correction).
struct TDriveInfo {
    char driveLetter = 0;
    std::string source;
    int32_t words[8] = {};
};

// A track asked for (number) and where the drive found it (start, length in sectors).
struct TTrackList {
    int32_t trackNumber = 0;
    int32_t startAddress = 0;
    int32_t length = 0;
};

struct CCDAdress {
    int32_t sector = 0;
};

class CMapDrive {
public:
    explicit CMapDrive(int32_t mode);
    void Reset();
    int32_t GetMaxDrives() const { return int32_t(m_drives.size()); }
    bool GetInfo(int32_t entry, TDriveInfo* info) const;
    bool SetInfo(int32_t entry, const TDriveInfo& info);

private:
    std::vector<TDriveInfo> m_drives;
};

// The map entry of the drive with letter 'A' + driveIndex, or -1.
int32_t FindCDDriveEntry(const CMapDrive& map, int32_t driveIndex, DWORD flags);

class CBaseCD {
public:
    virtual ~CBaseCD() = default;
    // Fills start and length of the record's track; false with Lasterror set.
    virtual bool ReadTrackInfo(TTrackList& track) = 0;
    virtual bool ReadSectors(int32_t sector, int32_t count, uint8_t* out) = 0;
    int32_t Lasterror = 0;
};

class CSCSICD : public CBaseCD {
public:
    explicit CSCSICD(const TDriveInfo& info);
    ~CSCSICD() override;
    bool ReadTrackInfo(TTrackList& track) override;
    bool ReadSectors(int32_t sector, int32_t count, uint8_t* out) override;

private:
    std::unique_ptr<CdAudioDevice> m_device;
};

// One copy job from a drive into a wave writer. Copy calls the callbacks
// while it works; a callback may stop it (StopCopy), which ends the copy
// with DAC_ERR_USER_ABORT.
class CDAC {
public:
    CDAC(CBaseCD* cd, CBaseWave* wave, CCDAdress start, CCDAdress length, int32_t a, int32_t b, int32_t c, int32_t d);
    virtual ~CDAC() = default;

    void Copy();
    void StopCopy() { m_stop = true; }
    int32_t Lasterror = 0;

    // Sectors read per step.
    static constexpr int32_t kSectorsPerRead = 27;

protected:
    virtual void OnCopyStart() {}
    virtual void OnCopyProgress(float percent) { (void)percent; }
    virtual void OnReadStart() {}
    virtual void OnReadEnd() {}
    virtual void OnSynchStart() {}
    virtual void OnSynchEnd() {}
    virtual void OnWriteStart() {}
    virtual void OnWriteEnd() {}
    virtual void OnCopyNote() {}
    virtual void WriteBufferUnderrun() {}
    virtual void OnCopyNote2(int32_t a, int32_t b) { (void)a, (void)b; }
    virtual void OnCopyNote3(int32_t a, int32_t b) { (void)a, (void)b; }
    virtual void OnCopyEnd() {}
    virtual void OnIdle() {}

private:
    CBaseCD* m_cd;
    CBaseWave* m_wave;
    CCDAdress m_start, m_length;
    bool m_stop = false;
};

// What the copy progress dialog shows and answers.
class ICDCopyView {
public:
    virtual ~ICDCopyView() = default;
    virtual void Show(const char* caption) = 0;
    virtual void Hide() = 0;
    virtual void SetProgress(int32_t position, const char* percentText) = 0;
    // 0 read, 1 write, 2 synchronisation.
    virtual void SetIndicator(int indicator, bool on) = 0;
    virtual void AddLine(const char* text) = 0;
    // Takes one pending message of the thread, if any.
    virtual void PumpMessage() = 0;
    virtual bool IsCancelled() const = 0;
};

// The copy job of the program: the callbacks drive the view.
class CMyDAC : public CDAC {
public:
    CMyDAC(CBaseCD* cd, CBaseWave* wave, CCDAdress start, CCDAdress length, ICDCopyView* view);

protected:
    void OnCopyStart() override;
    void OnCopyProgress(float percent) override;
    void OnReadStart() override;
    void OnReadEnd() override;
    void OnSynchStart() override;
    void OnSynchEnd() override;
    void OnWriteStart() override;
    void OnWriteEnd() override;
    void OnCopyNote() override;
    void OnCopyNote2(int32_t a, int32_t b) override;
    void OnCopyNote3(int32_t a, int32_t b) override;
    void OnCopyEnd() override;

private:
    void MessageStep();
    void Indicate(int indicator, bool on);
    ICDCopyView* m_view;
};

// A view the copy reports to in place of its progress window (CCopyDlg,
// import/CopyDlg.h); null gives the window back.
void SetCDCopyView(ICDCopyView* view);
// The caption of the copy view, set by the caller before the copy.
void SetCDCopyCaption(const char* caption);
const std::string& GetCDCopyCaption();

// Copies track `track` of drive 'A' + driveIndex into the writer: 0 on
// success, 2 when the drive is not known, else the copy's last error.
int32_t CopyCDTrack(int32_t driveIndex, int32_t track, CBaseWave* wave, DWORD flags);
// Shows the message of a copy error code; codes without one show nothing.
void ShowCDCopyError(int32_t code);
// The string-table text of a copy error code, 0 for none.
UINT CDCopyErrorTextId(int32_t code);
