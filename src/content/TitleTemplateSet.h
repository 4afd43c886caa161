// The title templates tev4 ships: what each one looks like (its words,
// font, colours, motion and place), and the writer that turns each into a
// ".tfx" title file through the program's own title-file command, with the
// "translation.ini" that names them in the title editor.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class ContentSession;

// The length of every title the title files hold.
constexpr int kTitleFileSeconds = 5;

struct TitleTemplateLook {
    const char* folder; // below the title directory; "" for the directory itself
    const char* file;
    const char* name; // shown by the title editor
    const char* text; // paragraphs separated by '\n'
    const char* face;
    int pixels; // text height in the title's reference box
    bool bold;
    COLORREF colour;
    WORD alignment; // PFA_LEFT, PFA_CENTER, PFA_RIGHT
    int32_t motion; // TITLE_MOTION_*
    float x, y;     // relative place of the text's centre
    int shadow;     // offset in pixels; 0: none
    int outline;    // width in pixels; 0: none
    COLORREF effectColour;
};

// The names of the template folders, shown as the editor's groups.
struct TitleTemplateFolder {
    const char* folder;
    const char* name;
};

const std::vector<TitleTemplateLook>& ShippedTitleTemplates();
const std::vector<TitleTemplateFolder>& ShippedTitleFolders();

// The template's text in the rich edit's own form: one format, one
// alignment per paragraph.
std::string TitleTemplateRichText(const TitleTemplateLook& look);
// Gives a title object (one with a title record) the template's look.
bool ApplyTitleTemplateLook(PlayListEntry* title, const TitleTemplateLook& look);

// A title object of the look, five seconds long at the start of the
// arrangement's track, playing a title media of its own made for `path`;
// null when it cannot be made.
PlayListEntry* AddTemplateTitle(ProjektInfo* arrangement, int32_t track, const TitleTemplateLook& look,
                                const std::string& path);

// One title file of the look written by the title-file command of the
// editing layer, from a title object on the arrangement's first track.
[[nodiscard]] bool WriteTitleFile(ProjektInfo* arrangement, const TitleTemplateLook& look, const std::string& path,
                                  const std::string& subject);

// Writes every template and each folder's translation.ini below
// `titleDirectory`; false at the first file that could not be written.
[[nodiscard]] bool WriteTitleTemplates(ContentSession& session, const std::string& titleDirectory);
