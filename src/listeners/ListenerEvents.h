// The events of the program-wide listener registry, one enum per family.
// The families share one space of numbers (object event 1 and project
// event 1 are both removals), so each enum keeps the numbers its senders
// and receivers have always used. An event without a listener operation
// still runs the follow-up of its notify function.
#pragma once

#include <cstdint>

enum class ObjectEvent : int32_t {
    Added = 0,               // files were added to the arrangement
    Removed = 1,             // the object is being freed
    Changed = 3,             // position, length, transition length or drawing flags
    MidiDataDuplicated = 10, // the object is to get its own copy of its MIDI data
    TempoPitchChanged = 11,  // time-stretch, pitch-shift or resample parameters
    StartTrimmed = 12,       // mouse editing of objects
    EndTrimmed = 13,
    Released = 16,       // mouse editing ended without a move or a trim
    CurrentChanged = 19, // became the current object, or was edited

    // Value events (NotifyObjectValueEvent): the value is the effect or
    // curve id the change concerns, -1 for all.
    EffectActivated = 30,
    EffectValueSet = 31,
    EffectDeactivated = 32,
    CurveActivated = 33,
    CurveChanged = 34, // set, changed or deleted
    CurveDeactivated = 35,

    TransitionInserted = 40, // between two objects; the object may be null
    GroupRestored = 46,      // a block operation gave back the group it had set aside
    Grouped = 47,
    BeforeUnlink = 53,     // about to be unlinked from its track
    ChangedByCommand = 54, // a document command changed objects
};

enum class ProjectEvent : int32_t {
    Deleted = 1,
    // Clipboard and insert events carry the source as the other project.
    CopiedToClipboard = 20,
    CutToClipboard = 21, // also sent when a clipboard range was pasted
    ObjectsInserted = 22,
    VideoFormatChanged = 23, // or its window was activated
    Opened = 24,             // opened, or became the loaded project
    Created = 25,
    AudioSettingsChanged = 29, // value 2: the mixer changed a master volume
    ViewStateRecomputed = 36,
    // The two events below are sent without a live project.
    DocumentCreated = 37,
    OpeningFromFile = 38,
    WindowActivated = 39,
    RestoredFromUndo = 41, // by undo or redo
};

// The value the mixer sends with ProjectEvent::AudioSettingsChanged.
constexpr int32_t AUDIO_SETTINGS_MASTER_VOLUME = 2;

enum class PlayStateEvent : int32_t {
    Started = 5,
    Stopped = 6,
    Playing = 7,            // a play unit started running
    EndReached = 8,         // the output ran out of data, or playback wrapped at the loop end
    MainWindowMessage = 28, // the main window received its play-state message
};

enum class MarkerEvent : int32_t {
    Created = 0,
    Deleting = 1,
    TextSet = 2, // by the emotion-music builder
    Changed = 3, // moved, or its data changed
    Moving = 4,  // sent straight to the listeners while a marker is dragged
    Picked = 18, // became the current marker
};

enum class ApplicationStateEvent : int32_t {
    ShowAllMessagesAgain = 51, // forget the user's choices to hide messages
    FocusTitleRequested = 52,  // heard by the quick-title page; sent by nothing yet
};

// Play positions are sent with characters for numbers.
enum class PlayPositionEvent : int32_t {
    Broadcast = '+',    // the play position was published
    BufferPlayed = '-', // the per-buffer update of playback
};

enum class VideoModeEvent : int32_t {
    Changed = 0,
};
