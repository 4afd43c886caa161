// The simulated DV tape deck: a camcorder on IEEE 1394 whose tape is a raw
// DV file (DIF frames one after the other, 625/50 or 525/60 as the frames
// say). Its filter offers the interleaved DV stream on one capture pin and
// answers the tape transport, the device type (a VCR), the time code and
// the absolute track number (12 per frame at 25 fps, 10 at 30) and the
// raw AV/C LOCATE command. The transport runs on the graph clock, one
// frame per frame time: play hands each frame to the running filters,
// wind and rewind move ten frames a step, a step moves one and pauses,
// record pause shows the frame under the head; at either end of the tape
// it stops. Where a frame of the tape cannot be read it stops too, and its
// running filter reports an error abort to the graph. The transport belongs to the device, so it keeps its place
// while filters of the device come and go.
//
// A deck set up for playout also takes interleaved DV on an input pin:
// every whole frame that reaches it is appended to its line file, and the
// deck notes at which of those frames the transport went into record and
// out of it again. Its filter's clock is the graph clock.
//
// The device is entered among the video inputs with a device instance
// naming "1394" and "AVC", as the device lists tell DV devices apart.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct DvDeckSetup {
    std::string tapePath; // empty or unreadable: no tape in the deck
    std::string friendlyName = "ORVEX DV Camcorder";
    std::string linePath{}; // playout: where the frames received go; empty: no input
};

// A change of the transport while frames came in: before frame `frame` of the line file.
struct DvDeckModeChange {
    int frame;
    long mode;
    bool operator==(const DvDeckModeChange&) const = default;
};

class CDvTape;

class CSimulatedDvDeck {
public:
    explicit CSimulatedDvDeck(DvDeckSetup setup);
    ~CSimulatedDvDeck();
    CSimulatedDvDeck(const CSimulatedDvDeck&) = delete;
    CSimulatedDvDeck& operator=(const CSimulatedDvDeck&) = delete;

    const std::string& DisplayName() const { return m_displayName; }
    // The transport's mode and the frame under the head.
    long Mode() const;
    int Frame() const;
    int FrameCount() const;
    // Playout: the frames received so far, and the transport's changes among them.
    int FramesReceived() const;
    std::vector<DvDeckModeChange> ModeChanges() const;

private:
    std::shared_ptr<CDvTape> m_tape;
    std::vector<int> m_entries;
    std::string m_interfaceKey, m_displayName;
};

// The deck the program offers with TEV4_SIMULATED_CAPTURE=1: its tape is
// the file named by TEV4_DV_TAPE, its line file (for playout) the one
// named by TEV4_DV_LINE. Once.
void RegisterStandardDvDeck();
