// Carries out one export job with one export module: connects module and
// progress callback, fixes the target file, reads the module's format and
// checks the job against the arrangement, cuts the range into segments,
// renders every frame with its audio through the module, splits the output
// into part files, and afterwards lists the files and reports the result.
#pragma once

#include "export/ExportInterfaces.h"
#include "export/ExportParams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExportAudioResampler;
class CExportSegment;
class CExportSegmenter;
class CSmartCopier;
class CZQVideoAllocator;
class IZQUserInterfaceCallback;
struct PlayUnit;

// The module an export of the project is running with (null: none).
IZQVideoExport* GetProjectExporter(const ProjektInfo* project);

// Stops playback of the project and waits (at most a second) until it
// stopped; E_FAIL when it still plays.
HRESULT StopPlaybackForExport(ProjektInfo* project);

class CExportEngine {
public:
    CExportEngine();
    virtual ~CExportEngine();
    CExportEngine(const CExportEngine&) = delete;
    CExportEngine& operator=(const CExportEngine&) = delete;

    virtual HRESULT Export(const ExportJob* job);
    virtual HRESULT GetOutputFileCount(int32_t* count);
    virtual HRESULT GetOutputFileName(int32_t index, char* buffer, int32_t size);
    virtual HRESULT GetExportRange(int64_t* start, int64_t* length);

protected:
    // Set up and checks.
    virtual void Reset();
    virtual void PrepareInterfaces();
    virtual void PrepareExport();
    virtual void CheckMaxFileSize();
    virtual void PrepareAudioResampling();
    virtual void CheckExportRange();
    virtual void PrepareSettingsOldWay();
    virtual void ApplyAspectRatio();
    virtual void Check3DTransitions();
    virtual void PrepareColorFormats();
    virtual void CheckGaps();
    virtual void AnalyzeArrangement();
    virtual void SetChapterInfo();
    virtual void PrepareDvSmartCopy();
    virtual void IsPlayingAndStopIt();
    virtual void AllocFrameBuffers();
    virtual void RestoreAfterExport();
    virtual void FinishExport();
    virtual void CountExportUse();
    virtual void HandOverToTransfer();
    virtual void ReleaseAll();
    virtual void ReportResult();
    virtual void CheckAudioAc3();
    virtual void CheckAudioMode();
    virtual void RunSegmenter(uint32_t flags);

    // Progress.
    virtual void StartProgress(bool first, int32_t initial);
    virtual void EndProgress();
    virtual void SetProgressText(const char* text);
    virtual void StepProgress();
    virtual void SetProgress(int32_t value);
    virtual void SetProgressShare(double share);
    virtual int32_t GetProgressTotal();

