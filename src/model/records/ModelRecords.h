// The records of the arrangement model: projects, samples and tracks,
// objects on tracks, markers, named ranges and the creation parameters.
// They are plain records that every subsystem reads and writes directly;
// each listed record begins with the intrusive list node, and a list is a
// ListHeader followed by its 32-bit element count. Records are cleared to
// zero when allocated, so no field has a default here.
#pragma once

#include "core/List.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <ctime>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
struct AppliedEffectFile;
struct BlockEntry;
struct PageEntry;

// Positions and lengths are signed 32-bit sample counts; this one means an
// endless loop, an open end or "at the end".
constexpr int32_t ENDLESS = 2147483647;

constexpr int MODEL_NAME_LEN = 260;     // file names and paths
constexpr int OBJECT_NAME_LEN = 32;     // ple_Name, 31 characters
constexpr int MARKER_NAME_LEN = 30;     // 29 characters
constexpr int RANGE_SHORT_NAME_LEN = 8; // 7 characters
constexpr int RANGE_LONG_NAME_LEN = 256;
constexpr int SAMPLE_NAME_LEN = 64;
constexpr int VOLUME_NAME_LEN = 64;
constexpr int HARMONY_TEXT_LEN = 32;
constexpr int OBJECT_EFFECT_COUNT = 119;  // per-object effect ids 0..118
constexpr int32_t COLOR_TABLE_SIZE = 768; // an object's colour table: 256 x 3 bytes
constexpr int32_t MEM_BLOCK_SIZE = 32768; // MemBlockSize: bytes per sample block and page
constexpr int32_t OVERVIEW_FACTOR = 128;
// Blocks of a project that the project files carry whole.
constexpr int PI_AUX_RECORD_SIZE = 268;
constexpr int PI_AUX_SLOTS = 6;
constexpr int PI_ATCR_WORDS = 5;
constexpr int PI_MASTER_EFFECT_BLOCK_SIZE = 304 + 5 * 60;
constexpr int PI_SAMPLER_HEADER_SIZE = 36;
constexpr int MARKER_SECOND_TEXT_LEN = 22;
constexpr int MARKER_NUMBER_TEXT_LEN = 16;
constexpr int MARKER_PARAMETER_SIZE = 48;

// Project kinds (pi_Kind).
constexpr int32_t PROJEKT_KIND_WAVE = 1;
constexpr int32_t PROJEKT_KIND_VIP = 2;
constexpr int32_t PROJEKT_KIND_DISC = 4;

// Media flags (si_MediaFlags, pi_MediaFlags, creation records).
constexpr uint32_t MF_MEMORY = 0x01;
constexpr uint32_t MF_FILE = 0x02;
constexpr uint32_t MF_EXISTS = 0x04; // creation records only
constexpr uint32_t MF_MIDI = 0x08;
constexpr uint32_t MF_VIDEO = 0x10;
constexpr uint32_t MF_WAVEFILE = 0x20;
constexpr uint32_t MF_MONO = 0x40;
constexpr uint32_t MF_STEREO = 0x80;
constexpr uint32_t MF_TRACK_M = 0x200;
constexpr uint32_t MF_TRACK_L = 0x800;
constexpr uint32_t MF_TRACK_R = 0x1000;
constexpr uint32_t MF_PICTURE = 0x2000;
constexpr uint32_t MF_EFFECT = 0x4000;
constexpr uint32_t MF_TITLE = 0x10000;
constexpr uint32_t MF_TRACK = 0x8000000;
constexpr uint32_t MF_OPEN_WAVE = 0x10000000;
// No file of its own; on an audio sample project the same bit means the
// audio is read through a compressed-audio reader.
constexpr uint32_t MF_NO_OWN_FILE = 0x20000000;
constexpr uint32_t MF_AUDIO_MASK = 0x23;
constexpr uint32_t MF_VISUAL_MASK = 0x2010;
constexpr uint32_t MF_VIDEO_PICTURE_TITLE_MASK = 0x12010;
constexpr uint32_t MF_FREE_LENGTH_MASK = 0x16000;
constexpr uint32_t MF_TRACK_MEDIA = MF_TRACK | MF_STEREO; // every track of an arrangement

// A set of effect ids as four 32-bit words (id n is bit n % 32 of word n / 32;
// ids 0..127 fit, 0..118 are used). A plain value: copied, compared and
// combined with the usual set operations.
struct CEffFlags {
    uint32_t words[4];

    static constexpr CEffFlags FromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
    {
        return CEffFlags{{w0, w1, w2, w3}};
    }
    // The set holding only id n: empty for n below 0, and for n of 128 or
    // more with a trace.
    static CEffFlags FromFlagNumber(int32_t n);
    // Clears the set, then stores the value as word `index` (an index outside
    // 0..3 leaves the set empty, with a trace).
    void SetWord(uint32_t value, int32_t index);

    bool IsSet(int id) const { return id >= 0 && id < 128 && (words[id / 32] >> (id % 32)) & 1u; }
    void Set(int id)
    {
        if (id >= 0 && id < 128)
            words[id / 32] |= 1u << (id % 32);
    }
    void Clear(int id)
    {
        if (id >= 0 && id < 128)
            words[id / 32] &= ~(1u << (id % 32));
    }
    CEffFlags Intersect(const CEffFlags& o) const
    {
        return FromWords(words[0] & o.words[0], words[1] & o.words[1], words[2] & o.words[2], words[3] & o.words[3]);
    }
    CEffFlags Union(const CEffFlags& o) const
    {
        return FromWords(words[0] | o.words[0], words[1] | o.words[1], words[2] | o.words[2], words[3] | o.words[3]);
    }
    CEffFlags Complement() const { return FromWords(~words[0], ~words[1], ~words[2], ~words[3]); }
    void IntersectWith(const CEffFlags& o) { *this = Intersect(o); }
    void Add(const CEffFlags& o) { *this = Union(o); }
    void AddFrom(const CEffFlags& o) { Add(o); }
    void Remove(const CEffFlags& o) { *this = Intersect(o.Complement()); }
    bool Equals(const CEffFlags& o) const
    {
        return words[0] == o.words[0] && words[1] == o.words[1] && words[2] == o.words[2] && words[3] == o.words[3];
    }
    bool operator==(const CEffFlags& o) const { return Equals(o); }
    uint32_t Any() const { return words[0] | words[1] | words[2] | words[3]; }
    bool Intersects(const CEffFlags& o) const { return Intersect(o).Any() != 0; }
};
// The process-wide empty set.
inline constexpr CEffFlags EMPTY_EFFECT_SET = CEffFlags::FromWords(0, 0, 0, 0);

// The block of the project between its start and end marker: in an
// arrangement with the tracks it spans, in a wave project with the value
// bounds it spans.
struct RangeInfoRecord {
    int32_t ri_Left; // the play cursor and the start of the range
    int32_t ri_Right;
    union {
        int32_t ri_FirstTrack;
        int32_t ri_Top;
    };
    union {
        int32_t ri_LastTrack;
        int32_t ri_Bottom;
    };
    int32_t ri_Words[4];
};

// Music information of the project's material ("PI PaKo" block).
struct PakoBlock {
    int32_t pako_Version;
    COLORREF pako_BG; // 0xFFFFFFFF = default
    COLORREF pako_FG;
    COLORREF pako_TextColor;
    int32_t pako_BPM_Integer;
    int32_t pako_BPM_Fraction;
    int32_t pako_BarMeasures[2];
    uint16_t pako_IconNumber;
    char pako_Harmony[HARMONY_TEXT_LEN];
    char pako_InstGroup[30];
    char pako_InstSubGroup[30];
    int32_t pako_TsAlgoInfo;
    int32_t pako_BPM_Int_Patch_Ovx;
    int32_t pako_BPM_Frc_Patch_Ovx;
    char pako_Harmony_Patch_Ovx[32];
    int32_t pako_Words[4];
    int32_t pako_BPM_Int_Patch_Auto;
    int32_t pako_BPM_Frc_Patch_Auto;
};

