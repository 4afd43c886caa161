/*
 * Turns a table of looks into title files and names them for the title editor. For one look, a
 * title object is put on a scratch arrangement's track, given its text, effects and place, saved
 * through the title-file command and taken off again, so the next look starts with an empty track.
 * The translation.ini files come last, because they go into the folders made while the templates
 * were written. WriteTitleFile also takes looks from outside the table, as the video styles do
 * with their opening and closing titles.
 */
#include "content/TitleTemplateSet.h"

#include "content/ContentSession.h"
#include "editing/EffectFileCommands.h"
#include "model/ObjectExtras.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "platform/user/RichTextForm.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleFiles.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleRender.h"

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Not the editing background's pure white, which the frame crops away.
constexpr COLORREF kWhite = 0xF4F4F4;
constexpr COLORREF kBlack = 0x000000;
// A COLORREF holds blue, green and red from the high byte down, so 0x00E6FF is red 255, green 230,
// blue 0.
constexpr COLORREF kYellow = 0x00E6FF;
constexpr COLORREF kGold = 0x5ABEE6;
constexpr COLORREF kNavy = 0x602010;
// In samples at 48000 a second: 48000 * 5 = 240000.
constexpr int32_t kTemplateLength = 48000 * kTitleFileSeconds;
// An inch has 1440 twips, and 1440 / 96 = 15; a 28 pixel title is thus written as 420 twips.
constexpr int kTwipsPerPixel = 15; // at the drawing layer's 96 dpi

// clang-format off
const std::vector<TitleTemplateLook> kTemplates = {
    // The program's own defaults: the default title, the two ticker styles
    // of captions, and the font example of the subtitle command.
    {"standard", "title.tfx", "Titolo", "Il mio film", "DejaVu Sans", 28, true, kWhite, PFA_CENTER,
     TITLE_MOTION_NONE, 0.5f, 0.5f, 2, 0, kBlack},
    {"standard", "ticker1.tfx", "Ticker giallo", "Notizie in breve", "DejaVu Sans", 16, true, kYellow, PFA_LEFT,
     TITLE_MOTION_RIGHT_TO_LEFT, 0.5f, 0.1f, 0, 1, kBlack},
    {"standard", "ticker2.tfx", "Ticker bianco", "Avvisi e annunci", "DejaVu Sans Mono", 14, false, kWhite, PFA_LEFT,
     TITLE_MOTION_RIGHT_TO_LEFT, 0.5f, 0.92f, 2, 0, kBlack},
    // The text the content catalogue saves from a page, rolled up.
    {"standard", "credits.tfx", "Testo", "Testo", "DejaVu Sans", 18, false, kWhite, PFA_CENTER,
     TITLE_MOTION_UP, 0.5f, 0.5f, 2, 0, kBlack},
    {"", "font example.tfx", "Esempio di carattere", "Aa Bb Cc 123", "DejaVu Serif", 24, false, kWhite, PFA_CENTER,
     TITLE_MOTION_NONE, 0.5f, 0.15f, 2, 0, kBlack},
    // Static titles.
    {"Statici", "centrale.tfx", "Titolo centrale", "Titolo", "DejaVu Sans", 36, true, kWhite, PFA_CENTER,
     TITLE_MOTION_NONE, 0.5f, 0.5f, 3, 0, kBlack},
    {"Statici", "elegante.tfx", "Titolo elegante", "Un giorno speciale", "DejaVu Serif", 30, false, kGold, PFA_CENTER,
     TITLE_MOTION_NONE, 0.5f, 0.55f, 2, 0, kBlack},
    {"Statici", "contorno.tfx", "Titolo con contorno", "Estate", "DejaVu Sans", 40, true, kWhite, PFA_CENTER,
     TITLE_MOTION_NONE, 0.5f, 0.5f, 0, 3, kNavy},
    // Rolls.
    {"Scorrimento", "coda.tfx", "Titoli di coda",
     "Regia\nMario Rossi\n\nMontaggio\nGiulia Bianchi\n\nMusica\nLuca Verdi\n\nGrazie per la visione",
     "DejaVu Sans", 18, false, kWhite, PFA_CENTER, TITLE_MOTION_UP, 0.5f, 0.5f, 2, 0, kBlack},
    {"Scorrimento", "ringraziamenti.tfx", "Ringraziamenti",
     "Un grazie speciale a\n\nnonna Rosa\ngli amici del mare\ne a tutti voi", "DejaVu Serif", 20, false, kGold,
     PFA_CENTER, TITLE_MOTION_UP, 0.5f, 0.5f, 0, 1, kBlack},
    // Crawls.
    {"Ticker", "notizie.tfx", "Notizie", "Ultime notizie: oggi sole su tutta la costa", "DejaVu Sans", 18, true,
     kWhite, PFA_LEFT, TITLE_MOTION_RIGHT_TO_LEFT, 0.5f, 0.08f, 0, 2, kNavy},
    {"Ticker", "annuncio.tfx", "Annuncio da sinistra", "Prossimamente: la seconda parte", "DejaVu Sans", 18, false,
     kYellow, PFA_LEFT, TITLE_MOTION_LEFT_TO_RIGHT, 0.5f, 0.9f, 2, 0, kBlack},
    // Lower thirds.
    {"Sottopancia", "nome.tfx", "Nome e ruolo", "Anna Ferri\nOspite", "DejaVu Sans", 20, true, kWhite, PFA_LEFT,
     TITLE_MOTION_NONE, 0.7f, 0.18f, 2, 0, kBlack},
    {"Sottopancia", "luogo.tfx", "Luogo e data", "Roma\n12 giugno", "DejaVu Serif", 20, false, kWhite, PFA_LEFT,
     TITLE_MOTION_NONE, 0.75f, 0.16f, 0, 2, kBlack},
    {"Sottopancia", "intervista.tfx", "Intervista", "Intervista a\nPaolo Neri", "DejaVu Sans", 18, false, kYellow,
     PFA_RIGHT, TITLE_MOTION_NONE, 0.28f, 0.16f, 2, 0, kBlack},
    // Chapter cards.
    {"Capitoli", "capitolo.tfx", "Capitolo", "Capitolo 1\nL'inizio", "DejaVu Serif", 32, false, kWhite, PFA_CENTER,
     TITLE_MOTION_NONE, 0.5f, 0.5f, 2, 0, kBlack},
    {"Capitoli", "parte.tfx", "Parte", "Parte seconda", "DejaVu Sans", 34, true, kGold, PFA_CENTER,
     TITLE_MOTION_NONE, 0.5f, 0.5f, 3, 0, kBlack},
};

