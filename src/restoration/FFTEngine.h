// CFFTMBFX: the FFT engine record behind every restoration effect. A plain
// record that one effect holder owns: the parameter set, the links to the
// effects it serves, and the blocks the segment engine, the spectral
// kernels and the declipper work on. Blocks are made zero-filled with the
// record and live as long as it does; the arrays in them come and go with
// a stream (EngineBuffers.h).
#pragma once

#include "restoration/EngineArray.h"

#include <array>
#include <cstdint>
#include <string>

class CAudioEffect;
class CCompoundDenoisDehiss;
class CAEDeclipper;
class CDspParameterSet;
class CDSP1;
struct DeclipState;
struct DeclipBuffers;
struct DeclipRings;
struct DeclipLevelRecord;

// Engine types: the kinds of holder that make an engine.
constexpr int32_t kEngineFX = 2;       // the compound's FX object
constexpr int32_t kEngineAnalysis = 3; // the DYNAMICS(OLD) holder
constexpr int32_t kEngineDeclip = 15;  // the declipper

// The FFT length of the effect path, whatever the caller asks.
int32_t GetFXFFTLength(int32_t requested);
// The largest FFT length the fixed tables take: the print blocks hold 2500
// floats and the denoiser kernel's local arrays 4096 bins.
constexpr int32_t kMaxEngineFFTLength = 4096;

struct FFTParams {
    int32_t m_nFFTLen = 0;
    int16_t m_nAnaMode = 0; // analysis hop: 0 N, 1 N/2, 2 N/8
    int16_t m_nDrawmode = 0, m_nFreqLinLog = 0, m_nDbLinLog = 0;
    float m_fScrollX = 0, m_fScrollY = 0, m_fGainZoom = 0;
    int16_t m_nZoomX = 0, m_nZoomY = 0, m_nShowNotes = 0, m_nFloorDb = 0, m_nViewCurve = 0;
    int16_t m_nGainMaxDb = 0, m_nGainMinDb = 0;
    int16_t m_nShowKind = 0; // channels the analysis takes: 1 left, 2 right, 3 both
    int16_t m_nGrid = 0, m_nViewLayers = 0;
    uint32_t m_nWindowMode = 0;
    int16_t m_nAnaWindow = 0; // 2: Hann window in the analysis
    int16_t m_nFilterType = 0;
    int16_t m_nFilterVariant = 0;
    float m_fParam0 = 0;
    float m_fLevelDb = 0; // kept in -40..20
    int16_t m_nWindowRequest = 0;
    int32_t m_bSpectralSim = 0;
    int16_t m_bProcessed = 0; // set by every denoiser pass
};

struct SpectrumState {
    int32_t fftLength = 0;
    int32_t analysisLength = 0; // the FFT length at the start of the stream; the releases count with it
    uint32_t spectrumBytes = 0;
    float levelReference = 0;
    EngineArray analysisSpectrum; // the local stand-in of the FFT filter's curve (buffer 10)
    EngineArray workingCurve;
    std::array<EngineArray, 2> displayCurves;
    EngineArray minSpektrum;
    float segmentCount = 0;
    float processedSegments = 0;
    int32_t endOfSample = 0;
    float lastGain = 1.0f;
    int32_t processing = 0;
    int16_t m_nCurvesReady = 0;
    int32_t keepMark = 0;
    int32_t allocationMarks = 0;
};

constexpr int kMaxStreamChannels = 2;

struct StreamState {
    int32_t position = 0;
    int32_t bufferLength = 0; // samples per channel times the signal count
    int32_t outputMode = 0;   // 1 continuous
    int32_t initState = 0;    // 1 or 2: set up again before the next hop
    int32_t allocState = 0;   // 2 rings allocated, -2 freed
    int32_t runModes[2] = {};
    int32_t runMark = 0;
    std::array<float*, kMaxStreamChannels> floatChannels{};
    std::array<int16_t*, kMaxStreamChannels> shortChannels{};
    int32_t floatSamples = 0;
    int32_t outputRingLength = 0; // values over all channels
    std::array<EngineArray, kMaxStreamChannels> outputRings;
    std::array<int32_t, kMaxStreamChannels> channelPositions{};
    int32_t active = 0;
    int32_t inUseByRenderer = 0;
    int32_t keepMark = 0;
    int32_t lastLength = 0;
};

struct EngineStatus {
    int32_t bReinit = 0;
    int32_t bReinitDeclip = 0; // the declipper's blocks are set up at the next buffer
    int32_t bPrepared = 0;
    int32_t bRendering = 0;
    int32_t bFilterMode = 0;
    float levelMemory = -1000.0f;
    int32_t startFlags[2] = {};
    int32_t dialogBusy = 0;
    int32_t stopRequest = 0;
};