// Where a movie's preview picture comes from (tmpd) and the picture itself
// (tmbi, tmbd). Until the picture is made into a video frame it is kept as
// its bitmap header followed by its pixel rows (std::malloc, freed with the
// project).
constexpr int32_t PREVIEW_AUTOMATIC = 0; // the movie's first frame that is not black
constexpr int32_t PREVIEW_PICTURE_FILE = 1;
constexpr int32_t PREVIEW_POSITION = 2; // the movie's frame at pt_Position
struct MoviePreviewSettings {
    void* pt_Picture;
    uint32_t pt_PictureSize;
    int32_t pt_Position;
    char pt_FileName[260]; // the picture file of PREVIEW_PICTURE_FILE
    int32_t pt_Mode;
    uint32_t pt_Flags; // THUMBNAIL_PICTURE_PENDING: the picture still has to be made
};

// A disc project's menu entry of a movie (also the DTIO record).
struct DiscEntryRecord {
    int32_t value1;
    int32_t value2;
    char text[128];
    int32_t value3;
};

// One event of a MIDI project's event array (pi_MidiArray): words 0 and 1
// hold whole seconds and milliseconds of the time in their low 16 bits, the
// high half of word 1 the file track; word 2 holds status and data1..3 from
// its low byte up, word 3 a value saved with the event. me_SecondTime is
// the position in quarter notes.
struct MidiEventEntry {
    int32_t me_Words[4];
    double me_Time; // seconds
    double me_SecondTime;
    int32_t me_More[4];
};

// Per view: a pixel rectangle of a track tied to a time range. The strip of
// a track is one; the drawing derives the rectangles of its content area,
// objects and object bodies from it (views/TrackViewGeometry.h).
struct TrackViewRect {
    int32_t tv_FirstPos; // the position shown at the left edge (samples)
    int32_t tv_LastPos;  // the position shown at the right edge
    int32_t tv_Top;
    int32_t tv_Height;
    uint32_t tv_Flags; // TV_STATE_* below
    int32_t tv_X;
    int32_t tv_Width;
    int32_t tv_ValueTop; // the value shown at the top edge (sample values for waveforms)
    int32_t tv_ValueBottom;
    int32_t tv_HeaderWidth; // the track header at the left of a whole strip
    int32_t tv_Level;       // TV_LEVEL_* below
    int32_t tv_Origin;      // TV_ORIGIN_* below
    int32_t tv_ViewIndex;
    int32_t tv_LevelFlags; // the flags the rectangle was derived with
    // The value and time ranges as they were when the strip was last drawn.
    int32_t tv_DrawnValueTop;
    int32_t tv_DrawnValueBottom;
    int32_t tv_DrawnFirstPos;
    int32_t tv_DrawnLastPos;
    int32_t tv_DrawnExtra;    // cleared when the strip is drawn
    int32_t tv_IsCurrentView; // 1 in the project's current view slot
};

// Strip state (tv_Flags).
constexpr uint32_t TV_STATE_REDRAW = 0x2; // the strip must be redrawn in this view
constexpr uint32_t TV_STATE_FAST = 0x4;   // the strip was last drawn in fast mode

// Levels of a view rectangle: the whole strip with its header, its content
// area, an object inside the content area, the body of an object.
constexpr int32_t TV_LEVEL_STRIP = 1;
constexpr int32_t TV_LEVEL_CONTENT = 2;
constexpr int32_t TV_LEVEL_OBJECT = 3;
constexpr int32_t TV_LEVEL_BODY = 4;
// Origins: view coordinates, relative to the strip, relative to the object.
constexpr int32_t TV_ORIGIN_VIEW = 1;
constexpr int32_t TV_ORIGIN_STRIP = 2;
constexpr int32_t TV_ORIGIN_OBJECT = 3;

// The gadgets the arranger draws in each view without child windows
// (views/ViewGadgets.h, views/ViewButtons.h).
class CDIB;

// A scroll or notification gadget: its pixels and the range it stands for.
struct ViewGadget {
    TrackViewRect vg_Rect;
    uint32_t vg_Flags; // VIEW_GADGET_HIGHLIGHT
};
constexpr uint32_t VIEW_GADGET_HIGHLIGHT = 0x1;

constexpr int32_t VIEW_BUTTON_CAPTION_LEN = 288;

// A button of a view; its pictures belong to the view setup, and one that
// is missing lets the button be drawn from its colours.
struct ViewButton {
    int32_t vb_X;
    int32_t vb_Width;
    int32_t vb_Y;
    int32_t vb_Height;
    uint32_t vb_Flags; // VIEW_BUTTON_* below
    COLORREF vb_FillOn;
    COLORREF vb_FillOff;
    char vb_Caption[VIEW_BUTTON_CAPTION_LEN];
    CDIB* vb_PictureOn;
    CDIB* vb_PictureOn2;
    CDIB* vb_PictureDisabled;
    CDIB* vb_PictureOff;
    CDIB* vb_PictureHoverFrame;
    CDIB* vb_PictureOnHover;
    CDIB* vb_PictureOffHover;
    const int32_t* vb_OwnerEnabled; // the owner's enabled word; 0 there greys the caption
};

constexpr uint32_t VIEW_BUTTON_ON = 0x1;
constexpr uint32_t VIEW_BUTTON_ON2 = 0x2;         // the second on state
constexpr uint32_t VIEW_BUTTON_TRANSPARENT = 0x4; // pictures keep 0xFF00FF transparent
constexpr uint32_t VIEW_BUTTON_HOVER = 0x20;      // the mouse is over the button
constexpr uint32_t VIEW_BUTTON_HOVER_PICTURES = 0x80;
constexpr uint32_t VIEW_BUTTON_DISABLED = 0x200;

constexpr int32_t VIEW_BUTTON_COUNT = 8;
constexpr int32_t VIEW_GADGET_COUNT = 6; // per view v: v notifies, v + 3 scrolls
constexpr size_t PROJECT_TITLE_LEN = 104;

// The moment of the event a project's movie shows, as the user typed it and
// as it was recognised; copied as a whole.
constexpr int PROJECT_DATE_TEXT_LEN = 128;
constexpr uint32_t PROJECT_DATE_NONE = 1u << 0;         // stands for no date (the field shows the placeholder)
constexpr uint32_t PROJECT_DATE_UNRECOGNISED = 1u << 1; // the user accepted a text that is no date
struct ProjectDateInfo {
    int64_t ticks; // CDateTime ticks; -1 (all bits set): no date
    char text[PROJECT_DATE_TEXT_LEN];
    uint32_t flags;
    uint32_t reserved;

    // No date is told by both 32-bit halves of the ticks being all ones.
    bool HasNoDate() const
    {
        return static_cast<uint32_t>(ticks) == 0xFFFFFFFFu && static_cast<uint32_t>(ticks >> 32) == 0xFFFFFFFFu;
    }
};
// A record without date, text or flags.
constexpr ProjectDateInfo kNoProjectDate{-1, {}, 0, 0};

