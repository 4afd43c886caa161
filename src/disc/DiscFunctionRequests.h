// The program services the disc-maker module asks for by number: getting
// ready for an encoding run and tidying up after it, usage counts, bit-rate
// fitting, a desktop link to the disc, and a few questions.
#pragma once

#include <cstdint>
#include <string>

// Request numbers of CBCallFuncNr.
namespace discrequest {
constexpr int kShutDownAfterBurn = 7;
constexpr int kOpenDiscProject = 8;
constexpr int kPrepareEncoding = 9;
constexpr int kFinishEncoding = 10;
constexpr int kCountUsage = 11;
constexpr int kOnlineContent = 12;
constexpr int kPhotoEditorPath = 13;
constexpr int kClearDiscCapture = 14;
constexpr int kComputeShrinkRate = 15;
constexpr int kApplyShrinkRate = 16;
constexpr int kNothing = 32;
constexpr int kPresentationShortcut = 48;
constexpr int kIsMovieOfDisc = 49;
} // namespace discrequest

// The usage report of request 11.
struct TDMUsageInfo {
    uint32_t kind; // 0 recorder, 1 disc, 2 template, 3 feature, 4 icon moved, 5 double layer
    uint32_t word4;
    union {
        struct {
            char version[128];
            char recorderName[64];
            uint32_t recorderTypes;
        } recorder;
        struct {
            uint32_t discType;
            uint32_t doubleLayer;
            uint32_t actionsPresent;
            uint32_t mainMenuChanged;
            uint32_t chapterMenuChanged;
            uint32_t movieAdded;
        } disc;
        char templatePath[260];
    };
};
static_assert(sizeof(TDMUsageInfo) == 268);

// The record of requests 15 and 16.
struct TBitrateRequest {
    uint32_t cbSize;      // 8
    uint32_t resultFlags; // bit 0: the chosen video bit rate is low
};

// The record of request 13.
struct TProgramPathRequest {
    uint32_t cbSize; // the record's size: 24 with this machine's pointers
    char* buffer;
    uint32_t size;
};
static_assert(sizeof(TProgramPathRequest) == 24);

extern "C" int CBCallFuncNr(int number, void* argument);

// While an encoding run is prepared (request 9 to request 10).
bool IsEncodingPrepared();

// The desktop link of the disc (request 48): the path of the link file
// written, "" when none was.
std::string WritePresentationShortcut(const std::string& target, const std::string& discName);

// The placeholder answered for the photo editor when none is installed.
constexpr const char* kPhotoEditorPlaceholder = "Default/PhotoEditor";
