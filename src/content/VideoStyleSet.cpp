/*
 * Builds the video styles, each a folder with an opening title, a closing title, an effect file
 * and the style.ini that ties them to a transition, plus a music file in a shared music folder.
 * The titles and the effect go through the writers of the title templates and the video presets,
 * on one scratch arrangement that those leave empty after each file. The preview clip must already
 * lie in "Default".
 */
#include "content/VideoStyleSet.h"

#include "content/ContentSession.h"
#include "content/EmotionStyleSet.h"
#include "content/PreviewFiles.h"
#include "content/TitleTemplateSet.h"
#include "content/VideoPresetSet.h"
#include "content/WaveWriting.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "projectfiles/ProjectReader.h"
#include "platform/user/RichEdit.h"
#include "titles/TitleMotion.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kTitleColour = 0xF4F4F4; // not the editing background's pure white
constexpr COLORREF kShadowColour = 0x000000;
// The room the opening and closing titles are given: their own length.
constexpr double kIntroSeconds = kTitleFileSeconds, kOutroSeconds = kTitleFileSeconds;
constexpr double kEffectMinSeconds = 3, kEffectMaxSeconds = 8;

// A percent of the picture effect pages as the effect's value.
int32_t EffectValue(int id, int percent)
{
    // Sharpening spreads the upper half of the percent scale over the whole range: 50 gives
    // -32767, 75 gives 0 and 100 gives 32767. A value below 50 would fall out of the 16-bit range.
    if (id == RFX_SHARPEN)
        return int32_t((percent - 50) * 1310.7 - 32767.5);
    // The full scale: 0 gives -32768, 50 gives 0 (-0.5 cut towards zero) and 100 gives 32767.
    return int32_t(percent * 655.35 - 32768.0);
}

// Used for both the [Sound] entry and the file itself, so the two names can't drift apart.
std::string MusicFile(const VideoStyleLook& look) { return std::string(look.folder) + ".WAV"; }

bool WriteTitles(ProjektInfo* arrangement, const VideoStyleLook& look, const fs::path& folder)
{
    const TitleTemplateLook intro = {
        "",           kStyleIntroFile, look.name,         look.intro, "DejaVu Serif", 30, true,
        kTitleColour, PFA_CENTER,      TITLE_MOTION_NONE, 0.5f,       0.5f,           2,  0,
        kShadowColour};
    // Starts as a copy, so the closing title keeps the font, colours, shadow and place of the
    // opening one and differs in text, size and weight.
    TitleTemplateLook outro = intro;
    outro.file = kStyleOutroFile;
    outro.text = look.outro;
    outro.pixels = 26;
    outro.bold = false;
    return WriteTitleFile(arrangement, intro, (folder / kStyleIntroFile).string(), look.name) &&
           WriteTitleFile(arrangement, outro, (folder / kStyleOutroFile).string(), look.name);
}

bool WriteEffect(ProjektInfo* arrangement, const VideoStyleLook& look, const std::string& clip, const fs::path& folder)
{
    return WriteEffectFileOfClip(arrangement, clip, (folder / kStyleEffectFile).string(), CK_SIFX,
                                 [&look](PlayListEntry* o) {
                                     // An id of 0 marks an unused place in the style's effect list
                                     // and is passed over.
                                     for (const StyleEffectValue& e : look.effects)
                                         if (e.id) {
                                             SFXSetValue(o, e.id, EffectValue(e.id, e.percent), false);
                                             SFXSetActive(o, e.id);
                                         }
                                 });
}