struct ProjektInfo : ListNode {
    char pi_FileName[MODEL_NAME_LEN];
    ListHeader pi_SampleInfoList; // samples (wave project) or tracks (arrangement)
    int32_t pi_SampleInfoCount;
    ListHeader pi_MasterTrackList;
    int32_t pi_MasterTrackCount;
    ListHeader pi_RangeList;
    int32_t pi_RangeCount;
    ListHeader pi_CursorList;
    int32_t pi_CursorCount;
    struct MarkerListEntry* pi_CurrentCursor;
    ListHeader pi_UndoPIList;
    int32_t pi_UndoPICount;
    int32_t pi_UndoIndex;
    union { // per view slot: first track shown and the end of the band shown
        int32_t pi_ShownTracks[3][2];
        struct {
            int32_t pi_FirstVisibleTrack[3];
            int32_t pi_EndVisibleTrack[3];
        };
    };
    int32_t pi_ViewCount;
    int32_t pi_ActiveView; // the current view slot
    int32_t pi_DrawMode;
    int32_t pi_Size;
    int32_t pi_BytesPerSample;
    int32_t pi_Kind;
    uint32_t pi_MediaFlags;
    int32_t pi_Periods;
    int32_t pi_BarMeasures[2];
    double pi_BPM;
    double pi_BPMInitial;
    double pi_BPMAdaptRealtime;
    double pi_BPMMultipleToVIP;
    // Tempo matching of a wave project to its arrangement, and the sync
    // references of material shot together (-1: none).
    double pi_StretchFactor;
    double pi_SyncOffset;
    int32_t pi_AdaptionWord;
    int32_t pi_SyncRef;
    int32_t pi_SyncRef2;
    int32_t pi_SyncPos;
    int32_t pi_SyncTime;
    int32_t pi_TicksPerBeat;
    double pi_SamplesPerUnit;
    float pi_BPMRaster;
    int32_t pi_RasterOn;
    int32_t pi_SnapMode;
    int32_t pi_RasterDivision;
    int32_t pi_TimeUnit;
    uint32_t pi_ViewFlags;
    // Two objects the project keeps referring to (with PI_VIEW_KEEPS_OBJECTS);
    // undo and redo find them again by their serial numbers. Null when unset.
    PlayListEntry* pi_KeptObjects[2];
    char pi_DirName[MODEL_NAME_LEN];
    RangeInfoRecord RangeInfo; // the marked block, mirrored by the start and end markers
    uint8_t pi_UserNamed;
    int32_t pi_ChangeCount;
    int32_t pi_BackupCopyCounter; // of a disc project: the next numbered automatic backup, 0..9
    uint32_t pi_Flags;
    uint32_t pi_VideoFlags;
    void* pi_View;        // the project's view (views subsystem), null when not shown
    void* pi_FrameWindow; // the project's frame window (views subsystem)
    int32_t pi_VideoStandard;
    const void* pi_VideoStandardRow; // the row of the video standards table
    time_t pi_CreationTime;
    time_t pi_ModificationTime;
    int32_t pi_ShiftBits;
    // Resources of a wave project's video display (released by DeleteProjekt).
    void* pi_VideoReader;
    void* pi_DrawDib[2];
    void* pi_BitmapCache;
    void* pi_Jpeg2000State;
    void* pi_ReaderFrameBuffer;
    void* pi_VideoBuffer;
    int32_t pi_Res[2]; // width, height
    double pi_AspectRatio;
    double pi_FrameRate;
    int32_t pi_VideoDefaults[4];
    // The TV-safe area: margins left, top, right, bottom in half percent,
    // and whether objects keep inside it.
    int32_t pi_SafeAreaMargins[4];
    uint8_t pi_SafeAreaOn;
    uint32_t pi_VideoDefaultFlags;
    // RIFF INFO texts of the project's media file (AllocMem category 12,
    // null when absent, freed with the project).
    char* pi_InfoComment;
    char* pi_InfoSoftware;
    char* pi_InfoCopyright;
    char* pi_InfoName;
    char* pi_InfoSubject;
    char* pi_InfoKeywords;
    char* pi_InfoEngineer;
    char* pi_InfoTechnician;
    char* pi_InfoArtist;
    // The media texts of the file the project's sound came from, as its tag
    // gave them: title, artist, album (AllocMem category 12, null when
    // absent, freed with the project).
    char* pi_MediaTitle;
    char* pi_MediaArtist;
    char* pi_MediaAlbum;
    void* pi_ToolTip; // the view's tooltip control, stored as its IZQMenuToolTip*
    PakoBlock pi_Pako;
    void* pi_MidiArray; // accounting category 16
    uint32_t pi_MidiArraySize;
    ListHeader pi_MidiProjects;
    int32_t pi_MidiProjectCount;
    char pi_VolumeName[VOLUME_NAME_LEN];
    // A second drive the project names (its letter, 0 none): the CD drive its
    // material is read from when its first track carries SI_TRACK_ON_SECOND_DRIVE
    // and its folder lies on another drive.
    char pi_SecondDrive;
    uint32_t pi_StateFlags;
    char pi_InitialFileName[MODEL_NAME_LEN];
    char pi_OriginalFileNameForHDP[MODEL_NAME_LEN];
    char pi_SourceFileName[MODEL_NAME_LEN];
    struct {
        int32_t sf_Index[2]; // -1 at creation
        int32_t sf_Setting;  // copied with the tempo block of an object copy
        void* sf_Module;     // freed with the project
    } pi_SourceFileRecord;
    char pi_ParentVideoFilePath[MODEL_NAME_LEN];
    char pi_RecordedAudioFilePath[MODEL_NAME_LEN];
    int32_t pi_RecordedAudioRange[2]; // the part of the recorded audio the video uses
    uint32_t pi_RecordingSourceValue; // the source value of the recording the media came from
    void* pi_DiscHeap[6];             // heap blocks freed with the project
    void* pi_DiscData;
    int32_t pi_DiscChangeCount;
    ListHeader pi_DspMarkerList;
    int32_t pi_DspMarkerCount;
    // The "Beat" markers the beat detection counted after it last placed
    // them; 3 or more make the project beat material for the tempo effect.
    int32_t pi_BeatMarkerCount;
    void* pi_PreviewFrame; // IZQVideoFrame
    MoviePreviewSettings pi_Thumbnail;
    ProjectDateInfo pi_ProjectDate;
    int32_t pi_VolumeChoice; // of the project properties: 0 normal, 1 lower, 2 lowest
    ListHeader pi_PlaceHolderList;
    int32_t pi_PlaceHolderCount;

    // Words that CreateProjekt sets to fixed values and other subsystems own.
    int32_t pi_FilesAreNew;
    int32_t pi_ViewWords[3];
    int32_t pi_ViewSetting; // 15 at creation
    int32_t pi_Indexes[4];  // -1 at creation
    int32_t pi_CopyNumber;

    // Fields of other subsystems (views, playback, disc, music, video).
    int32_t pi_MultiLineView;
    int32_t pi_CurrentAudioTrack; // the track of the last right-clicked object; -1 none
    int32_t pi_ShowGrid;
    int32_t pi_FullRedraw; // every track is marked for a full redraw of the views
    int32_t pi_RasterType;
    double pi_GridLength;
    int32_t pi_GridOrigin;
    int32_t pi_GridDivision;
    int32_t pi_PlayMode;
    int32_t pi_ExtraFlags;
    int32_t pi_DataChanged;
    int32_t pi_HarmonyKey;
    int32_t pi_HarmonyVariant;
    int32_t pi_HarmonyShift;
    uint32_t pi_Flags2;
    void* pi_TVRecorderData;
    ViewGadget pi_Gadgets[VIEW_GADGET_COUNT];
    char pi_Title[PROJECT_TITLE_LEN]; // shown by the view window
    ViewButton pi_ViewButtons[VIEW_BUTTON_COUNT][3];