// The folder strings must match those in kTemplates letter for letter. A template in a folder not
// listed here would get an empty group name and a translation.ini without [category]; a folder
// listed here without a template gets no directory, so WriteTranslations would fail on it.
const std::vector<TitleTemplateFolder> kFolders = {
    {"standard", "Titoli standard"}, {"", "Esempi"},          {"Statici", "Titoli fissi"},
    {"Scorrimento", "Titoli a rullo"}, {"Ticker", "Titoli scorrevoli"}, {"Sottopancia", "Sottopancia"},
    {"Capitoli", "Capitoli"},
};
// clang-format on

std::string FolderName(const char* folder)
{
    // Compared as std::string, since == on two char pointers would compare addresses.
    for (const TitleTemplateFolder& f : kFolders)
        if (std::string(f.folder) == folder)
            return f.name;
    return {};
}

bool WriteTemplate(ProjektInfo* arrangement, const TitleTemplateLook& look, const fs::path& path)
{
    // The subject joins group and template name: the first template gives "Titoli standard:
    // Titolo".
    return WriteTitleFile(arrangement, look, path.string(), FolderName(look.folder) + ": " + look.name);
}

// Each folder's "translation.ini": its own name in [category], then one
// section per template named after its file.
bool WriteTranslations(const fs::path& titleDirectory)
{
    // The texts are gathered per folder first, so that a file is opened once and the templates of
    // one folder needn't stand together in the table.
    std::map<std::string, std::ostringstream> files;
    // This loop has to run before the next one, so that [category] heads the file.
    for (const TitleTemplateFolder& f : kFolders)
        files[f.folder] << "[category]\nname=" << f.name << "\n";
    // The section is the file name without its extension: "font example.tfx" gives [font example].
    for (const TitleTemplateLook& t : kTemplates)
        files[t.folder] << "\n[" << fs::path(t.file).stem().string() << "]\nname=" << t.name << "\n";
    for (const auto& [folder, text] : files) {
        std::ofstream out(titleDirectory / folder / "translation.ini", std::ios::binary);
        out << text.str();
        if (!out)
            return false;
    }
    return true;
}

} // namespace

const std::vector<TitleTemplateLook>& ShippedTitleTemplates() { return kTemplates; }
const std::vector<TitleTemplateFolder>& ShippedTitleFolders() { return kFolders; }

// Writes a header, one F line for the font, a P line per paragraph and an R line with the text's
// length, followed by the text itself. For "Anna Ferri\nOspite" at 20 pixels the F line carries
// 300 twips, two P lines follow, and the R line reads "R 0 17": 10 + 1 + 6 bytes.
std::string TitleTemplateRichText(const TitleTemplateLook& look)
{
    const std::string text = look.text;
    std::ostringstream out;
    out << kRichTextFormHeader << "F 0 " << (look.bold ? 1 : 0) << " 0 0 0 " << look.pixels * kTwipsPerPixel << ' '
        << look.colour << ' ' << look.face << '\n';
    // Paragraphs are the line breaks plus one, and blank ones count too: the nine breaks of
    // "coda.tfx" give ten P lines.
    for (size_t paragraphs = std::count(text.begin(), text.end(), '\n') + 1; paragraphs > 0; --paragraphs)
        out << "P " << look.alignment << '\n';
    // The length is in bytes and leaves out the line break written after the text.
    out << "R 0 " << text.size() << '\n' << text << '\n';
    return out.str();
}