// The segment state of the weighted overlap-add loop (SegmentEngine.h).
struct SegState {
    int32_t channels = 0;
    int32_t N = 0;
    int32_t seglalloc = 0;
    int32_t seglallocalt = 0;
    int32_t Nalt = 0;
    int32_t segmentCount = 0;
    // Per signal: the input ring (4L), the synthesis ring (4L), the FFT buffer.
    std::array<EngineArray, kMaxStreamChannels> inputRing, outputRing, fftBuffer;
    EngineArray normRing; // the overlap gain per output position
    EngineArray analysisWindow, synthesisWindow;
    int32_t nVorBereich = 0;
    int32_t PositionSchreib = 0;
    uint32_t windowMode = 0;
    int32_t L = 0;
    int32_t halfAnalysis = 0, halfSynthesis = 0;
    int32_t hop = 0;
    int32_t ringLength = 0;
    int32_t R = 0;
    float F = 0;
    int32_t hopsPerBuffer = 0;
    // Absolute sample counts of the stream: received, the next segment centre,
    // finished output, emitted output.
    int64_t received = 0, nextCentre = 0, finished = 0, emitted = 0;
    int32_t delay = 0; // samples between received input and emitted output after the pre-range
    int32_t lastN = 0, lastR = 0;
    uint32_t lastWindowMode = 0;
    int32_t transformMode = 0;
    int32_t endOfStream = 0;
};

// Denoiser smoothing settings and the segment engine's call counters.
struct CallInfo {
    int16_t m_nDenoiseCtrl1 = 0; // rise smoothing in percent
    int16_t m_nDenoiseCtrl2 = 0; // fall smoothing in percent
    int16_t m_nSmoothWidth = 0;
    int16_t firstCall = 0;
    int16_t m_nThresholdDb = 0;
    int32_t callCounter = 0;
    int32_t further[3] = {};
};

// The 13 work arrays of the denoiser passes, by role.
enum DenoiserArray {
    kMagnitude1,
    kMagnitude2,
    kScratch1,
    kScratch2,
    kGain1,
    kGain2,
    kDry1,
    kDry2,
    kGainState1,
    kGainState2,
    kSubtracted1,
    kSubtracted2,
    kKeptMagnitude,
    kDenoiserArrayCount
};
struct NBQArrays {
    std::array<EngineArray, kDenoiserArrayCount> arrays;
    int32_t length = 0;
};

constexpr int32_t kNoisePrintFloats = 2500;

// The learned print and the settings it was learned with (NoisePrintLearning.h).
struct NoisePrintBlock {
    int32_t m_nLearnFFTLen = 0;
    int16_t m_nLearnWindow = 0, m_nLearnWindow2 = 0;
    int16_t m_bDirty = 0;                        // 1: learn again, the settings changed
    int32_t m_nSelectedSample = 0;               // the noise sample chosen in the list
    int32_t m_nLearnedSample = 0;                // the chosen sample of the last learning pass
    float m_afReference[kNoisePrintFloats] = {}; // the print of a mono sample, or the mean of two
};

// State the denoiser panel and the noise-print learning share.
struct PanelState {
    int16_t m_bInteractive = 0; // 1: the analysis also sets the shown spectrum range
    int32_t m_bAccumulate = 0;  // 1: the first of two channel passes, summed unnormalised
    int32_t segmentCount = 0;   // segments of the last noise profile
};

struct ViewFlags {
    int32_t m_bBuffersReady = 0;
    int32_t m_bLearnPending = 0;
};

struct PassState {
    int32_t fftLength = 0;
    int32_t counters[3] = {};
    std::array<EngineArray, 5> channels;
};

struct RunState {
    float history[8][20] = {};
    int32_t startMark = 0;
    int32_t counters[2] = {};
    float gain = 0;
    float adaptiveFactor = 0; // nothing writes these two
    float outputValue = 0;
};

struct DenoiserParams {
    char NoisePrintName[256] = {};
    int32_t inversflag = 0, SubBassFilterFlag = 0, AutoLengthFlag = 0, CamcorderNoiseFlag = 0;
    int32_t LanguageOptimizedFlag = 0, Length = 0;
    float mix = 0, ampfaktor = 0, HumNoiseRatio = 0, SpektrMin = 0, SpektrMax = 0;
    float Analysebuffer[kNoisePrintFloats] = {};
    float NBQKanal1[kNoisePrintFloats] = {};
    float NBQKanal2[kNoisePrintFloats] = {};
    float SpektrMinBackup = 0, SpektrMaxBackup = 0;
};

struct DehisserParams {
    float ampfaktor = 0, mix = 0;
    int16_t inversflag = 0;
    float volume = 0;
};

struct FFTFilterParams {
    float level = 0;    // id 7
    float lastGain = 0; // id 9
    int32_t bypass = 0; // id 14
    int32_t id17 = 0, id18 = 0, id16 = 0;
    int32_t id19 = 0, id20 = 0, id21 = 0, id22 = 0, id23 = 0;
};

// The rectangle and colours the spectrum views draw with (SpectrumView.h).
struct SpectrumViewLayout {
    int16_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    int16_t m_nPassOffset = 0; // 0 for one paint pass, 100 for several
    uint32_t m_crBack = 0, m_crAux = 0;
    uint32_t m_crFilter1 = 0, m_crIn1 = 0, m_crOut1 = 0;
    uint32_t m_crFilter2 = 0, m_crOut2 = 0, m_crIn2 = 0;
    uint32_t m_crOut3 = 0, m_crFilter3 = 0, m_crIn3 = 0;
    uint32_t m_crScale = 0;
    uint8_t m_bNoScale = 0;
    uint8_t m_bNoTopMargin = 0, m_bNoBottomMargin = 0, m_bNoLeftMargin = 0, m_bNoRightMargin = 0;
    uint8_t m_bScaleInside = 0;
};