    // The project words and blocks that the project files carry in their
    // places (SVIP, PROI, mpri, atcr, baup, ofnm and the master chunks);
    // other features own their meaning.
    int32_t pi_NewProjectKind;
    int32_t pi_FileVersion;    // of the file the project was read from
    int32_t pi_MediaFileIndex; // the file number the project writer gave this media
    int32_t pi_LevelSource;    // 1 in projects from CreateProjekt
    DiscEntryRecord pi_DiscEntry;
    uint32_t pi_DiscEntryFlags;
    int32_t pi_WordA; // 2 at creation and after every read
    int32_t pi_ProjectViewWords[2];
    int32_t pi_WordB; // 4 at creation
    double pi_ValueC;
    int32_t pi_WordD, pi_WordE, pi_WordF, pi_WordG, pi_WordH, pi_WordI, pi_WordJ, pi_WordK;
    uint32_t pi_LevelFlags;
    float pi_Levels[4]; // linear factors, 1.0 at creation
    char pi_ProjectText1[16];
    char pi_ProjectText2[128];
    int32_t pi_SettingsWords[6];
    int32_t pi_SaveTime; // time_t of the last save
    char pi_BaseFileName[MODEL_NAME_LEN];
    uint32_t pi_AuxRecordsUsed; // bit n: slot n holds a record
    uint8_t pi_AuxRecords[PI_AUX_SLOTS][PI_AUX_RECORD_SIZE];
    int32_t pi_AtcrWords[PI_ATCR_WORDS];
    int32_t pi_BackupWord;
    uint8_t pi_MasterEffects[PI_MASTER_EFFECT_BLOCK_SIZE];
    uint8_t pi_SamplerHeader[PI_SAMPLER_HEADER_SIZE]; // head of the smpl chunk
    int32_t pi_MidiProjectNumber;                     // of an entry of pi_MidiProjects, 1-based
    void* pi_MixState;                                // the audio engine's mixer state, freed by ReleaseProjectMixing
    int32_t pi_OutputRouting;                         // 1: every track plays on every output device
    int32_t pi_MixAllTracks;                          // 1 from CreateProjekt: the mixer plays every track
    void** pi_AudioFX;                                // the master's two effect slots (arrangements)
    void* pi_Mixer; // an arrangement's mixer console (mixer/ProjectMixer.h), made and freed by the mixer
    int32_t pi_AudioFXCount;
    // A video plug-in's source project: its description, library and entry
    // (video/VfxPluginHost.h), freed by ReleaseProjectVfxPlugin.
    void* pi_VfxPlugin;
    // Of a MIDI project (music/MidiProjects.h): its counts, the project it was
    // copied from, and how many clean-up passes in a row found it unused.
    int32_t pi_MidiTrackCount;
    int32_t pi_MidiUsedTracks;
    int32_t pi_MidiNoteCount;
    ProjektInfo* pi_MidiOrigin;
    int32_t pi_MidiUnusedPasses;
    // The first view's window as it was when its draw-mode family was left:
    // slot 0 the arranger modes, slots 1 and 2 the storyboard windows (see
    // views/ViewState.h).
    int32_t pi_SavedViewStates[3][6];
    // Of an arrangement (model/Undo.h): the undo copy that holds what its
    // file holds, or none. A copy's own pi_ChangeCount is its owner's count
    // when the owner last held what the copy holds.
    ProjektInfo* pi_FileUndoCopy;
};

// Project flags (pi_Flags).
constexpr uint32_t PI_FLAG_EDITED_OUTSIDE = 0x1; // a picture open in another program: its file is watched
constexpr uint32_t PI_FLAG_OUTPUT_RECORDING = 0x800;
constexpr uint32_t PI_FLAG_UNCHANGED = 0x10;            // a media project not changed since it was read
constexpr uint32_t PI_FLAG_LOCKED = 0x10;               // the same bit on a project the user locked
constexpr uint32_t PI_FLAG_PARENT_VIDEO = 0x2000000;    // pi_ParentVideoFilePath is set
constexpr uint32_t PI_FLAG_KEEP_FILES = 0x1000;         // its files stay when it is closed (found or loaded for a file)
constexpr uint32_t PI_FLAG_RECORDED_AUDIO = 0x20000000; // pi_RecordedAudioFilePath names the sound of the video
constexpr uint32_t PI_FLAG_NO_ESCAPE = 0x10000000;      // Escape does not stop its playback
constexpr uint32_t PI_FLAG_FROM_CD = 0x80000000;        // a wave project copied from an audio CD track

// Project state flags (pi_StateFlags).
constexpr uint32_t PI_STATE_NO_HEADER_WRITE = 0x01;
// An undo copy taken for a dialog; on a MIDI media project the same bit
// means its MIDI data is kept by the project writer.
constexpr uint32_t PI_STATE_DIALOG_SNAPSHOT = 0x08;
constexpr uint32_t PI_STATE_PLACE_HOLDERS_APPLIED = 0x200;
constexpr uint32_t PI_STATE_CLOSE_MARK = 0x400;
constexpr uint32_t PI_STATE_CHANGED = 0x800;
constexpr uint32_t PI_STATE_MARKED_MEDIA = 0x8000; // an object of the media carries PLE2_MARKS_MEDIA
// A disc menu; closing a project with this bit does not add it to the
// recent files.
constexpr uint32_t PI_STATE_DISC_MENU = 0x20000;
// Closing keeps the project open (its frame window asked for it); on a disc
// menu the same bit means the menu is to be saved.
constexpr uint32_t PI_STATE_KEEP_OPEN = 0x40000;
constexpr uint32_t PI_STATE_KEEP_MOVIE_NAME = 0x4000000; // of the disc project: no renaming on save
// Of a movie: its MIDI projects are not cleaned up while this bit is set.
constexpr uint32_t PI_STATE_MIDI_PURGE_LOCK = 0x4000000;
// Of a MIDI project: tempo changes leave its event times alone.
constexpr uint32_t PI_STATE_MIDI_KEEP_TIMES = 0x4;
// Of a MIDI project: the last use count found no object playing it.
constexpr uint32_t PI_STATE_MIDI_UNUSED = 0x1000000;
constexpr uint32_t PI_STATE_CHANGE_BITS = 0x80080000;
constexpr uint32_t PI_STATE_SONG_WIZARD_BUSY = 0x100000; // the song wizard builds a song in it

// Flags of other subsystems (pi_ExtraFlags).
constexpr int32_t PI_EXTRA_NOT_ON_DISC = 0x200; // left out of the disc project
constexpr int32_t PI_EXTRA_SAVE_PENDING = 0x100000;
constexpr int32_t PI_EXTRA_DISC_MOVIE = 0x200000; // loaded from a disc project
constexpr int32_t PI_EXTRA_LOADING = 0x4000000;   // the movie is being loaded

// Second project flags (pi_Flags2).
constexpr uint32_t PI_FLAG2_MIDI_PROJECT = 0x8;   // held in a movie's pi_MidiProjects
constexpr uint32_t PI_FLAG2_GROWING = 0x10;       // the media file is still being written
constexpr uint32_t PI_FLAG2_REPLACED = 0x20000;   // a movie being replaced (left alone by "close all")
constexpr uint32_t PI_FLAG2_ON_DISC = 0x800;      // restored from a disc and edited there
constexpr uint32_t PI_FLAG2_DISC_MOVIE = 0x40000; // a movie of the disc project, which keeps it

