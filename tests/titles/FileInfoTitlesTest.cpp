// File information into titles: the lines of a song's and a recorded
// programme's information, a title fitted to its music, and copies for the
// other songs of the track.
#include "ModelFixture.h"
#include "TitleObject.h"
#include "tests/support/ArrangementBuilder.h"

#include "listeners/TvRecorderServices.h"
#include "model/ObjectAudioInfo.h"
#include "model/TrackObjects.h"
#include "projectfiles/VideoDescription.h"
#include "titles/FileInfoTitles.h"
#include "titles/TitleEditing.h"
#include "platform/user/Window.h"
#include "titles/TitleText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ProgramGuideRecord g_guide;

class FileInfoTitlesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(3);
        p = arrangement->vip;
        p->pi_Periods = 1000;
        g_guide = {};
        GetTvRecorderServices().GetProjektEpgInfo = [](ProjektInfo*) { return &g_guide; };
    }
    void TearDown() override
    {
        GetTvRecorderServices().GetProjektEpgInfo = nullptr;
        arrangement.reset();
        ModelFixture::TearDown();
    }
    PlayListEntry* Song(int32_t start, int32_t end, ObjectAudioInfo info)
    {
        PlayListEntry* o = arrangement->Add(1, start, end, MF_WAVEFILE);
        SetObjectAudioInfo(o, info);
        return o;
    }
    PlayListEntry* Title(int32_t start, int32_t end, const std::string& text)
    {
        PlayListEntry* t = arrangement->Add(2, start, end, MF_TITLE);
        EXPECT_TRUE(CreateTitleData(t));
        SetText(t, text);
        return t;
    }
    static std::string Words(PlayListEntry* title)
    {
        char text[256] = {};
        ::GetWindowText(GetTitleRichEdit(title), text, sizeof text);
        return text;
    }

    std::unique_ptr<ArrangementBuilder> arrangement;
    ProjektInfo* p = nullptr;
};

TEST_F(FileInfoTitlesTest, TheChosenPiecesGiveTheTitlesLines)
{
    PlayListEntry* song = Song(0, 5000, {"Summer", "", "Nina"});
    ProjektInfo recorded{};
    PlayListEntry* programme = arrangement->Add(0, 0, 5000, MF_VIDEO);
    programme->ple_PI = &recorded;
    g_guide.texts[0] = "News";
    g_guide.texts[1] = "Evening";
    g_guide.values[0] = 3;
    const struct {
        PlayListEntry* source;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {song, FILE_INFO_SONG | FILE_INFO_ARTIST | FILE_INFO_ALBUM, "Summer\nArtista: Nina"},
        {song, FILE_INFO_ARTIST, "\nArtista: Nina"},
        {programme, FILE_INFO_PROGRAMME | FILE_INFO_SUBTITLE | FILE_INFO_EPISODE, "News\nEvening\nEpisodio 3"},
        {programme, FILE_INFO_SUBTITLE | FILE_INFO_DESCRIPTION, "\nEvening"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildInfoText(c.source, c.flags), c.text) << c.flags;
    std::vector<std::string> labels;
    for (const FileInfoPiece& piece : FileInfoPieces(song))
        labels.push_back(piece.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Nome del brano musicale", "Artista"})) << "no album";
    labels.clear();
    for (const FileInfoPiece& piece : FileInfoPieces(programme))
        labels.push_back(piece.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Nome del programma", "Sottotitoli", "Numero della puntata"}));
    SetObjectAudioInfo(song, {});
    programme->ple_PI = nullptr;
}

TEST_F(FileInfoTitlesTest, EveryOtherSongGetsACopyWhereTheTitleTrackIsFree)
{
    PlayListEntry* first = Song(0, 4000, {"One", "", "A"});
    Song(4000, 9000, {"Two", "", "B"});
    Song(9000, 12000, {"Three", "", "C"});
    Song(12000, 15000, {});
    PlayListEntry* title = Title(500, 2500, "Old");
    PlayListEntry* blocker = Title(10000, 11000, "Taken");
    AdaptTitleToObject(p, first, title);
    EXPECT_EQ(title->ple_StartZeit, 0);
    EXPECT_EQ(title->ple_EndZeit, 4000);
    CreateTitlesForOtherObjects(p, first, title, FILE_INFO_SONG | FILE_INFO_ARTIST);
    std::vector<std::string> made;
    for (PlayListEntry* t : ObjectsOf(arrangement->Track(2)))
        if (t != title && t != blocker) {
            made.push_back(std::to_string(t->ple_StartZeit) + "-" + std::to_string(t->ple_EndZeit) + " " + Words(t));
            EXPECT_TRUE(GetTitleData(t)->td_Flags & TD_NOT_CONFIRMED);
        }
    EXPECT_EQ(made, (std::vector<std::string>{"4000-9000 Two\nArtista: B"}))
        << "the third song's place is taken, the fourth has no information";
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(1)))
        SetObjectAudioInfo(o, {});
}

} // namespace