// The mapping between bins, levels and pixels of a spectrum view
// (SpectrumView.h); the analyses read the sample rate.
struct SpectrumViewMap {
    int32_t m_nSampleRate = 0;
    float m_fBinSpan = 0, m_fPixelsPerBin = 0, m_fFirstBin = 0, m_fHiddenBins = 0;
    float m_fZoomPercent = 0, m_fLevelZoom = 0, m_fScrollPercent = 0;
    float m_fFromBin = 0, m_fToBin = 0;
    float m_fTotalOctaves = 0;
    float m_fLogFrom = 0, m_fLogTo = 0, m_fLogOrigin = 0, m_fLogWidth = 0, m_fLogStretch = 0;
    float m_fLevelScale = 0, m_fLevelOffset = 0, m_fLevelShift = 0;
};

struct SpectrumRange {
    float SpektrMin = 0, SpektrMax = 0;
};

struct CFFTMBFX {
    DeclipLevelRecord* m_pLevelRecord = nullptr; // type 15
    CDspParameterSet* m_pParamSet = nullptr;
    CAudioEffect* m_pCompoundEffect = nullptr;
    CAudioEffect* m_pDehisserEffect = nullptr;
    CAudioEffect* m_pDenoiserEffect = nullptr;
    CAudioEffect* m_pFFTFilterEffect = nullptr;
    CAudioEffect* m_pDeclipEffect = nullptr; // type 15
    CCompoundDenoisDehiss* m_pCompoundChain = nullptr;
    CAEDeclipper* m_pDeclipper = nullptr; // type 15
    FFTParams* m_pFFTParams = nullptr;
    FFTParams* m_pAnaParams = nullptr;
    SpectrumState* m_pSpectrum = nullptr;
    PanelState* m_pPanelState = nullptr;
    StreamState* m_pStream = nullptr;
    int32_t m_pKind[2] = {};
    SegState* wo2 = nullptr;
    DeclipBuffers* m_pDeclipBuffers = nullptr; // type 15, laid out by the declipper
    DeclipState* m_pDeclipState = nullptr;
    DeclipRings* m_pDeclipRings = nullptr;
    NoisePrintBlock* m_pNoisePrint = nullptr;
    CallInfo* m_pCallInfo = nullptr;
    ViewFlags* m_pViewFlags = nullptr;
    NBQArrays* m_pNBQArrays = nullptr;
    EngineStatus* m_pStatus = nullptr;
    CDSP1* m_pDenoiserDlg = nullptr; // the windowless denoiser panel
    SpectrumViewMap* m_pFilterView = nullptr;
    SpectrumViewLayout* m_pViewLayout = nullptr;
    DenoiserParams* m_pDenoiserParams = nullptr;
    DehisserParams* m_pDehisserParams = nullptr;
    FFTFilterParams* m_pFFTFilterParams = nullptr;
    SpectrumRange* m_pSpectrumRange = nullptr;
    uint8_t* m_pScratch = nullptr; // 64 bytes
    int32_t m_nChannels = 0;
    uint32_t m_bMono = 0;
    PassState* m_pNBQState1 = nullptr;
    PassState* m_pNBQState2 = nullptr;
    RunState* m_pRunState = nullptr;
};

// A record of an engine type with its blocks and defaults; null for a
// default FFT length whose half exceeds the engine's tables.
CFFTMBFX* CFFTMBFX_Create(int32_t engineType, int32_t channels, uint32_t mono, int32_t defaultFFTLength);
void CFFTMBFX_Free(CFFTMBFX* engine);

// The window mode of a quality setting; true when the mode changed.
bool SetQuality(CFFTMBFX& engine, int32_t quality);
uint32_t QualityToWindowMode(int32_t quality);

struct WindowDelays {
    int32_t delay = 0;   // D: the pre-range
    int32_t preRoll = 0; // P
};
// False for a mode without delays.
bool WindowModeDelays(uint32_t mode, int32_t N, WindowDelays* delays);
// D + P + N of the quality's window mode.
int32_t GetLatency(int32_t quality, int32_t N);

// Points the float or 16-bit table at each channel's buffer: the pointer
// array's, else the channel list's, else the single buffer for channel 0.
// False for a missing table, a channel count other than the record's, or a
// channel without a buffer.
bool BindChannelBuffers(const CFFTMBFX& engine, float** floatTable, int16_t** shortTable, int32_t channels,
                        bool floatSamples, void* single, void* const* channelList, void* const* pointers);

// Copies the FFT filter's view and level parameters into params while the
// filter drives the engine.
void LoadFFTParams(CFFTMBFX& engine, FFTParams& params);

// Cuts a "#nnkHz" rate tag off a path's base name; false without one. With
// testOnly the path stays as it is.
bool StripRateTag(std::string& path, bool testOnly);