// View flags (pi_ViewFlags).
constexpr uint32_t PI_VIEW_NO_LOOP = 0x08;       // playback does not loop
constexpr uint32_t PI_VIEW_KEEPS_OBJECTS = 0x80; // pi_KeptObjects survive undo and redo

// Thumbnail flags (pt_Flags).
constexpr uint32_t THUMBNAIL_PICTURE_PENDING = 0x1; // the picture still has to be made

// The file-sample extension record (si_Extension).
struct FileSampleExtension {
    char fsi_Name[MODEL_NAME_LEN];
    int64_t fsi_CurrentPos;
    int64_t fsi_DataOffset;
    HMMIO fsi_File;
    MMCKINFO fsi_RiffChunk;
    MMCKINFO fsi_FmtChunk;
    MMCKINFO fsi_DataChunk;
    struct {
        uint16_t wFormatTag;
        uint16_t nChannels;
        uint32_t nSamplesPerSec;
        uint32_t nAvgBytesPerSec;
        uint16_t nBlockAlign;
        uint16_t wBitsPerSample;
    } fsi_Format;
    int64_t fsi_LastWriteTime;
    void* fsi_Reference;
    uint32_t fsi_ReferenceKind;
    void* fsi_Reader;    // decoder of a compressed source
    void* fsi_ExtraData; // extra chunks written when the file is finished
    uint32_t fsi_ExtraSize;
    int32_t fsi_PendingWrite;
    int32_t fsi_Opened;          // an existing wave file, not made by us
    int64_t fsi_OpenedDataBytes; // the size its header gives its data chunk
    uint32_t fsi_ReaderKind;     // kind of the attached reader (fsi_Reader), 0 none
};

struct SampleInfo : ListNode {
    ListHeader si_Blocks; // BlockEntry, in sample order
    int32_t si_BlockCount;
    int64_t si_Size; // sample values (frames x channels)
    int32_t si_BytesPerSample;
    int32_t si_FileBytesPerSample;
    int32_t si_Bits;
    int32_t si_MinValue;
    int32_t si_MaxValue;
    uint32_t si_MediaFlags;
    int32_t si_Rate;
    int32_t si_Channels;
    int32_t si_OverviewLevel;
    int32_t si_Users;
    SampleInfo* si_Overview; // the overview sample of this one, null when none
    TrackViewRect si_Views[3];
    void* si_TempDC;
    void* si_TempBitmap[3];
    uint8_t si_OverviewState;
    FileSampleExtension* si_Extension;
    ListHeader si_PlayListEntryList; // objects of a track, by start time
    int32_t si_PlayListEntryCount;
    ListHeader si_ParkedList; // objects parked during an edit
    int32_t si_ParkedCount;
    char si_Name[SAMPLE_NAME_LEN];
    uint32_t si_Flags; // one word for samples and tracks: the SI_ bits below
    int32_t si_TrackNumber;
    struct {
        uint8_t ts_Colors[4]; // 255 at creation
        int32_t ts_Level;     // 0x7fff at creation
        uint32_t ts_EffectFlags;
        int32_t ts_EffectIndex;               // -1 at creation
        int32_t ts_Word;                      // 4 at creation
        void* ts_MixRecordSelf;               // self-pointer of the embedded mixer record, set once it is filled
        alignas(8) uint8_t ts_MixRecord[512]; // the mixer's track record (audio engine)
    } si_TrackSettings;
    int32_t si_RedrawTrack;
    int32_t si_RedrawAll;
    // The picture at the left of the strip (views/TrackHeaders.h), owned by
    // the view setup; null without one.
    struct TrackHeader* si_Header;
    uint32_t si_HeaderWord; // TRACK_HEADER_REDRAW
    // The big cursor over the strip (left -1 without one) and the x of the
    // play-cursor line last drawn (views).
    RECT si_BigCursorRect;
    int32_t si_LastLineX;
    uint32_t si_FurtherFlags;
    // The track's transition flag: while set, a press between two of its
    // objects in the arranger opens the arranger's own transition menu.
    int32_t si_TransitionFlag;

    // Engine fields.
    ListHeader si_VPointerList;
    int32_t si_VPointerCount;
    uint32_t si_ErrorFlags;
    void* si_VideoData;
    void* si_OwnedBuffer;
    // Fields of the mixer and playback.
    uint32_t si_OutputState;
    int32_t si_OutputDevice;
    int32_t si_TrackLevel;
    void* si_MixState; // the audio engine's mixer state of a track

    // Track settings the project files carry (trci and the old settings
    // chunks). Track flags 1 is si_Flags, the word the model and the mixer
    // share; the other two track flag words are si_TrackFlags2 and
    // si_TrackFlags3. The track volume (-32768..32767) is si_TrackLevel.
    uint32_t si_TrackFlags2;
    uint32_t si_TrackFlags3;
    int32_t si_TrackWords[8]; // track words 1..8
    int32_t si_TrackEffectWord;
    CEffFlags si_TrackFX;   // the track's effect set
    float si_EqBands[3][4]; // equaliser bands 1..3 (16 bytes each)
    uint8_t si_EchoSettings[28];
    uint8_t si_CompressorSettings[116];
    // The track's current effect call record of a plug-in transition mix,
    // freed by ReleaseTrackVideoPlugin.
    void* si_EffectCallRecord;
    // A record track's (SI_TRACK_ARMED) recording: its channel mode
    // (SI_RECORD_MONO or SI_RECORD_STEREO; 0 before one was chosen), a state
    // word (0: free for a new recording) and the file name of its take project.
    int32_t si_RecordChannelMode;
    int32_t si_RecordState;
    char si_TakeFileName[MODEL_NAME_LEN];
};

// Sample and track flags (si_Flags; a track's flags 1 in the project files).
// A new sample or track starts with 0x3000, so a new track processes the end
// fades of its objects.
constexpr uint32_t SI_MUTED = 0x01;
constexpr uint32_t SI_TRACK_ON_SECOND_DRIVE = 0x02; // a track of the project's second drive (pi_SecondDrive)
constexpr uint32_t SI_TRACK_SOLO = 0x4;
constexpr uint32_t SI_TRACK_SOLO_MUTED = 0x10; // muted because another track is soloed
constexpr uint32_t SI_LOCKED = 0x40;
constexpr uint32_t SI_TRACK_ARMED = 0x100; // armed for recording
constexpr uint32_t SI_TRACK_END_FADES = 0x1000;
constexpr uint32_t SI_NEW = 0x3000;
constexpr uint32_t SI_TRACK_INVERT_LEFT = 0x10000;
constexpr uint32_t SI_NOT_WRITABLE = 0x20000; // no file of its own, a read-only medium or a conversion source
constexpr uint32_t SI_TRACK_SHOWS_INPUT = 0x10000000;
constexpr uint32_t SI_TRACK_RECORD_RAM = 0x20000000; // a record track records into memory (clear: hard disk)

// Record channel modes of a record track (si_RecordChannelMode).
constexpr int32_t SI_RECORD_STEREO = 4;
constexpr int32_t SI_RECORD_MONO = 8;

// Overview state (si_OverviewState).
constexpr uint8_t SI_SAVED_MUTE = 0x02; // the mute of a track before solo muted it
constexpr uint8_t SI_OVERVIEW_TO_BUILD = 0x40;

// Further flags (si_FurtherFlags).
constexpr uint32_t SI_FURTHER_LINKED = 0x10;
constexpr uint32_t SI_FURTHER_KEPT_IN_UNDO = 0x60;

