/*
 * Draws the notes of a MIDI project into a pixel rectangle. The installed painter turns a timeline
 * body into a MidiDrawRecord, DrawMidiObject adds the channel mask, and DrawMidiNotes walks the
 * events once, pairing note-ons with note-offs per channel and key. NotePainter turns samples,
 * keys and velocities into pixels and colours. Event times are in seconds, the visible range in
 * samples, and the comparisons between them in milliseconds.
 */
#include "music/MidiDrawing.h"

#include "audio/ShellServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "music/MidiProjects.h"
#include "views/ObjectDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace {

constexpr uint8_t kSettingsGrooveFromSource = 0x1;
constexpr uint8_t kSettingsAllChannels = 0x2;
constexpr COLORREF kBlack = 0x000000;

// A note of a key: where it started and its velocity, while it sounds.
struct KeyNote {
    bool on = false;
    int32_t x = 0;
    uint8_t velocity = 0;
};
// Two overlapping notes of one key can be held: the newest in sounding, the one it interrupted in
// earlier.
struct KeySlots {
    KeyNote sounding, earlier;
};

// Keeps a reference to the record, which must outlive the painter. The height must be above zero,
// as DrawMidiNotes makes sure before it builds one.
class NotePainter {
public:
    NotePainter(HDC dc, const MidiDrawRecord& r, bool muted, COLORREF mutedColor)
        : m_dc(dc), m_record(r), m_muted(muted), m_mutedColor(mutedColor), m_keys(MidiKeyRangeForHeight(r.height)),
          m_keyHeight(static_cast<double>(r.height) / m_keys.count)
    {
    }
    int32_t Right() const { return m_record.left + m_record.width; }
    int32_t Bottom() const { return m_record.top + m_record.height; }

    // Samples outside the visible range land on the first or last column, and so does an empty
    // range. With left 10, width 100 and samples 0 to 1000, sample 500 gives 60; sample 999 would
    // round to 110, so the last column, 109, caps it.
    int32_t X(double sample) const
    {
        const MidiDrawRecord& r = m_record;
        if (sample < r.firstSample)
            return r.left;
        if (sample >= r.lastSample || r.lastSample <= r.firstSample)
            return Right() - 1;
        const auto x = static_cast<int32_t>(r.left +
                                            (sample - r.firstSample) * r.width / (r.lastSample - r.firstSample) + 0.5);
        return std::min(x, Right() - 1);
    }
    // Keys outside the shown range are drawn at the edge instead of being dropped. At top 0 and
    // height 60 the range starts at key 36 with one pixel per key: key 60 gives 36, key 36 gives
    // 60 and is held at 59, key 100 gives -4 and is held at 0.
    int32_t Y(int key) const
    {
        const auto y = static_cast<int32_t>(Bottom() - (key - m_keys.lowest) * m_keyHeight);
        return std::clamp(y, m_record.top, Bottom() - 1);
    }
    COLORREF Color(uint8_t velocity) const
    {
        // Without a colour table the muted colour serves for every note.
        if (m_muted || !m_record.velocityColors)
            return m_mutedColor;
        // The cap at 127 keeps the index within the table's 128 colours.
        return velocity ? m_record.velocityColors[std::min<int>(velocity, 127)] : kBlack;
    }
    void Fill(int32_t x, int32_t y, int32_t width, COLORREF color) const
    {
        // The strip is two pixels high, from one above y, moved down when that would leave the top
        // of the object.
        const int32_t top = std::max(m_record.top, y - 1);
        const RECT rect{x, top, x + width, top + 2};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(m_dc, &rect, brush);
        DeleteObject(brush);
    }
    // The bar of a note from its start to x; returns where it starts.
    int32_t Bar(const KeyNote& note, int32_t x, int key) const
    {
        const int32_t start = std::max(note.x, m_record.left);
        // The minimum of two pixels keeps very short notes visible, and also covers a start that
        // the groove has moved past the note's end.
        Fill(start, Y(key), std::max(2, x - start), Color(note.velocity));
        return start;
    }
    void Mark(int32_t x, int key) const { Fill(x, Y(key), 1, kBlack); }

private:
    HDC m_dc;
    const MidiDrawRecord& m_record;
    bool m_muted;
    COLORREF m_mutedColor;
    MidiKeyRange m_keys;
    double m_keyHeight;
};

// The groove of the object's settings in source milliseconds, at the MIDI
// project's tempo.
MidiGroove GrooveOf(const ProjektInfo* midi, const PlayListEntry* object, const MidiChannelRecord* settings)
{
    // An object that shows all channels gets an empty groove, as does one without settings.
    if (!settings || (settings->mc_Bytes[0] & kSettingsAllChannels))
        return {};
    const double rate = midi->pi_Periods > 0 ? midi->pi_Periods : 48000;
    // With a rate of 48000, ple_StartSample 96000 and ple_StartZeit 48000, the source start is
    // 2000 ms and the origin 1000 ms; with the groove-from-source bit the origin is 2000 ms.
    const double sourceStart = object->ple_StartSample * 1000.0 / rate;
    // Project time 0 lies at the object's start minus its source start.
    const double origin = settings->mc_Bytes[0] & kSettingsGrooveFromSource
                              ? sourceStart
                              : sourceStart - object->ple_StartZeit * 1000.0 / rate;
    return MakeMidiGroove(midi->pi_BarMeasures[0], midi->pi_BPM, settings->mc_Bytes[1], origin);
}

} // namespace