    // Writing.
    virtual void RunFirstPass();
    virtual void RenderAll();
    virtual void BouncDP4SmartRender();
    virtual void OpenWriter();
    // Closes the module's file; answers a failure to finish it (a cancel
    // only marks the export cancelled).
    virtual HRESULT CloseWriter();
    virtual int StepRender(const int16_t* audio, int32_t samples, int64_t samplesDone, int64_t position);
    virtual int StepWriteStill(const int16_t* audio, int32_t samples, int64_t frameIndex, int64_t samplesDone,
                               int64_t position, const CExportSegment& segment, bool newSegment);
    virtual int StepSmartRender(int64_t position, const CExportSegment& segment, bool newSegment);
    virtual int StepWriteDvCompressed(const int16_t* audio, int32_t samples, int64_t frameIndex, int64_t samplesDone,
                                      int64_t position, const CExportSegment& segment);
    virtual int StepWriteYuy2(const int16_t* audio, int32_t samples, int64_t frameIndex, int64_t samplesDone,
                              int64_t position, const CExportSegment& segment);
    virtual int StepWriteDvSmartCopy(const int16_t* audio, int32_t samples, int64_t samplesDone, int64_t position,
                                     const CExportSegment& segment);
    virtual int StepSmartRenderMc(const int16_t* audio, int32_t samples, int64_t samplesDone, int64_t position,
                                  const CExportSegment& segment, bool newSegment);
    virtual void CheckSplit();
    virtual void SplitIfNeeded(int64_t position);
    virtual void StepWriteVideoFrame(int64_t frameIndex, int64_t position);
    virtual void WriteAudio(int16_t* buffer, int32_t samples, int64_t startSample);
    virtual void PassProprietaryData(int64_t frameIndex);
    virtual void NextOutputFile();
    virtual HRESULT CheckUserCancel();
    virtual bool IsDvAudioSplit() const;
    virtual bool IsFieldBased() const;
    virtual uint32_t GetFrameRequestFlags() const;
    virtual uint32_t GetSegmenterFlags() const;

private:
    bool Job(uint64_t bit) const { return (m_job.ep_ullFlags & bit) != 0; }
    void SetJob(uint64_t bit, bool on);
    int32_t ProjectRate() const;
    int32_t ExportChannels() const { return m_vsi.vsi_nChannels; }
    bool HasAudio() const { return !Job(JOB_NO_AUDIO); }
    void QueryFormat(uint32_t mask);
    void DrawFrame(int64_t position, BITMAPINFOHEADER* target, const char* noFrameText, const char* wrongSizeText);
    void ComputeAudio(PlayUnit& unit, std::vector<int64_t>& queue, const int16_t** buffer, int32_t* samples);
    // The position rounded to the grid of the project's frames (or fields).
    int64_t RoundToFrame(int64_t position, double perFrame = 1.0) const;
    void OpenAudioUnit(PlayUnit& unit, int32_t maxFrames);
    void CloseAudioUnit(PlayUnit& unit);
    int32_t RangeEnd() const { return static_cast<int32_t>(m_rangeStart + m_rangeLength); }
    void ExportDvAudioFirst(const std::string& audioPath);

    ProjektInfo* m_project = nullptr;
    ExportJob m_job{};
    IZQVideoExport* m_exporter = nullptr;
    IZQCompressedVideoExport* m_compressed = nullptr;
    IZQExportFileSplitter* m_splitter = nullptr;
    IZQStatus* m_status = nullptr;
    IZQStillFrameExport* m_still = nullptr;
    IZQExportSettings* m_settings = nullptr;
    IZQExportFrameBuffer* m_frameBuffer = nullptr;
    IZQParameter* m_parameter = nullptr;
    IZQUserInterfaceCallback* m_callback = nullptr;
    std::unique_ptr<CExportSegmenter> m_segmenter;
    std::unique_ptr<CSmartCopier> m_copier;
    FormatInfo m_vsi{};
    int32_t m_width = 0, m_height = 0;
    double m_frameRate = 0.0, m_aspectRatio = 0.0;
    int64_t m_rangeStart = 0, m_rangeLength = 0;
    std::vector<BYTE> m_bitmap, m_secondField; // header and 24-bit bits
    std::vector<BYTE> m_passThrough;           // header and bits of a source frame passed on
    CZQVideoAllocator* m_allocator = nullptr;
    uint64_t m_maxFileSize = 0, m_bytesWritten = 0;
    int32_t m_freeSpaceCountdown = 0;
    bool m_splitPending = false;
    bool m_cancelled = false;
    std::string m_target;
    int64_t m_framesWritten = 0;
    int64_t m_frameIndex = 0;
    double m_mainShare = 1.0, m_firstShare = 0.0;
    bool m_ownProgress = false;
    bool m_progressOpen = false;
    std::unique_ptr<CExportAudioResampler> m_resampler;
    HRESULT m_result;
    std::vector<std::string> m_outputs;
    // The result names the written file and offers to play it.
    bool m_offerOutput = false;
    // The source file a frame could not be drawn from because it is gone
    // from the disk; told to the user with the result.
    std::string m_missingSource;
};