// Read errors of a sample (si_ErrorFlags).
constexpr uint32_t SI_ERROR_SILENT = 0x4;
constexpr uint32_t SI_ERROR_SILENT2 = 0x8;

// One memory block of a sample (si_Blocks).
struct BlockEntry : ListNode {
    void* be_Data;     // memory of a memory block, or of the page that holds it
    int32_t be_Length; // bytes, at most MEM_BLOCK_SIZE
    int32_t be_FirstSample;
    int32_t be_EndSample; // exclusive
    uint32_t be_Flags;    // 0x1 memory block, 0x4 no valid file data yet
    PageEntry* be_Page;
    int64_t be_PhysStart; // memory bytes (value index x bytes per value)
    int64_t be_PhysEnd;
};
constexpr uint32_t BE_MEMORY = 0x1;
constexpr uint32_t BE_NO_FILE_DATA = 0x4;

struct PlaceHolderRecord {
    volatile LONG ph_RefCount;
    int32_t ph_Id;
    char* ph_Description;
    int32_t ph_Kind; // 1 MATERIAL_TO_PLACE_HOLDER, 2 PLACE_HOLDER_TO_MATERIAL
    int32_t ph_Words[2];
    int32_t ph_AspectRatio[2]; // 0 and 1 until set
    char* ph_Audio;
    int32_t ph_Word; // PLACE_HOLDER_FILLED
};
// ph_Word: a copy made for material that filled a slot (the views read its
// absence as "the recording is still awaited").
constexpr int32_t PLACE_HOLDER_FILLED = 0x1;

struct MidiChannelRecord {
    struct {
        int8_t mc_Transpose;
        uint8_t mc_Map;
        uint8_t mc_Byte;
        uint8_t mc_Pair[2];
        uint8_t mc_More[2];
    } mc_Channels[16];
    int16_t mc_Words[2];
    uint16_t mc_NotesOffRequest; // playback ends the object's sounding notes at its next buffer
    uint8_t mc_Bytes[2];
};

// Time-stretch, pitch and resample parameters of an object.
struct ObjectTspsParams {
    float ts_TempoFactor;
    float ts_RateFactor;
    float ts_Pitch;
    int32_t ts_Mode;
    int32_t ts_Quality;
    uint32_t ts_Flags;
};

// The last picture the views drew of an object, and what it was drawn from:
// reused until one of these changes. The bits are one block of a bitmap
// header and the pixel rows (AllocMem category PICTURE_CACHE_CATEGORY).
struct ObjectPictureCache {
    void* pc_Bits;
    int32_t pc_Size; // bytes of the block
    int32_t pc_Width;
    int32_t pc_Height;
    int32_t pc_FirstSample; // the first and last source sample shown
    int32_t pc_LastSample;
    int32_t pc_StartZeit;
    int32_t pc_TempEndZeit;
    int32_t pc_StartOffset;
    int32_t pc_EndOffset;
    int32_t pc_State;  // PICTURE_CACHE_* below
    uint64_t pc_Stamp; // a new one for every change of the picture
};

// Where the views draw an object's video thumbnails: x offsets from the
// left edge of its picture and the source positions shown there
// (views/VideoThumbnails.h).
constexpr int32_t OBJECT_THUMBNAIL_COUNT = 32;
struct ObjectThumbnailPositions {
    int32_t tp_X[OBJECT_THUMBNAIL_COUNT];      // 0x80000000: empty
    int64_t tp_Source[OBJECT_THUMBNAIL_COUNT]; // -1: empty
    double tp_Spacing;                         // of the grid last used
    int32_t tp_Phase;                          // the grid's position in the source
    uint32_t tp_Flags;
};

constexpr int PICTURE_CACHE_CATEGORY = 21;
constexpr int32_t PICTURE_CACHE_COMPLETE = 1;
constexpr int32_t PICTURE_CACHE_INCOMPLETE = 2; // drawn in fast mode, or not drawn

struct PlayListEntry : ListNode {
    SampleInfo* ple_SI;
    ProjektInfo* ple_PI;
    int32_t ple_StartSample;
    int32_t ple_EndSample;
    int32_t ple_Loop;
    int32_t ple_LoopStart;
    int32_t ple_LoopEnd;
    int32_t ple_HotSpot;
    int32_t ple_StartZeit;
    int32_t ple_EndZeit;
    int32_t ple_LowerBound;
    int32_t ple_UpperBound;
    char ple_Name[OBJECT_NAME_LEN];
    COLORREF ple_FGColor;
    COLORREF ple_BGColor;
    char ple_SourceFileName[MODEL_NAME_LEN];
    int32_t ple_StartOffset;
    int32_t ple_EndOffset;
    int32_t ple_OrigLoopStart;
    int32_t ple_OrigLoopEnd;
    int32_t ple_OrigStartSample;
    int32_t ple_OrigEndSample;
    int64_t ple_ID;
    uint32_t ple_Flags;
    uint32_t ple_Flags2;
    uint32_t ple_Flags3;
    uint32_t ple_Flags4;
    int32_t ple_Group;
    int32_t ple_PrevGroup;
    int32_t ple_ObjectNumber;
    ListHeader ple_RubberList; // volume and effect curves
    int32_t ple_RubberCount;
    uint32_t ple_DefaultColors[4];
    int32_t ple_Volume;
    float ple_BPM;
    int32_t ple_LinkId;
    int32_t ple_EffectFileMark;
    int32_t ple_StateWords[3];
    int32_t ple_AVOffset;
    // The three video-effect flag words (PLE_VFX_* below). The object's
    // state words ple_Flags and ple_Flags2 are what an object record (objc)
    // calls flags A and B.
    uint32_t ple_VideoFXFlags[3];
    int32_t ple_EffectDefaults[18];
    uint32_t ple_DefaultColors2[4];
    int32_t ple_FXValues[OBJECT_EFFECT_COUNT];
    ListHeader ple_LinkList;
    int32_t ple_LinkCount;
    void* ple_pEffectData;
    void* ple_EffectInstance;
    uint8_t* ple_ColorTable; // COLOR_TABLE_SIZE bytes, accounting category 38
    void** ple_AudioFX;      // the two effect slots
    int32_t ple_AudioFXCount;
    void* ple_AudioRecord;
    void* ple_Interface; // an interface released when the object is freed
    int32_t ple_InterfaceWord;
    void* ple_DxChain;
    void* ple_Buffers[3];
    int32_t ple_BufferSizes[3];
    int32_t ple_Transpose;
    MidiChannelRecord* ple_MidiChannels;
    // The number the emotion music generator gave its object, plus one; 0 for
    // an object without one.
    int32_t ple_EmotionNumber;
    int32_t* ple_WorkRecord;
    void* ple_TempDC;
    void* ple_TempBitmap;
    ObjectPictureCache ple_PictureCache;
    ObjectThumbnailPositions ple_Thumbnails;
    int32_t ple_TempEndZeit;
    PlaceHolderRecord* ple_PlaceHolder;
    char* ple_Comment;
    // The take file the object was placed from; empty for none.
    char ple_TakeName[MODEL_NAME_LEN];
    // Text notes 1..3 (zero-terminated, null when unset), the 48-byte
    // special-position record (null when the object has none) and the
    // object's plug-in chain kept as its stored stream (ple_DxChainStreamSize
    // bytes) while no plug-in host has taken it over. Freed and copied with
    // the object (model/ObjectExtras.h).
    char* ple_TextNotes[3];
    uint8_t* ple_SpecialPosition;
    uint8_t* ple_DxChainStream;
    int32_t ple_DxChainStreamSize;

