/*
 * Copies one audio CD track block by block into a wave writer while a progress view is kept up to
 * date. CopyCDTrack turns the drive index into a map entry, opens that drive, looks up where the
 * track lies and runs a job whose loop reads sectors and passes them on to the writer. Errors
 * travel in the Lasterror fields: the job takes over the drive's when it is built, and the job's
 * own becomes the result. View and caption are shared by the whole program, so callers set them
 * before the copy. All of it runs on the calling thread, which is why the callbacks pump messages.
 */
#include "import/CdTrackCopy.h"

#include "import/CopyDlg.h"

#include "core/Messages.h"
#include "core/UiSink.h"

#include "platform/cdda/CdAudio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Not owned: the view must outlive the copy that uses it or be taken back with null.
ICDCopyView* g_view = nullptr;

// A static inside the function is built on first use, so the caption can be set before this file's
// own globals are ready.
std::string& Caption()
{
    static std::string caption;
    return caption;
}

constexpr UINT kNoteText = 8491, kNote2Text = 8492, kNoteJoin = 8493, kNote3Tail = 8494;

} // namespace

// ---- the drive map and the drive -------------------------------------------------

CMapDrive::CMapDrive(int32_t) { Reset(); }

// Rebuilds the list from the drives known now, which drops anything written with SetInfo.
void CMapDrive::Reset()
{
    m_drives.clear();
    for (const auto& [letter, source] : GetCdDriveSources()) {
        TDriveInfo info;
        info.driveLetter = letter;
        info.source = source;
        m_drives.push_back(info);
    }
}

// Failing past the last entry is also what ends the search loop in FindCDDriveEntry.
bool CMapDrive::GetInfo(int32_t entry, TDriveInfo* info) const
{
    if (entry < 0 || entry >= GetMaxDrives() || !info)
        return false;
    *info = m_drives[size_t(entry)];
    return true;
}

bool CMapDrive::SetInfo(int32_t entry, const TDriveInfo& info)
{
    if (entry < 0 || entry >= GetMaxDrives())
        return false;
    m_drives[size_t(entry)] = info;
    return true;
}

// Index 3 finds the drive stored as 'D' or 'd'.
int32_t FindCDDriveEntry(const CMapDrive& map, int32_t driveIndex, DWORD)
{
    if (driveIndex < 0 || driveIndex >= 26)
        return -1;
    TDriveInfo info;
    for (int32_t i = 0; map.GetInfo(i, &info); ++i)
        if (std::toupper(static_cast<unsigned char>(info.driveLetter)) == 'A' + driveIndex)
            return i;
    return -1;
}

// A constructor cannot report failure, so a missing device is kept in Lasterror and both read
// methods test m_device again.
CSCSICD::CSCSICD(const TDriveInfo& info) : m_device(CdAudioDevice::Open(info.source))
{
    if (!m_device)
        Lasterror = DAC_ERR_NO_CD;
}

// Defined here because deleting the device needs its complete type, which the header only
// declares.
CSCSICD::~CSCSICD() = default;

bool CSCSICD::ReadTrackInfo(TTrackList& track)
{
    CdTrackExtent extent;
    if (!m_device || !m_device->GetTrack(track.trackNumber, &extent)) {
        Lasterror = m_device ? DAC_ERR_SECTOR_NOT_FOUND : DAC_ERR_NO_CD;
        return false;
    }
    track.startAddress = extent.firstSector;
    track.length = extent.sectorCount;
    return true;
}

bool CSCSICD::ReadSectors(int32_t sector, int32_t count, uint8_t* out)
{
    if (!m_device || !m_device->ReadAudio(sector, count, out)) {
        Lasterror = m_device ? DAC_ERR_READ : DAC_ERR_NO_CD;
        return false;
    }
    return true;
}

// ---- the copy job ------------------------------------------------------------------

CDAC::CDAC(CBaseCD* cd, CBaseWave* wave, CCDAdress start, CCDAdress length, int32_t, int32_t, int32_t, int32_t)
    : m_cd(cd), m_wave(wave), m_start(start), m_length(length)
{
    if (!cd || !wave)
        Lasterror = DAC_ERR_INTERNAL;
    else
        Lasterror = cd->Lasterror;
}

void CDAC::Copy()
{
    if (Lasterror)
        return;
    m_stop = false;
    OnCopyStart();
    std::vector<uint8_t> buffer(size_t(kSectorsPerRead) * CD_AUDIO_SECTOR_BYTES);
    // A negative length counts as empty: the loop is skipped, and with it the division by total.
    const int32_t total = std::max(0, m_length.sector);
    for (int32_t done = 0; done < total && !Lasterror;) {
        // The last block may be shorter: 60 sectors are read as 27, 27 and 6.
        const int32_t count = std::min(kSectorsPerRead, total - done);
        OnReadStart();
        const bool read = m_cd->ReadSectors(m_start.sector + done, count, buffer.data());
        OnReadEnd();
        if (!read) {
            // A drive that fails without a code still has to give a nonzero result, since 0 means
            // success.
            Lasterror = m_cd->Lasterror ? m_cd->Lasterror : DAC_ERR_READ;
            break;
        }
        // The error-correcting reader has already lined the blocks up.
        OnSynchStart();
        OnSynchEnd();
        OnWriteStart();
        // The count is in stereo frames: two 16-bit samples, so 4 bytes each.
        m_wave->Write(count * CD_AUDIO_SECTOR_BYTES / 4, reinterpret_cast<const int16_t*>(buffer.data()));
        OnWriteEnd();
        done += count;
        OnCopyProgress(100.0f * float(done) / float(total));
        // A stop asked for in a callback takes effect here, after the current block has been
        // written.
        if (m_stop)
            Lasterror = DAC_ERR_USER_ABORT;
    }
    // Also reached after a read error or an abort, so the view is hidden in those cases too.
    OnCopyEnd();
}

