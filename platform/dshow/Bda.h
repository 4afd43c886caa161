// The digital-TV part of the filter-graph layer: the tuning model (tuning
// spaces, locators and tune requests as plain objects), the network
// providers that put a tune request to the tuner behind them, the tuner's
// topology with its signal statistics and frequency filter, the MPEG-2
// demultiplexer with its PID maps and named output pins, and the sections
// filter "Mpeg2 Sections and Tables" that collects tables and sections of
// PIDs out of the transport stream (IMpeg2Data). Frequencies are in kHz,
// symbol rates in kilosymbols per second; -1 is "not set" throughout.
#pragma once

#include "platform/dshow/DShow.h"
#include "platform/dshow/Mpeg2Data.h"

// clang-format off
inline constexpr GUID KSCATEGORY_BDA_RECEIVER_COMPONENT = {0xFD0A5AF4, 0xB41D, 0x11D2, {0x9C, 0x95, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID KSCATEGORY_BDA_TRANSPORT_INFORMATION = {0xA2E3074F, 0x6C3D, 0x11D3, {0xB6, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0x49, 0x8E}};
inline constexpr CLSID CLSID_DVBCNetworkProvider = {0xDC0C0FE7, 0x0485, 0x4266, {0xB9, 0x3F, 0x68, 0xFB, 0xF8, 0x0E, 0xD8, 0x34}};
inline constexpr CLSID CLSID_DVBSNetworkProvider = {0xFA4B375A, 0x45B4, 0x4D45, {0x84, 0x40, 0x26, 0x39, 0x57, 0xB1, 0x16, 0x23}};
inline constexpr CLSID CLSID_DVBTNetworkProvider = {0x216C62DF, 0x6D7F, 0x4E9A, {0x85, 0x71, 0x05, 0xF1, 0x4E, 0xDB, 0x76, 0x6A}};
inline constexpr CLSID CLSID_DVBTuningSpace = {0xC6B14B32, 0x76AA, 0x4A86, {0xA7, 0xAC, 0x5C, 0x79, 0xAA, 0xF5, 0x8D, 0xA7}};
inline constexpr CLSID CLSID_DVBSTuningSpace = {0xB64016F3, 0xC9A2, 0x4066, {0x96, 0xF0, 0xBD, 0x95, 0x63, 0x31, 0x47, 0x26}};
inline constexpr CLSID CLSID_DVBTLocator = {0x9CD64701, 0xBDF3, 0x4D14, {0x8E, 0x03, 0xF1, 0x29, 0x83, 0xD8, 0x66, 0x64}};
inline constexpr CLSID CLSID_DVBCLocator = {0xC531D9FD, 0x9685, 0x4028, {0x8B, 0x68, 0x6E, 0x12, 0x32, 0x07, 0x9F, 0x1E}};
inline constexpr CLSID CLSID_DVBSLocator = {0x1DF7D126, 0x4050, 0x47F0, {0xA7, 0xCF, 0x4C, 0x4C, 0xA9, 0x24, 0x13, 0x33}};
inline constexpr CLSID CLSID_MPEG2Demultiplexer = {0xAFB6C280, 0x2C41, 0x11D3, {0x8A, 0x60, 0x00, 0x00, 0xF8, 0x1E, 0x0E, 0x4A}};
inline constexpr CLSID CLSID_Mpeg2Data = {0xC666E115, 0xBB62, 0x4027, {0xA1, 0x13, 0x82, 0xD6, 0x43, 0xFE, 0x2D, 0x99}};
inline constexpr IID IID_ITuningSpace = {0x061C6E30, 0xE622, 0x11D2, {0x94, 0x93, 0x00, 0xC0, 0x4F, 0x72, 0xD9, 0x80}};
inline constexpr IID IID_IDVBTuningSpace2 = {0x843188B4, 0xCE62, 0x43DB, {0x96, 0x6B, 0x81, 0x45, 0xA0, 0x94, 0xE0, 0x40}};
inline constexpr IID IID_IDVBSTuningSpace = {0xCDF7BE60, 0xD954, 0x42FD, {0xA9, 0x72, 0x78, 0x97, 0x19, 0x58, 0xE4, 0x70}};
inline constexpr IID IID_ILocator = {0x286D7F89, 0x760C, 0x4F89, {0x80, 0xC4, 0x66, 0x84, 0x1D, 0x25, 0x07, 0xAA}};
inline constexpr IID IID_IDVBTLocator = {0x8664DA16, 0xDDA2, 0x42AC, {0x92, 0x6A, 0xC1, 0x8F, 0x91, 0x27, 0xC3, 0x02}};
inline constexpr IID IID_IDVBSLocator = {0x3D7C353C, 0x0D04, 0x45F1, {0xA7, 0x42, 0xF9, 0x7C, 0xC1, 0x18, 0x8D, 0xC8}};
inline constexpr IID IID_ITuneRequest = {0x07DDC146, 0xFC3D, 0x11D2, {0x9D, 0x8C, 0x00, 0xC0, 0x4F, 0x72, 0xD9, 0x80}};
inline constexpr IID IID_IDVBTuneRequest = {0x0D6F567E, 0xA636, 0x42BB, {0x83, 0xBA, 0xCE, 0x4C, 0x17, 0x04, 0xAF, 0xA2}};
inline constexpr IID IID_ITuner = {0x28C52640, 0x018A, 0x11D3, {0x9D, 0x8E, 0x00, 0xC0, 0x4F, 0x72, 0xD9, 0x80}};
inline constexpr IID IID_IScanningTuner = {0x1DFD0A5C, 0x0284, 0x11D3, {0x9D, 0x8E, 0x00, 0xC0, 0x4F, 0x72, 0xD9, 0x80}};
inline constexpr IID IID_IBDA_Topology = {0x79B56888, 0x7FEA, 0x4690, {0xB4, 0x5D, 0x38, 0xFD, 0x3C, 0x78, 0x49, 0xBE}};
inline constexpr IID IID_IBDA_SignalStatistics = {0x1347D106, 0xCF3A, 0x428A, {0xA5, 0xCB, 0xAC, 0x0D, 0x9A, 0x2A, 0x43, 0x38}};
inline constexpr IID IID_IBDA_FrequencyFilter = {0x71985F47, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr IID IID_IMpeg2Demultiplexer = {0x436EEE9C, 0x264F, 0x4242, {0x90, 0xE1, 0x4E, 0x33, 0x0C, 0x10, 0x75, 0x12}};
inline constexpr IID IID_IMPEG2PIDMap = {0xAFB6C2A1, 0x2C41, 0x11D3, {0x8A, 0x60, 0x00, 0x00, 0xF8, 0x1E, 0x0E, 0x4A}};
inline constexpr IID IID_IBdaTunerDevice = {0x4B1E0C62, 0x9F0D, 0x4A55, {0x8E, 0x21, 0x6D, 0x3A, 0x70, 0x15, 0xC2, 0x9B}};
inline constexpr GUID MEDIATYPE_MPEG2_SECTIONS = {0x455F176C, 0x4B06, 0x47CE, {0x9A, 0xEF, 0x8C, 0xAE, 0xF7, 0x3D, 0xF7, 0xB5}};
inline constexpr GUID MEDIASUBTYPE_MPEG2DATA = {0xC892E55B, 0x252D, 0x42B5, {0xA3, 0x16, 0xD9, 0x97, 0xE7, 0xA5, 0xD9, 0x95}};
inline constexpr GUID MEDIASUBTYPE_MPEG2_AUDIO = {0xE06D802B, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
inline constexpr IID IID_IMPEG2StreamIdMap = {0xD0E04C47, 0x25B8, 0x4369, {0x92, 0x5A, 0x36, 0x2A, 0x01, 0xD9, 0x54, 0x44}};
// clang-format on

// Values of the tuning model.
constexpr LONG BDA_NOT_SET = -1;
enum ModulationType : LONG { BDA_MOD_16QAM = 1, BDA_MOD_32QAM = 2, BDA_MOD_64QAM = 3, BDA_MOD_QPSK = 20 };
enum Polarisation : LONG { BDA_POLARISATION_LINEAR_H = 1, BDA_POLARISATION_LINEAR_V = 2 };
enum DVBSystemType : LONG { DVB_Cable = 0, DVB_Terrestrial = 1, DVB_Satellite = 2 };
constexpr LONG BDA_SPECTRAL_INVERSION_NORMAL = 2;

class ILocator : public IUnknown {
public:
    virtual HRESULT put_CarrierFrequency(LONG value) = 0;
    virtual HRESULT get_CarrierFrequency(LONG* value) = 0;
    virtual HRESULT put_InnerFEC(LONG value) = 0;
    virtual HRESULT get_InnerFEC(LONG* value) = 0;
    virtual HRESULT put_InnerFECRate(LONG value) = 0;
    virtual HRESULT get_InnerFECRate(LONG* value) = 0;
    virtual HRESULT put_Modulation(LONG value) = 0;
    virtual HRESULT get_Modulation(LONG* value) = 0;
    virtual HRESULT put_OuterFEC(LONG value) = 0;
    virtual HRESULT get_OuterFEC(LONG* value) = 0;
    virtual HRESULT put_OuterFECRate(LONG value) = 0;
    virtual HRESULT get_OuterFECRate(LONG* value) = 0;
    virtual HRESULT put_SymbolRate(LONG value) = 0;
    virtual HRESULT get_SymbolRate(LONG* value) = 0;
    virtual HRESULT Clone(ILocator** copy) = 0;

protected:
    ~ILocator() = default;
};

class IDVBTLocator : public ILocator {
public:
    virtual HRESULT put_Bandwidth(LONG value) = 0;
    virtual HRESULT get_Bandwidth(LONG* value) = 0;
    virtual HRESULT put_LPInnerFEC(LONG value) = 0;
    virtual HRESULT put_LPInnerFECRate(LONG value) = 0;
    virtual HRESULT put_HAlpha(LONG value) = 0;
    virtual HRESULT get_HAlpha(LONG* value) = 0;
    virtual HRESULT put_Guard(LONG value) = 0;
    virtual HRESULT get_Guard(LONG* value) = 0;
    virtual HRESULT put_Mode(LONG value) = 0;
    virtual HRESULT get_Mode(LONG* value) = 0;
    virtual HRESULT put_OtherFrequencyInUse(BOOL value) = 0;

protected:
    ~IDVBTLocator() = default;
};

class IDVBSLocator : public ILocator {
public:
    virtual HRESULT put_SignalPolarisation(LONG value) = 0;
    virtual HRESULT get_SignalPolarisation(LONG* value) = 0;
    virtual HRESULT get_WestPosition(BOOL* value) = 0;
    virtual HRESULT get_OrbitalPosition(LONG* value) = 0;
    virtual HRESULT get_Azimuth(LONG* value) = 0;
    virtual HRESULT get_Elevation(LONG* value) = 0;

protected:
    ~IDVBSLocator() = default;
};

class ITuneRequest;

// A tuning space names its network provider's class and makes tune
// requests; the DVB tuning space answers IDVBTuningSpace2, the satellite
// one IDVBSTuningSpace too.
class ITuningSpace : public IUnknown {
public:
    // The class id of the network provider for this space (held as a class id, not its string).
    virtual HRESULT get_NetworkType(CLSID* provider) = 0;
    virtual HRESULT put_NetworkType(REFCLSID provider) = 0;
    virtual HRESULT put_FrequencyMapping(const char* mapping) = 0;
    virtual HRESULT put_DefaultLocator(ILocator* locator) = 0;
    // With a reference; S_FALSE and null without one.
    virtual HRESULT get_DefaultLocator(ILocator** locator) = 0;
    virtual HRESULT CreateTuneRequest(ITuneRequest** request) = 0;

protected:
    ~ITuningSpace() = default;
};

class IDVBTuningSpace2 : public ITuningSpace {
public:
    virtual HRESULT put_SystemType(LONG type) = 0;
    virtual HRESULT get_SystemType(LONG* type) = 0;
    virtual HRESULT put_NetworkID(LONG id) = 0;

protected:
    ~IDVBTuningSpace2() = default;
};

class IDVBSTuningSpace : public IDVBTuningSpace2 {
public:
    virtual HRESULT put_LowOscillator(LONG kHz) = 0;
    virtual HRESULT get_LowOscillator(LONG* kHz) = 0;
    virtual HRESULT put_HighOscillator(LONG kHz) = 0;
    virtual HRESULT get_HighOscillator(LONG* kHz) = 0;
    virtual HRESULT put_LNBSwitch(LONG kHz) = 0;
    virtual HRESULT get_LNBSwitch(LONG* kHz) = 0;
    virtual HRESULT put_InputRange(const char* range) = 0;
    virtual HRESULT put_SpectralInversion(LONG value) = 0;
    virtual HRESULT get_SpectralInversion(LONG* value) = 0;

protected:
    ~IDVBSTuningSpace() = default;
};

// A tune request of a DVB tuning space (IDVBTuneRequest): its locator and the stream ids.
class ITuneRequest : public IUnknown {
public:
    virtual HRESULT get_TuningSpace(ITuningSpace** space) = 0;
    virtual HRESULT put_Locator(ILocator* locator) = 0;
    // With a reference; S_FALSE and null before one was put.
    virtual HRESULT get_Locator(ILocator** locator) = 0;

protected:
    ~ITuneRequest() = default;
};

class IDVBTuneRequest : public ITuneRequest {
public:
    virtual HRESULT put_ONID(LONG id) = 0;
    virtual HRESULT get_ONID(LONG* id) = 0;
    virtual HRESULT put_TSID(LONG id) = 0;
    virtual HRESULT get_TSID(LONG* id) = 0;
    virtual HRESULT put_SID(LONG id) = 0;
    virtual HRESULT get_SID(LONG* id) = 0;

protected:
    ~IDVBTuneRequest() = default;
};

// The network provider's tuning side.
class ITuner : public IUnknown {
public:
    virtual HRESULT put_TuneRequest(ITuneRequest* request) = 0;
    // The last request put, with a reference (S_FALSE and null before one).
    virtual HRESULT get_TuneRequest(ITuneRequest** request) = 0;
    virtual HRESULT get_SignalStrength(LONG* strength) = 0;

protected:
    ~ITuner() = default;
};

class IScanningTuner : public ITuner {
protected:
    ~IScanningTuner() = default;
};

class IBDA_Topology : public IUnknown {
public:
    // The control node between two pins of the given type, with a reference.
    virtual HRESULT GetControlNode(ULONG inputPin, ULONG outputPin, ULONG nodeType, IUnknown** node) = 0;

protected:
    ~IBDA_Topology() = default;
};

class IBDA_SignalStatistics : public IUnknown {
public:
    virtual HRESULT get_SignalStrength(LONG* strength) = 0;
    virtual HRESULT get_SignalQuality(LONG* quality) = 0;
    virtual HRESULT get_SignalLocked(BOOL* locked) = 0;

protected:
    ~IBDA_SignalStatistics() = default;
};

class IBDA_FrequencyFilter : public IUnknown {
public:
    virtual HRESULT put_Range(ULONG range) = 0;
    virtual HRESULT get_Range(ULONG* range) = 0;

protected:
    ~IBDA_FrequencyFilter() = default;
};

// What a tuner filter is told by the network provider that feeds it: the
// tuning record of one transponder.
struct BdaTuning {
    CLSID provider{};
    LONG frequency = BDA_NOT_SET; // kHz
    LONG symbolRate = BDA_NOT_SET;
    LONG modulation = BDA_NOT_SET;
    LONG polarisation = BDA_NOT_SET;
    LONG lowOscillator = BDA_NOT_SET, highOscillator = BDA_NOT_SET, lnbSwitch = BDA_NOT_SET;
    LONG spectralInversion = BDA_NOT_SET;
    // DVB-S: the high band of the LNB.
    bool HighBand() const { return lnbSwitch > 0 && frequency >= lnbSwitch; }
};

// The layer's own interface between a network provider and its tuner.
class IBdaTunerDevice : public IUnknown {
public:
    // The network provider class this tuner takes.
    virtual CLSID ProviderClass() = 0;
    // S_OK once tuned, also to a frequency without signal.
    virtual HRESULT Tune(const BdaTuning& tuning) = 0;

protected:
    ~IBdaTunerDevice() = default;
};

// What a demultiplexer output delivers of the PIDs mapped to it (the
// layer's demultiplexer knows these two; others are refused).
enum MEDIA_SAMPLE_CONTENT : LONG {
    MEDIA_TRANSPORT_PACKET = 0,  // whole 188-byte packets, one per sample
    MEDIA_TRANSPORT_PAYLOAD = 3, // one PES packet per sample
};

class IMPEG2PIDMap : public IUnknown {
public:
    virtual HRESULT MapPID(ULONG count, const ULONG* pids, MEDIA_SAMPLE_CONTENT content) = 0;
    virtual HRESULT UnmapPID(ULONG count, const ULONG* pids) = 0;

protected:
    ~IMPEG2PIDMap() = default;
};

// What an output of a program-stream demultiplexer delivers of the streams
// mapped to it by their PES stream id.
constexpr DWORD MPEG2_PROGRAM_ELEMENTARY_STREAM = 1; // the PES payloads, one per sample

class IMPEG2StreamIdMap : public IUnknown {
public:
    virtual HRESULT MapStreamId(ULONG streamId, DWORD content, ULONG substreamFilter, int dataOffset) = 0;
    virtual HRESULT UnmapStreamId(ULONG count, const ULONG* streamIds) = 0;

protected:
    ~IMPEG2StreamIdMap() = default;
};

class IMpeg2Demultiplexer : public IUnknown {
public:
    // A new output pin (with a reference in *pin) named so, of the type when one is given.
    // The pin keeps its own copy of the type: the caller frees what it passed.
    virtual HRESULT CreateOutputPin(const AM_MEDIA_TYPE* type, const char* name, IPin** pin) = 0;
    // The type the named output offers from now on (copied too).
    virtual HRESULT SetOutputPinMediaType(const char* name, const AM_MEDIA_TYPE* type) = 0;

protected:
    ~IMpeg2Demultiplexer() = default;
};

// Enters the network providers, tuning spaces, locators, the demultiplexer
// and the sections filter into the class registry (once).
void RegisterBdaClasses();