    // Time-stretch parameters (factor 1.0, mode 0, quality 512 at creation).
    ObjectTspsParams ple_Tsps;
    void* ple_LinkRecords[2];
    int32_t ple_DrawIndexes[2];
    int32_t ple_FurtherIndex;

    // Fields of other subsystems (views, playback, effects, titles, video).
    int32_t ple_TempStartOffset;
    int32_t ple_TempEndOffset;
    int32_t ple_MouseOverPart; // the storyboard slide part lit under the mouse, 0 for none
    int32_t ple_CrossPoint;
    int32_t ple_LevelLow;
    int32_t ple_LevelHigh;
    CEffFlags ple_FXActive;
    CEffFlags ple_RubberActive;
    CEffFlags ple_FXSuppressed;
    uint32_t ple_FXSuppressedMask;
    uint32_t ple_FXFlags;
    uint32_t ple_FXFlags2;
    uint32_t ple_ColorMask;
    uint32_t ple_Flags5;
    uint32_t ple_FitFlags;
    uint32_t ple_SelectFlags;
    uint32_t ple_PlayFlags;
    uint32_t ple_MixMode;
    uint32_t ple_StyleFlags;
    uint32_t ple_EffectTail;
    int32_t ple_GroupID;
    void* ple_Link;
    int32_t ple_LinkMaster;
    int32_t ple_LinkSlot;
    float ple_Pan;
    float ple_Balance;
    int8_t ple_FadeInShape;
    int8_t ple_FadeOutShape;
    void* ple_pTitleData;
    int32_t ple_TitleMotion; // how a title rolls (PLE_ROLL_*), 0 for a still one
    uint32_t ple_PictureFlags;
    void* ple_PictureData;
    int32_t ple_AudioStream; // selected audio stream of a multi-stream source (0..7); -1, -2 not set

    // Object words the project files carry in their places.
    uint32_t ple_FlagsF;  // read by the effect record readers too
    int32_t ple_Words[9]; // object words 1..9; word 7 -1 = recompute
    int8_t ple_Bytes[2];
    int32_t ple_DisplayWords[2];
    CEffFlags ple_DynamicFX; // the dynamic-effect set
    // Object group (usgr): id, leader flag and group word.
    int32_t ple_ObjectGroupId;
    int32_t ple_ObjectGroupLeader;
    int32_t ple_ObjectGroupWord;

    // Video geometry and source preparation: the source frame size once known
    // (0 until computed), the
    // field-restore setting (both halves nonzero to restore), the source
    // fixes and the red-eye regions (left, top, right,
    // bottom relative to the picture; malloc'd, copied and freed with the
    // object, model/ObjectExtras.h).
    int32_t ple_FrameSize[2];
    uint8_t ple_FieldRestore;
    uint32_t ple_SourceFixFlags; // of picture sources: 0x10 interpolates one field
    double (*ple_RedEyeRegions)[4];
    int32_t ple_RedEyeCount;

    // The effect files applied to the object, kept to undo them: the
    // clip-effect and the image-effect slot (projectfiles/AppliedEffectFiles.h;
    // freed and copied with the object through ProjectFileServices).
    AppliedEffectFile* ple_AppliedEffectFiles[2];

    // Video plug-ins: the object's plug-in state and effect host record, both
    // owned by the object (video/VfxPluginHost.h, video/FxHostRecord.h), and
    // the transition data of plug-in transitions: the direction bits
    // (PLE_TRANSITION_*), the second word (bit 0x40000000: the in/out pair
    // is set) and the pair.
    void* ple_VfxPlugin;
    void* ple_FxHostRecord;
    uint32_t ple_TransitionFlags;
    uint32_t ple_TransitionFlags2;
    int32_t ple_TransitionPair[2];

    // The last write time (FILETIME) of the object's file when it was last
    // edited in another program, to notice a later write; 0 until then.
    uint64_t ple_ExternalEditTime;

    // Decorations: bit 0 (PLE_DECORATION_MASTER) marks the host of a
    // decoration file, whose name the host holds; its members share its
    // ple_LinkId.
    uint32_t ple_DecorationFlags;
    char ple_DecorationFile[MODEL_NAME_LEN];
};
constexpr uint32_t PLE_DECORATION_MASTER = 0x1;

// Marks of the transition word (ple_TransitionFlags) beside the plug-in
// direction bits (video/FxHostRecord.h): the view's transition mark, and the
// junction into the object from the start of its track (the transition
// services read that one instead of the junction that follows the object).
constexpr uint32_t PLE_TRANSITION_MARK = 0x400;
constexpr uint32_t PLE_TRANSITION_INTO = 0x80000000;

// How a still picture (a title) rolls through the output (ple_TitleMotion).
constexpr int32_t PLE_ROLL_HORIZONTAL = 0x10;
constexpr int32_t PLE_ROLL_VERTICAL = 0x20;
constexpr int32_t PLE_ROLL_REVERSE_X = 0x40;
constexpr int32_t PLE_ROLL_REVERSE_Y = 0x80;

// Object flags (ple_Flags); the object record (objc) calls them flags A.
constexpr uint32_t PLE_SELECTED = 0x01;
constexpr uint32_t PLE_SELECTED2 = 0x02;
constexpr uint32_t PLE_AUDIO_MARK = 0x04; // rendered by the audio effect processing
constexpr uint32_t PLE_GROUP_MOVED = 0x10;
// The loop range is set; objects of picture, effect or title material and
// loop material have it from the start, so the object reader also reads
// it as "plays its whole material" and the track rules as "looped".
constexpr uint32_t PLE_LOOP_INIT = 0x40;
constexpr uint32_t PLE_CROSSFADE_NEXT = 0x80;
constexpr uint32_t PLE_CROSSFADE_PREV = 0x100;
constexpr uint32_t PLE_WAS_SELECTED = 0x400;
constexpr uint32_t PLE_REDRAW = 0x800;
constexpr uint32_t PLE_COLOR_CHANGED = 0x1000;
constexpr uint32_t PLE_USER_DIRECTION = 0x2000; // the user chose the play direction
// A generated or transition object plays backwards; its effect icon shows
// the second pair of pictures.
constexpr uint32_t PLE_REVERSED = 0x4000;
constexpr uint32_t PLE_MUTED = 0x20000;
// Carried along by a ripple move; the same bit marks the objects to
// duplicate (TrackObjectOp) and those selected before a linked move.
constexpr uint32_t PLE_RIPPLE_MARK = 0x400000;
constexpr uint32_t PLE_DESELECTED = 0x800000; // the views read it as "draw again from the cached picture"
// Temporary mark while the object is resized; objects made from video-effect
// plug-in files keep it, and the track rules read it as "time-stretched".
constexpr uint32_t PLE_RESIZING = 0x1000000;
constexpr uint32_t PLE_HIDDEN = 0x2000000; // an auxiliary object; the object record leaves the bit out
// The object's dynamic effects editor is open: a view state the object record leaves out.
constexpr uint32_t PLE_DYNAMIC_FX_OPEN = 0x40000000;