// The opening title, the effect on every object, the transition between
// them and the closing title (entry types 7, 5, 4 and 8); the effect and
// the transition serve every object (frequency -1).
bool WriteStyleIni(const VideoStyleLook& look, int sort, const fs::path& folder)
{
    std::ofstream out(folder / "style.ini", std::ios::binary);
    out << "[Style]\nname=" << look.name << "\nintensity=50\nsort=" << sort << "\n\n";
    out << "[Sound]\nfile=" << MusicFile(look) << "\n\n";
    out << "[Transition]\nbeatalign=center\n\n";
    out << "[1]\nname=Titolo di apertura\ntype=7\nfile1=" << kStyleIntroFile << "\nminlength=" << kIntroSeconds
        << "\ntext=" << look.intro << "\n\n";
    out << "[2]\nname=Effetto\ntype=5\nfrequency=-1\nfile1=" << kStyleEffectFile << "\nminlength=" << kEffectMinSeconds
        << "\nmaxlength=" << kEffectMaxSeconds << "\n\n";
    out << "[3]\nname=Transizione\ntype=4\nfrequency=-1\nfile1=" << look.transition;
    // Equal minimum and maximum pin the transition to one length; with 0 seconds both keys are
    // left out.
    if (look.transitionSeconds > 0)
        out << "\nminlength=" << look.transitionSeconds << "\nmaxlength=" << look.transitionSeconds;
    // Opens with the line break that ends the last line of [3], whichever branch wrote it.
    out << "\n\n[4]\nname=Titolo di chiusura\ntype=8\nfile1=" << kStyleOutroFile << "\nminlength=" << kOutroSeconds
        << "\n";
    return bool(out.flush());
}

// The mood's sections one after the other, again and again, for the bars.
bool WriteMusic(ContentSession& session, const VideoStyleLook& look, const fs::path& folder, uint64_t seed)
{
    // Both indexes are used unchecked, so a style must name an emotion style and a mood that
    // exist.
    const EmotionStyleLook& style = kShippedEmotionStyles[look.emotionStyle];
    const std::vector<std::vector<double>> sections = MoodSections(style, style.moods[look.mood], seed);
    if (sections.empty())
        return false;
    std::vector<double> music;
    // The bar number wraps round at kEmotionSections, so the sections repeat in order.
    // MoodSections must therefore return at least that many when it returns any.
    for (int bar = 0; bar < kStyleMusicBars; ++bar)
        music.insert(music.end(), sections[size_t(bar % kEmotionSections)].begin(),
                     sections[size_t(bar % kEmotionSections)].end());
    // One channel, so the sample count is the music's length and the callback ignores its channel
    // argument.
    return WriteWaveFile(session, folder.string(), MusicFile(look), kEmotionStyleRate, 1, int64_t(music.size()),
                         [&music](int64_t n, int) { return music[size_t(n)]; });
}

} // namespace

bool WriteVideoStyles(ContentSession& session, const std::string& contentFolder)
{
    const fs::path root = fs::path(contentFolder) / kShippedVideoStyleFolder,
                   music = fs::path(contentFolder) / kShippedStyleMusicFolder;
    std::error_code error;
    // Cleared here too, so that a run on its own leaves no folder or music of a style since
    // dropped from the table.
    fs::remove_all(root, error);
    fs::remove_all(music, error);
    fs::create_directories(music, error);
    ProjektInfo* arrangement = session.ScratchArrangement("styles.mvm");
    if (!arrangement)
        return false;
    const std::string clip = (fs::path(contentFolder) / "Default" / kVideoPreview).string();
    bool written = true;
    int sort = 0;
    for (const VideoStyleLook& look : kShippedVideoStyles) {
        const fs::path folder = root / look.folder;
        fs::create_directories(folder, error);
        // The seed follows the position in the table, 100 for the first style and 101 for the
        // second. Moving a style thus changes its music as well as its sort number. After a
        // failure the remaining styles write no files.
        written = written && WriteTitles(arrangement, look, folder) && WriteEffect(arrangement, look, clip, folder) &&
                  WriteStyleIni(look, sort, folder) && WriteMusic(session, look, music, uint64_t(100 + sort));
        ++sort;
    }
    DeleteProjekt(arrangement);
    return written;
}
