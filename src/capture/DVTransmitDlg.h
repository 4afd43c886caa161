// Sending to a DV camcorder or deck: the transmit dialog lists the DV
// devices, opens the chosen one and starts the live player's threads (the
// device then receives the default clip), queues the movie's pieces or a
// DV file on "Trasmetti al dispositivo", counts the frames sent, and
// offers the tape's remote buttons. The playback decision asks how the
// movie is to be played and hands the choice to the main window.
#pragma once

#include "capture/ZQUnknown.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "import/ProgressCallback.h"

#include <cstdint>
#include <string>
#include <thread>

class IZQStatus;
class IZQTransmitToDevice;
class VideoExportList;
struct ProjektInfo;
class CSmartCopier;
struct ExportJob;

enum DvTransmitControl : int {
    IDC_DVT_TRANSMIT = 399,
    IDC_DVT_CANCEL_TRANSMIT = 400,
    IDC_DVT_QUEUE_RECORDING = 401,
    IDC_DVT_REREAD = 402,
    IDC_DVT_DEVICES = 812,
    IDC_DVT_INFO = 953,
    IDC_DVT_AUTO_RECORD = 1269,
    IDC_DVT_START_DELAY = 1270,
    IDC_DVT_PLAY = 197,
    IDC_DVT_STOP = 198,
    IDC_DVT_WIND = 199,
    IDC_DVT_REWIND = 200,
    IDC_DVT_PAUSE = 201,
    IDC_DVT_RECORD = 202,
};

class CDVTransmitDlg : public CZQPako_BeautyDialog, public CZQUnknown<IZQUserInterfaceCallback> {
public:
    static constexpr UINT kTemplate = 895;
    static constexpr UINT_PTR kTimer = 1;

    // The material is the copier's pieces or, without a copier, the file.
    // The dialog holds the transmitter while it lives and stops it at the end.
    CDVTransmitDlg(IZQTransmitToDevice* transmitter, VideoExportList* copier, const char* file, uint32_t mode,
                   const char* title, CWnd* parent);
    ~CDVTransmitDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Escape does not close the dialog: a transmission may be running.
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* message) override;

    // IZQUserInterfaceCallback
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CZQUnknown<IZQUserInterfaceCallback>::AddRef(); }
    ULONG Release() override { return CZQUnknown<IZQUserInterfaceCallback>::Release(); }
    HRESULT SetProgressText(const char* text, int32_t reserved) override;
    HRESULT OpenProgress(const char* text, int32_t start, int32_t end) override;
    HRESULT SetProgress(int32_t value) override;
    HRESULT CloseProgress() override;
    HRESULT CloseUI() override;
    HRESULT CheckContinue() override { return 0; }
    HRESULT ReportMessage(const char* text, int32_t reserved) override;
    HRESULT SetMode(uint32_t, void* data, uint32_t) override { return data ? S_OK : E_FAIL; }

    void OnTransmit();
    void OnCancelTransmit();
    void OnQueueRecording();
    void OnReread();
    void OnDeviceCloseUp();
    void OnRemote(UINT id);
    void OnNothing() {}
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    bool ProgressRunning() const { return m_progressRunning; }
    int64_t TotalFrames() const { return m_totalFrames; }
    uint32_t Mode() const { return m_mode; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool TransmissionRunning();
    void FillDeviceList();
    void OpenSelectedDevice();
    void StartPlayerThreads();
    void JoinPlayerThreads();
    HRESULT QueueMaterial();
    void ShowInfo(const std::string& text);

    VideoExportList* m_copier;
    std::string m_file;
    int64_t m_totalFrames = 0;
    uint32_t m_mode;
    std::string m_title;
    bool m_progressRunning = false;
    CZQ_ComboBox m_devices;
    bool m_autoRecord = true;
    int m_startDelayMs = 5000;
    IZQTransmitToDevice* m_transmitter = nullptr;
    IZQStatus* m_status = nullptr;
    std::thread m_producer, m_consumer;
};

// The playback decision: the four ways of playing the movie.
class CPlayoutDec : public CZQPako_BeautyDialog {
public:
    static constexpr UINT kTemplate = 1670;
    explicit CPlayoutDec(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnModeChosen(UINT id);
    int Mode() const { return m_mode; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    void ShowMode();
    int m_mode;
};

// What the main window is sent after the decision; 0: nothing.
UINT PlayoutCommandOfMode(int mode);
// Runs the decision and sends its command to `target`; a mode without one
// tells the user it is not available yet.
void RunPlayoutDecision(CPlayoutDec& decision, CWnd* target);

// Sends an export job's pieces (or, without a job and copier, a DV file
// the user chooses) to a DV device through the transmit dialog.
HRESULT TransmitToDVDevice(const ExportJob* job, CSmartCopier* copier);

void InstallDvTransmitDialogs();
void RemoveDvTransmitDialogs();