// ---- the program's side ---------------------------------------------------------------

CMyDAC::CMyDAC(CBaseCD* cd, CBaseWave* wave, CCDAdress start, CCDAdress length, ICDCopyView* view)
    : CDAC(cd, wave, start, length, 1, 1, 0, 0), m_view(view)
{
}

// Messages are pumped first, so that a click on cancel can arrive before the view is asked about
// it.
void CMyDAC::MessageStep()
{
    if (!m_view)
        return;
    m_view->PumpMessage();
    if (m_view->IsCancelled())
        StopCopy();
}

void CMyDAC::OnCopyStart()
{
    if (m_view) {
        m_view->Show(Caption().c_str());
        m_view->SetProgress(0, "0.0 %");
    }
    MessageStep();
}

// The bar position is cut off while the text is rounded: 12.96 gives 12 and "13.0 %".
void CMyDAC::OnCopyProgress(float percent)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", double(percent));
    if (m_view)
        m_view->SetProgress(int32_t(percent), text);
    MessageStep();
}

// Each switch of an indicator is a message step too, so with the progress call a block gives the
// window seven chances to react.
void CMyDAC::Indicate(int indicator, bool on)
{
    if (m_view)
        m_view->SetIndicator(indicator, on);
    MessageStep();
}

void CMyDAC::OnReadStart() { Indicate(0, true); }
void CMyDAC::OnReadEnd() { Indicate(0, false); }
void CMyDAC::OnWriteStart() { Indicate(1, true); }
void CMyDAC::OnWriteEnd() { Indicate(1, false); }
void CMyDAC::OnSynchStart() { Indicate(2, true); }
void CMyDAC::OnSynchEnd() { Indicate(2, false); }

void CMyDAC::OnCopyNote()
{
    if (m_view)
        m_view->AddLine(LoadResString(kNoteText));
    MessageStep();
}

// The second value is printed before the first.
void CMyDAC::OnCopyNote2(int32_t a, int32_t b)
{
    if (m_view)
        m_view->AddLine(
            (std::string(LoadResString(kNote2Text)) + std::to_string(b) + LoadResString(kNoteJoin) + std::to_string(a))
                .c_str());
    MessageStep();
}

void CMyDAC::OnCopyNote3(int32_t a, int32_t b)
{
    if (m_view)
        m_view->AddLine(
            (std::to_string(b) + LoadResString(kNoteJoin) + std::to_string(a) + LoadResString(kNote3Tail)).c_str());
    MessageStep();
}

void CMyDAC::OnCopyEnd()
{
    if (m_view)
        m_view->Hide();
}

void SetCDCopyView(ICDCopyView* view) { g_view = view; }
void SetCDCopyCaption(const char* caption) { Caption() = caption ? caption : ""; }
const std::string& GetCDCopyCaption() { return Caption(); }

int32_t CopyCDTrack(int32_t driveIndex, int32_t track, CBaseWave* wave, DWORD flags)
{
    auto map = std::make_unique<CMapDrive>(1);
    map->Reset();
    const int32_t entry = FindCDDriveEntry(*map, driveIndex, flags);
    if (entry < 0)
        return DAC_ERR_NOT_READY;
    TDriveInfo info;
    map->GetInfo(entry, &info);
    info.words[6] = 1;
    map->SetInfo(entry, info);
    auto drive = std::make_unique<CSCSICD>(info);
    TTrackList list;
    list.trackNumber = track;
    // The result needs no test here: a failure stays in the drive's Lasterror, which keeps the job
    // from starting.
    drive->ReadTrackInfo(list);
    // The progress window, unless a view was given in its place.
    std::unique_ptr<CCopyDlg> dialog;
    ICDCopyView* view = g_view;
    if (!view) {
        dialog = std::make_unique<CCopyDlg>();
        view = dialog.get();
    }
    auto job = std::make_unique<CMyDAC>(drive.get(), wave, CCDAdress{list.startAddress}, CCDAdress{list.length}, view);
    int32_t result = job->Lasterror;
    if (!result) {
        job->Copy();
        result = job->Lasterror;
    }
    // The job still points to the dialog until the next line, so its destructor must not touch the
    // view.
    dialog.reset();
    job.reset();
    drive.reset();
    map.reset();
    return result;
}

// The result is a string id, so an abort (260) gives 324, while success and unlisted codes give 0.
UINT CDCopyErrorTextId(int32_t code)
{
    switch (code) {
    case DAC_ERR_UNKNOWN_DRIVE: return 311;
    case DAC_ERR_NOT_READY: return 312;
    case DAC_ERR_UNKNOWN_COMMAND: return 313;
    case DAC_ERR_SEEK: return 314;
    case DAC_ERR_SECTOR_NOT_FOUND: return 315;
    case DAC_ERR_READ: return 316;
    case DAC_ERR_GENERAL: return 317;
    case DAC_ERR_NO_CD: return 318;
    case DAC_ERR_CD_CHANGED: return 319;
    case DAC_ERR_NO_DRIVE: return 320;
    case DAC_ERR_OUT_OF_MEMORY: return 321;
    case DAC_ERR_INTERNAL: return 322;
    case DAC_ERR_ASPI: return 323;
    case DAC_ERR_USER_ABORT: return 324;
    default: return 0;
    }
}

void ShowCDCopyError(int32_t code)
{
    if (const UINT id = CDCopyErrorTextId(code))
        ShowMessageId(id, MB_OK | MB_ICONEXCLAMATION);
}