// Each range but the last is used only when the height exceeds its key count, so a key gets more
// than one pixel: height 100 shows 96 keys from key 24. Heights of 60 and less squeeze 60 keys
// into a pixel or less each.
MidiKeyRange MidiKeyRangeForHeight(int32_t height)
{
    if (height > 120)
        return {0, 120};
    if (height > 108)
        return {12, 108};
    if (height > 96)
        return {24, 96};
    if (height > 84)
        return {24, 84};
    if (height > 72)
        return {36, 72};
    return {36, 60};
}

void DrawMidiObject(HDC dc, ProjektInfo* midi, MidiDrawRecord* record, PlayListEntry* object)
{
    MidiChannelRecord* settings = GetObjectMidiChannels(object, true);
    const uint16_t mask = settings ? static_cast<uint16_t>(settings->mc_Words[0]) : kMidiAllChannels;
    DrawMidiNotes(midi, object, record, dc, mask);
}

void DrawMidiNotes(ProjektInfo* midi, PlayListEntry* object, MidiDrawRecord* record, HDC dc, uint16_t channelMask)
{
    // These early returns leave the record's drawn range unchanged.
    if (!midi || !record || record->height <= 0 || record->width <= 0)
        return;
    const double rate = midi->pi_Periods > 0 ? midi->pi_Periods : 48000;
    const double firstMs = record->firstSample * 1000.0 / rate, lastMs = record->lastSample * 1000.0 / rate;
    const MidiChannelRecord* settings = object ? object->ple_MidiChannels : nullptr;
    const bool allChannels = settings && (settings->mc_Bytes[0] & kSettingsAllChannels);
    const bool muted = object && IsObjectMuted(object);
    NotePainter paint(dc, *record, muted, GetShellServices().GetCommonSkinColor(kMidiMutedSkinColor));
    const MidiGroove groove = object ? GrooveOf(midi, object, settings) : MidiGroove{};

    std::array<std::array<KeySlots, 128>, 16> keys{};
    const MidiEventEntry* events = MidiEvents(midi);
    for (size_t i = 0, n = MidiEventCount(midi); i < n; ++i) {
        const MidiEventEntry& e = events[i];
        const uint8_t status = MidiEventStatus(e);
        if (status == 0xFF)
            continue;
        const int channel = status & 0x0F;
        if (!allChannels && !(channelMask & (1u << channel)))
            continue;
        const double ms = e.me_Time * 1000.0;
        // Stopping here relies on the events being in order of time. Events before the visible
        // range are still read, because a note begun there may reach into it.
        if (ms >= lastMs)
            break;
        const uint8_t kind = status & 0xF0, key = MidiEventData(e, 1) & 0x7F, velocity = MidiEventData(e, 2);
        if (kind != 0x90 && kind != 0x80)
            continue;
        KeySlots& slots = keys[channel][key];
        // A note-on with velocity 0 is treated as a note-off, as MIDI defines it.
        if (kind == 0x90 && velocity) {
            // Only the start is snapped to the groove; the end keeps its recorded time.
            const double start = groove.Snap(ms);
            if (slots.sounding.on)
                slots.earlier = slots.sounding;
            // The sample -1 lies before any visible range that starts at 0 or later, so X puts the
            // start on the left edge.
            slots.sounding = {true, paint.X(start < firstMs ? -1.0 : start * rate / 1000.0), velocity};
            continue;
        }
        if (!slots.sounding.on)
            continue;
        const int32_t x = paint.X(ms < firstMs ? -1.0 : ms * rate / 1000.0);
        const int32_t start = paint.Bar(slots.sounding, x, key);
        // A note-off ends the newest note and the interrupted one sounds on. With starts at x 10
        // and 20 and note-offs at 30 and 50, the first bar runs from 20 to 30 and the second from
        // 10 to 50.
        slots.sounding = slots.earlier;
        if (slots.earlier.on)
            paint.Mark(start, key);
        slots.earlier = {};
    }
    for (auto& channel : keys)
        for (int key = 0; key < 128; ++key) {
            // Notes without a note-off before the end of the visible range are drawn up to the
            // last column.
            for (const KeyNote& note : {channel[key].sounding, channel[key].earlier})
                if (note.on)
                    paint.Bar(note, paint.Right() - 1, key);
        }
    record->drawnFirst = record->firstSample;
    record->drawnLast = record->lastSample;
}

namespace {

// The object's body on the timeline: its visible stretch of the source, at
// the source's own speed, over the body's pixels.
int PaintMidiObject(CDC* dc, ProjektInfo* midi, const TrackViewRect& body, PlayListEntry* object, const ContentPlace&)
{
    // The factor turns timeline positions into source samples: at 2.0, positions 48000 to 96000
    // show samples 96000 to 192000. A factor of zero or less counts as 1.
    const float factor = object ? GetPlayListEntryTimeFactor(object) : 1.0f;
    const double scale = factor > 0 ? factor : 1.0;
    MidiDrawRecord record;
    record.left = body.tv_X;
    record.top = body.tv_Top;
    record.width = body.tv_Width;
    record.height = body.tv_Height;
    record.firstSample = static_cast<int32_t>(std::llround(body.tv_FirstPos * scale));
    record.lastSample = static_cast<int32_t>(std::llround(body.tv_LastPos * scale));
    // Without a main frame the table stays null and Color falls back to the muted colour.
    if (const CMainFrame* frame = GetMainFrame())
        record.velocityColors = frame->GetVelocityColors();
    DrawMidiObject(dc->GetSafeHdc(), midi, &record, object);
    return 0;
}

} // namespace

void InstallMidiObjectPainter() { GetObjectPainters().midi = &PaintMidiObject; }

// Clears the slot whichever painter is in it.
void RemoveMidiObjectPainter() { GetObjectPainters().midi = nullptr; }
