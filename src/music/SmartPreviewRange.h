// Ctrl with the keypad's 1 to 9 makes the range between the start and end
// markers of the current movie that many bars long, snapped to whole bars,
// so that a looped preview covers whole bars. While the movie plays, a
// marker move that would disturb the playback waits for the play position.
#pragma once

#include <cstdint>
#include <mutex>

struct MarkerListEntry;
struct ProjektInfo;

class CSmartPreviewRange {
public:
    virtual ~CSmartPreviewRange() = default;

    bool HandleKey(unsigned key, ProjektInfo* project);
    void Update(int32_t playPosition);
    void Reset();
    int32_t PendingStart() const { return pendingStart_; }
    int32_t PendingEnd() const { return pendingEnd_; }

private:
    int32_t MovedStart(int bars) const;
    int32_t MovedEnd(int bars) const;
    void SetRangeStart(int bars);
    void SetRangeEnd(int bars);
    // The marker moves now, or, while the movie plays and `nowWhilePlaying`
    // is false, the position waits in `pending` for the play position.
    void Place(MarkerListEntry* marker, int32_t position, uint32_t flags, int32_t& pending, bool nowWhilePlaying);
    uint32_t EndMoveFlags() const;

    std::mutex lock_;
    ProjektInfo* project_ = nullptr;
    int32_t pendingStart_ = -1;
    int32_t pendingEnd_ = -1;
};

// The one object, made and destroyed with the program.
void CreateSmartPreviewRange();
void DeleteSmartPreviewRange();
CSmartPreviewRange* GetSmartPreviewRange();
bool HandleSmartPreviewRangeKey(unsigned key, ProjektInfo* project);
void UpdateSmartPreviewRange(int32_t playPosition);
// A bar (four beats) of the project in samples; 88200 without a project.
double BarLengthOf(const ProjektInfo* project);
