#include "tvcapture/HauppaugeWinPVR.h"

#include "platform/dshow/PassThroughFilter.h"
#include "tvcapture/DShowHelpers.h"

HRESULT CHauppaugeWinPVR::SetVideoDevice(const ZQVideoDevice* device)
{
    static const bool convertersEntered = (RegisterCardColorConverterClasses(), true);
    (void)convertersEntered;
    // The card's first preset list decides again whether sound brings the MPEG presets back.
    m_withMpegPresets = -1;
    if (!device)
        return E_FAIL;
    SafeRelease(m_colorConverter);
    ReleaseDeviceGraph();
    m_deviceName.clear();
    m_tables = {};
    CaptureDeviceOpenInfo info;
    InitDeviceOpenInfo(&info);
    info.flags = OPEN_BY_MONIKER;
    info.moniker = DeviceMonikerOf(device->moniker);
    HRESULT hr = BuildDeviceGraph(&info);
    if (FAILED(hr))
        return hr;
    SetGraphSyncSource(m_graph, m_deviceFilter);
    if (!m_previewPin && PinOffersMpeg2(m_capturePin)) {
        ReleaseDeviceGraph();
        return E_FAIL;
    }
    if (m_previewPin) {
        m_previewPin->AddRef();
        SafeRelease(m_capturePin);
        m_capturePin = m_previewPin;
    }
    ReadPreviewPinCaps();
    ReadCapturePinCaps();
    for (CaptureFormatTable* table : {&m_tables.preview, &m_tables.capture})
        if (!table->empty())
            table->front().record.caps.MinOutputSize = table->front().record.caps.MaxOutputSize;
    // The presets probe formats on the card's pin, which a format set while
    // connected would disconnect: they come before the converter.
    RebuildPresetList(device->kind & OPEN_PREVIEW_FLAG ? 1 : 0);
    for (const CLSID& clsid : {CLSID_CardColorConverter, CLSID_CardColorConverterOld})
        if (!m_colorConverter)
            AddFilterByCLSID(m_graph, clsid, &m_colorConverter, u"HauppaugeColorConverter", nullptr, IID_IUnknown);
    if (m_colorConverter) {
        IPin* input = nullptr;
        if (GetInputPin(m_colorConverter, &input, FALSE) == S_OK) {
            m_graph->ConnectDirect(m_capturePin, input, nullptr);
            input->Release();
        }
        SafeRelease(m_previewPin);
        hr = GetUnconnectedOutputPin(m_colorConverter, &m_previewPin);
    }
    SetVideoStandard(0);
    ReadPreviewPinCaps();
    ReadCapturePinCaps();
    if (FAILED(hr)) {
        ReleaseDeviceGraph();
        return hr;
    }
    m_deviceName = GetMonikerFriendlyName(m_deviceMoniker);
    return hr;
}

HRESULT CHauppaugeWinPVR::SetupRecord(IZQRecordItem* item, uint32_t reserved1, uint32_t reserved2)
{
    IPin* capturePin = m_capturePin;
    m_capturePin = m_previewPin;
    const HRESULT hr = CDirectShowController::SetupRecord(item, reserved1, reserved2);
    m_capturePin = capturePin;
    return hr;
}