// Needs a title that already has its record, and returns false without one. The text goes in
// first, then the effects, the editing background, the motion and the place.
bool ApplyTitleTemplateLook(PlayListEntry* title, const TitleTemplateLook& look)
{
    TitleData* record = GetTitleData(title);
    if (!record)
        return false;
    const std::string rich = TitleTemplateRichText(look);
    if (!SetTitleText(title, rich.data(), static_cast<int32_t>(rich.size())))
        return false;
    // Fetched again, so that the writes below don't rest on a pointer taken before the text was
    // set.
    record = GetTitleData(title);
    // Cleared first, so a look with shadow or outline 0 really ends up without them, whatever the
    // record held before.
    record->td_Flags &= ~(TD_SHADOW_ON | TD_OUTLINE_ON | TD_3D_ON);
    if (look.shadow) {
        record->td_Flags |= TD_SHADOW_ON;
        record->td_ShadowColor = look.effectColour;
        record->td_ShadowOffsetX = record->td_ShadowOffsetY = look.shadow;
    }
    if (look.outline) {
        record->td_Flags |= TD_OUTLINE_ON;
        record->td_OutlineColor = look.effectColour;
        record->td_OutlineWidth = look.outline;
        record->td_OutlineFilled = 1;
    }
    // Light text is edited on the black background, where it can be read.
    const bool dark = IsTooLightForWhite(look.colour);
    // Both background bits are cleared and one is set, so the title never carries the two at once.
    // The name dark speaks of the background, not of the text.
    title->ple_PictureFlags = (title->ple_PictureFlags & ~(PLE_TITLE_BLACK_BACKGROUND | PLE_TITLE_WHITE_BACKGROUND)) |
                              (dark ? PLE_TITLE_BLACK_BACKGROUND : PLE_TITLE_WHITE_BACKGROUND);
    // Set moving first: a ticker is placed as the one line it rolls as.
    title->ple_TitleMotion = look.motion;
    SetTitlePosX(title, look.x);
    SetTitlePosY(title, look.y);
    return true;
}

// Builds the title from the media outwards: title media, object, place on the track, title record,
// look. Ownership of the object stays with the track; the caller gets a pointer to use until the
// object is removed.
PlayListEntry* AddTemplateTitle(ProjektInfo* arrangement, int32_t track, const TitleTemplateLook& look,
                                const std::string& path)
{
    ProjektInfo* source = CreateTitleProjekt(path.c_str(), arrangement);
    SampleInfo* onTrack = GetProjektTrackAt(arrangement, track);
    if (!source || !onTrack)
        return nullptr;
    PlayListEntry* title = CreatePlayListEntry(__FILE__, __LINE__);
    title->ple_PI = source;
    title->ple_SI = GetProjektTrackAt(source, 0);
    LockSample(title->ple_SI);
    // The end times and end samples all get the same 240000, as the title plays its media from the
    // start and in full.
    title->ple_EndZeit = title->ple_TempEndZeit = title->ple_EndSample = title->ple_OrigEndSample = kTemplateLength;
    InsertObjectSorted(title, onTrack, true);
    if (!CreateTitleData(title) || !ApplyTitleTemplateLook(title, look)) {
        // The object is already on the track here, so a failure has to take it off again or it
        // would stay in the way of the next title.
        RemovePlayListEntry(onTrack, title);
        return nullptr;
    }
    return title;
}

bool WriteTitleFile(ProjektInfo* arrangement, const TitleTemplateLook& look, const std::string& path,
                    const std::string& subject)
{
    PlayListEntry* title = AddTemplateTitle(arrangement, 0, look, path);
    if (!title)
        return false;
    // The save command below is given no path; it gets it from the answer set here. The answer is
    // replaced right after the save, so a later requester isn't handed this path.
    ContentSession::AnswerRequesterWith(path);
    bool written = false;
    {
        // The inner block ends the life of this helper before the title is removed, while the
        // media it was given is still held by the object.
        FolderlessSource text(title->ple_PI);
        written = SaveTitleEffectFile(arrangement, title, nullptr, subject.c_str()) == 1;
    }
    ContentSession::AnswerRequesterWith("");
    // Runs after a failed save as well. The track index 0 must stay the one passed to
    // AddTemplateTitle above.
    RemovePlayListEntry(GetProjektTrackAt(arrangement, 0), title);
    return written;
}

bool WriteTitleTemplates(ContentSession& session, const std::string& titleDirectory)
{
    if (!session.Ready())
        return false;
    ProjektInfo* arrangement = session.ScratchArrangement("templates.mvm");
    if (!arrangement)
        return false;
    bool written = true;
    for (const TitleTemplateLook& look : kTemplates) {
        const fs::path folder = fs::path(titleDirectory) / look.folder;
        std::error_code error;
        fs::create_directories(folder, error);
        // The assignment is intended: it keeps the result for the return below, and the break,
        // unlike a return, still lets the arrangement be deleted.
        if (!(written = WriteTemplate(arrangement, look, folder / look.file)))
            break;
    }
    DeleteProjekt(arrangement);
    // The translations are written just when the whole table went through, since the loop above
    // makes the directories they need.
    return written && WriteTranslations(titleDirectory);
}