// Second flag word (ple_Flags2); the object record calls it flags B.
constexpr uint32_t PLE2_FROM_OBJECT_FILE = 0x1000;
constexpr uint32_t PLE2_SOURCE_FROM_START = 0x8000; // the engine reads the source from its start
// Parked: taken out of the track's normal sequence during an edit. A
// transition standing in the overlap of two objects has it too, so the
// walks that skip transitions skip parked objects; the reader of version 12
// files sets it on objects whose media lie in a plug-in folder.
constexpr uint32_t PLE2_PARKED = 0x10000;
// On an object of an arrangement source the same bit marks its group's leader.
constexpr uint32_t PLE2_STYLE_WIZARD = 0x80000;
// A loop of a harmony instrument; the explorer sets it on a file of a
// numbered loop series too.
constexpr uint32_t PLE2_HARMONY_LOOP = 0x800;
constexpr uint32_t PLE2_SONG_WIZARD_OBJECT = 0x200000;   // placed by the song wizard
constexpr uint32_t PLE2_SONG_WIZARD_NEW_SONG = 0x400000; // placed by the song wizard into its current song
constexpr uint32_t PLE2_EMOTION_MUSIC = 0x100000;        // made by the emotion music generator
constexpr uint32_t PLE2_REMIX = 0x2000000;
constexpr uint32_t PLE2_MARKS_MEDIA = 0x4000000; // read into the media's PI_STATE_MARKED_MEDIA
constexpr uint32_t PLE2_LINKED_KINDS = 0x70000000;
constexpr uint32_t PLE2_STEREO_PAIR = 0x80000000; // the right half of a stereo pair of audio objects

// Third, fourth and fifth flag words.
constexpr uint32_t PLE3_OVERLAP_NEXT = 0x01;
constexpr uint32_t PLE3_OVERLAP_PREV = 0x02; // the views also read it as "selected"
constexpr uint32_t PLE3_CURRENT = 0x80000;
constexpr uint32_t PLE3_LINKED_MARK = 0x1000000;
constexpr uint32_t PLE3_ENDS_AT_MATERIAL_END = 0x2000000;
constexpr uint32_t PLE3_SOURCE_END_ON_FRAME = 0x4000000;
constexpr uint32_t PLE3_INTRO_TRANSITION = 0x80000000; // a transition menu opened before the track's first object
constexpr uint32_t PLE4_JOINED_PREV = 0x40;
constexpr uint32_t PLE4_JOINED_NEXT = 0x80;
constexpr uint32_t PLE4_END_TRANSITION = 0x2000; // a transition menu opened after the track's last object
constexpr uint32_t PLE5_TRANSITION_VIDEO = 0x40000000;

// Playback flags (ple_PlayFlags).
constexpr uint32_t PLE_PLAY_MIDI_OFF = 0x100 | 0x4000; // the MIDI engine switched the output off
constexpr uint32_t PLE_PLAY_SILENT = 0x200;            // the output was silent; cleared once the object sounds
constexpr uint32_t PLE_PLAY_NO_FADE_OUT = 0x8000;
constexpr uint32_t PLE_PLAY_NO_FADE_IN = 0x10000;

// Video-effect flag words (ple_VideoFXFlags): the overlay kinds and video
// mix modes of the first word and the mix modes of the third.
constexpr uint32_t PLE_VFX0_MIX_MODES = 0x62007C00;
constexpr uint32_t PLE_VFX0_ADD_MIX = 0x4000000;
constexpr uint32_t PLE_VFX0_ALPHA = 0x40000000;
constexpr uint32_t PLE_VFX0_PICTURE_KEYS = 0x20007800; // green, blue, black and white key
constexpr uint32_t PLE_VFX2_MIX_MODES = 0x3000;

struct MarkerListEntry : ListNode {
    int32_t mle_StartSample;
    int32_t mle_Type;
    char mle_Name[MARKER_NAME_LEN];
    int32_t mle_ObjectNumber;
    char* mle_Texts[3]; // [0] the second text (at most 21 characters)
    int32_t mle_Group;
    uint32_t mle_Flags; // 0x200 the end marker sits at the project end
    int32_t mle_PrevPosition;
    int32_t mle_PositionMs[2];
    int32_t mle_OriginalPosition;
    int32_t mle_CueId; // cue point id while the project goes to or comes from a wave file
    int32_t mle_Word1;
    uint8_t mle_Parameters[MARKER_PARAMETER_SIZE];
    int32_t mle_Links[2];                        // link words; saved when the first is not 0
    char mle_NumberText[MARKER_NUMBER_TEXT_LEN]; // decimal
};
constexpr uint32_t MLE_AT_PROJECT_BOUND = 0x200;

struct RangeListEntry : ListNode {
    int32_t rle_Index;
    int32_t rle_Start;
    int32_t rle_End;
    uint16_t rle_StartBar, rle_StartBeat, rle_StartTick, rle_StartTrack;
    uint16_t rle_EndBar, rle_EndBeat, rle_EndTick, rle_EndTrack;
    char rle_ShortName[RANGE_SHORT_NAME_LEN];
    char rle_LongName[RANGE_LONG_NAME_LEN];
    int32_t rle_Word; // colour or group
};

// The sample-creation record: the first five fields of NewProjektParams.
struct NewSampleParams {
    int32_t nsp_Length;
    int32_t nsp_Bits;
    uint32_t nsp_MediaFlags;
    char nsp_FileName[MODEL_NAME_LEN];
    void* nsp_Reference;
    uint32_t nsp_ReferenceKind;

    void Init();
};

// The sample rates a project may run at; a file that names another one is
// damaged there.
constexpr int32_t kMinProjectSampleRate = 1000;
constexpr int32_t kMaxProjectSampleRate = 384000;
constexpr bool IsSupportedSampleRate(int32_t rate)
{
    return rate >= kMinProjectSampleRate && rate <= kMaxProjectSampleRate;
}

struct NewProjektParams : NewSampleParams {
    int32_t npp_TrackCount;
    const char* npp_Name;
    const char* npp_Folder;
    int32_t npp_Kind;
    uint32_t npp_CreationFlags; // 0x10: wave project not linked into sb_ProjektList
    int32_t npp_Option;
    int32_t npp_SampleRate;
    uint32_t npp_VideoStandard;
    double npp_Tempo;
    int32_t npp_TicksPerQuarter;

    void Init();
};

extern NewProjektParams GlobalNewProjekt;

// Typed walks over the intrusive lists.
template <class T>
inline T* FirstEntry(ListHeader* list)
{
    return static_cast<T*>(GetFirstNode(list));
}
template <class T>
inline T* NextEntry(T* entry)
{
    return static_cast<T*>(GetNextNode(entry));
}
template <class T>
inline T* PrevEntry(T* entry)
{
    return static_cast<T*>(GetPrevNode(entry));
}
template <class T>
inline T* LastEntry(ListHeader* list, int32_t = 0)
{
    return list ? static_cast<T*>(GetPrevNode(ListTailSentinel(list))) : nullptr;
}

// A walk over an intrusive list for range-for. As in a hand-written walk,
// the next entry is taken after the body has run.
template <class T>
class ListWalk {
public:
    class Iterator {
    public:
        explicit Iterator(T* entry) : m_entry(entry) {}
        T* operator*() const { return m_entry; }
        Iterator& operator++()
        {
            m_entry = NextEntry(m_entry);
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_entry != other.m_entry; }

    private:
        T* m_entry;
    };

    explicit ListWalk(ListHeader* list) : m_first(FirstEntry<T>(list)) {}
    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(nullptr); }

private:
    T* m_first;
};

// The tracks of a project (the samples of a wave project) and the objects
// of a track.
inline ListWalk<SampleInfo> TracksOf(ProjektInfo* project) { return ListWalk<SampleInfo>(&project->pi_SampleInfoList); }
inline ListWalk<PlayListEntry> ObjectsOf(SampleInfo* track)
{
    return ListWalk<PlayListEntry>(&track->si_PlayListEntryList);
}
