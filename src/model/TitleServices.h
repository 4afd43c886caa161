// Services of the titles and video style wizard (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

struct Jpeg2000Info;
struct TitleData;

struct TitleServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"TitleServices", 23, "titles and video style wizard"};

    // The length of the transition in front of the object.
    // Empty: No transition in front is known.
    SERVICE(GetPrecedingTransitionLength, int32_t(PlayListEntry* object), 0);

    // Empty: No companion effect file is refreshed.
    SERVICE(RefreshTransitionCompanion, void(PlayListEntry* object));

    // A transition file laid at the object (before: the junction into it)
    // brings its companion effect: loaded into the object and fitted to the
    // transition on the object that carries it.
    // Empty: No companion effect is applied.
    SERVICE(ApplyTransitionCompanion, void(ProjektInfo* project, PlayListEntry* object, const char* file, bool before));

    // Whether the operations on the transitions of all objects may touch
    // the object: while the style wizard is on screen only its run's.
    // Empty: No style wizard on screen: every object is in scope.
    SERVICE(IsObjectInStyleScope, bool(const PlayListEntry* object), true);

    // A file of the video styles: kinds bit 1 ".cfx", bit 2 ".tfx".
    // Empty: No style wizard: no file is a style's.
    SERVICE(IsStyleEffectFile, bool(const char* path, int kinds), false);

    // A transition's ".cfx" (isEffectFile) or ".zqv" with the file of the
    // other kind beside it.
    // Empty: No style wizard: no transition has a companion.
    SERVICE(HasCompanionFile, bool(const char* path, bool isEffectFile), false);

    // The objects an effect file made, when the file is the companion of a
    // transition video, give their effects to the object that carries the
    // transition at `target`; false (nothing done) for any other file.
    // Empty: No companion: the objects are placed as any group file's.
    SERVICE(TakeCompanionObjects,
            bool(ProjektInfo* project, PlayListEntry* target, const char* file, PlayListEntry* const* objects,
                 int32_t count),
            false);

    // An effect file's title record given to an object: the look and the
    // low 24 bits of the flags, the object keeping the top 8 (whose text it
    // is, the editor's states) and its text standing on its background.
    // Empty: No titles: false, and the caller copies the record itself.
    SERVICE(SetTitleDataFromRecord, bool(PlayListEntry* object, const TitleData& record, bool withText), false);

    // A horizontally scrolling title's text aligned left; false for any
    // other object.
    // Empty: No titles: the text keeps its alignment.
    SERVICE(LeftAlignTickerTitle, bool(PlayListEntry* title), false);

    // The paragraph alignment of the title's text: 1 left, 2 right, else
    // centred.
    // Empty: No title editor: centred, the default alignment.
    SERVICE(GetTitleAlignment, int32_t(PlayListEntry* title), 0);

    // Fonts of titles written before the font sizes were scaled.
    // Empty: Old title fonts keep their sizes.
    SERVICE(RescaleOldTitleFonts, void(PlayListEntry* title, ProjektInfo* arrangement));

    // The title editor after a title was inserted; false when it removed
    // the object.
    // Empty: No title editor: the title stays as it was inserted.
    SERVICE(OpenTitleEditor, bool(ProjektInfo*, PlayListEntry*), true);

    // The title editor's side of title presets: whether the user edited the
    // title's text (its user-text flag is set and its text is not empty) and
    // that flag set or cleared; a title file's display text; a text given to
    // a title; room made for a multi-track title file; a new title object
    // made from a title file at a position of a track (null when none).
    // Empty: No title editor, so no user text to keep.
    SERVICE(HasUserTitleText, bool(PlayListEntry* title), false);

    // Empty: Flag left alone.
    SERVICE(SetUserTitleTextFlag, void(PlayListEntry* title, bool on));

    // Empty: No display text found.
    SERVICE(ReadTitleFileText, bool(const char* path, std::string* text), false);

    // Empty: Text not applied.
    SERVICE(ApplyTitleText, void(PlayListEntry* title, const std::string& text, ProjektInfo* current));

    // A title takes another's look: its title settings (not its text) and
    // the common character and paragraph formats of its text over the
    // whole of its own text.
    // Empty: No title editor: the title keeps its own look.
    SERVICE(TakeTitleLook, void(PlayListEntry* title, PlayListEntry* from));

    // Empty: No room made.
    SERVICE(MakeRoomForTitleFile, void(PlayListEntry* object, const char* path, ProjektInfo* current));

    // Empty: No title made.
    SERVICE(InsertTitleFromFile, PlayListEntry*(ProjektInfo* project, const char* path, int32_t track, int32_t start),
            nullptr);

    // The title editor moves the title attached to the object along.
    // Empty: No title editor, attached titles stay.
    SERVICE(MoveAttachedTitle, void(ProjektInfo* project, PlayListEntry* object));

    // Object files.
    // Empty: No style wizard or time-code window, so none is visible.
    SERVICE(IsTimeCodeWindowVisible, bool(), false);

    // Empty: No title editor, the title file is not loaded.
    SERVICE(LoadTitleProjekt, ProjektInfo*(const char* path, ProjektInfo* parent, double value), nullptr);

    // Fills a title object's record from its source project's file; false
    // when the file could not be read.
    // Empty: No titles, so nothing is loaded.
    SERVICE(LoadTitleFromFile, bool(PlayListEntry* object), false);

    // A title object read from a file takes its data from that file.
    // Empty: Title data kept as read.
    SERVICE(RefreshLoadedTitleObject, void(ProjektInfo* project, PlayListEntry* object, const char* fileName));

    // Empty: No style-music shortcut is made.
    SERVICE(RefreshStyleMusicShortcut, void(const char* folder));

    // Empty: No subtitles are made.
    SERVICE(CreateSlideshowSubtitles, void(ProjektInfo* project));

    // Empty: No slideshow dialog opens.
    SERVICE(OpenCadrelle, void(ProjektInfo* project));

    // Empty: No title is edited.
    SERVICE(EditObjectTitle, void(PlayListEntry* object, ProjektInfo* project));

    // Empty: No titles: no title is inserted.
    SERVICE(InsertDefaultTitle, void(ProjektInfo*, int flags));

    // Empty: The title bitmap is not rendered again.
    SERVICE(UpdateTitleObjectBitmap, void(PlayListEntry* object, ProjektInfo* project, int keepObject));

    // The 3D value of the object's title record; false without a record.
    // Empty: No title data: no record to change, so nothing is rendered again.
    SERVICE(SetTitle3DValue, bool(PlayListEntry* object, double value), false);

    // The object's picture has a JPEG-2000 companion (its header in info).
    // Empty: The object is not refreshed from its companion file.
    SERVICE(UpdateObjectFromCompanionFile, void(PlayListEntry* object, const char* fileName, const Jpeg2000Info* info));

    // Empty: No style wizard: its preview is not visible.
    SERVICE(GetStylePreviewWindow, bool(HWND* window, RECT* rect), false);

    // The name of the element of a video style, of the file's folder, that
    // names a file of the file's title (any extension); its style is read
    // when it was not yet.
    // Empty: No style wizard: no file has a style element's name.
    SERVICE(GetStyleElementName, bool(const char* path, std::string* name), false);

    // The video styles of the program's styles folder, read once; true when
    // at least one is loaded.
    // Empty: No style wizard: no style to offer.
    SERVICE(LoadVideoStyles, bool(ProjektInfo* project), false);

    // The names of the loaded styles, in the order the wizard lists them.
    // Empty: No style wizard: no names.
    SERVICE(GetVideoStyleNames, void(std::vector<std::string>* names));

    // The named style applied without questions to the arrangement's range
    // from `start` to `end`; 1 when the result was kept.
    // Empty: No style wizard: the objects stay as they were.
    SERVICE(ApplyVideoStyleToRange, int(ProjektInfo* project, const char* style, int32_t start, int32_t end), 0);

    // Ends a running title preview and frees its temporary object.
    // Empty: No title preview runs that a press would stop.
    SERVICE(StopTitlePreview, void());

    // Plays a moving title in the video monitor, or stops its preview when
    // a title of the same file plays; with `owner` the preview frees the
    // object. The preview's timer, 0 when none runs.
    // Empty: No titles: nothing plays (an object given stays the caller's).
    SERVICE(ToggleTitlePreview, UINT_PTR(PlayListEntry* object, bool owner), UINT_PTR(0));

    // Shows the play position in the open title editor and moves its cursor.
    // Empty: No title editor is open to follow the play position.
    SERVICE(UpdateTitleEditorPosition, void(int32_t position));
};

inline TitleServices& GetTitleServices() { return ServiceTable<TitleServices>(); }
