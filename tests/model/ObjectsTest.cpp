/*
 * Builds small arrangements with ArrangementBuilder, edits their objects through the model's own
 * functions and checks the fields, lists and counters left behind. Objects hang in a track's
 * sorted list or its parked list and share samples, whose si_Users must follow every copy, split
 * and delete. Serial numbers come from a counter in SampleBase, so tests compare against its value
 * at the start. Further tests turn INI text into placeholder records and catch a record sent
 * through the video services. That service table is global, so a callback put there has to be
 * taken out again.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/Queries.h"
#include "core/IniFileReader.h"
#include "model/ModelServices.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <set>

namespace {

using ObjectsTest = ModelFixture;

TEST_F(ObjectsTest, SerialNumbersAndDuplicates)
{
    ArrangementBuilder b(1);
    // Read before the first Add, since the counter need not start at zero here; the two objects
    // then take counter and counter + 1.
    const int64_t counter = SampleBase->sb_ObjectCounter;
    PlayListEntry* first = b.Add(0, 0, 100);
    PlayListEntry* second = b.Add(0, 100, 200);
    EXPECT_EQ(first->ple_ID, counter);
    EXPECT_EQ(second->ple_ID, counter + 1);
    EXPECT_EQ(SampleBase->sb_ObjectCounter, counter + 2);
    EXPECT_EQ(first->ple_Volume, 0xFFFF);
    EXPECT_EQ(first->ple_FGColor, 0x6E0000u);
    EXPECT_EQ(first->ple_LowerBound, -30000);
    EXPECT_EQ(first->ple_EffectDefaults[8], 90);
    EXPECT_NE(first->ple_ObjectNumber, second->ple_ObjectNumber);

    std::strcpy(first->ple_Name, "Intro");
    SetObjectComment(first, "first take");
    PlayListEntry* dup = DuplicatePlayListEntry(first);
    ASSERT_NE(dup, nullptr);
    EXPECT_NE(dup->ple_ID, first->ple_ID);
    EXPECT_STREQ(dup->ple_Name, "Intro");
    ASSERT_NE(dup->ple_Comment, nullptr);
    // The comment text must be a copy of its own: equal characters at another address, so that
    // deleting the duplicate leaves the comment of the first object alone.
    EXPECT_NE(dup->ple_Comment, first->ple_Comment);
    EXPECT_STREQ(dup->ple_Comment, "first take");
    // Both added objects and the duplicate use one sample, hence 3; deleting the duplicate gives
    // its use back and leaves 2.
    EXPECT_EQ(first->ple_SI->si_Users, 3);
    DeletePlayListEntry(dup);
    EXPECT_EQ(first->ple_SI->si_Users, 2);
    EXPECT_EQ(SetObjectComment(first, ""), 1);
}

TEST_F(ObjectsTest, SplitForwardAndReversed)
{
    for (bool reverse : {false, true}) {
        // A new builder for each pass gives an empty track, which the count of 2 below relies on.
        ArrangementBuilder b(1);
        PlayListEntry* o = b.Add(0, 1000, 5000);
        o->ple_StartSample = 0;
        o->ple_EndSample = 4000;
        o->ple_EndOffset = 3000; // a fade-out longer than the right part
        o->ple_Flags |= PLE_SELECTED;
        if (reverse)
            o->ple_FXActive.Set(EFFECT_REVERSE);
        PlayListEntry* r = SplitPlayListEntry(b.Track(0), o, 3000);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(o->ple_StartZeit, 1000);
        EXPECT_EQ(o->ple_EndZeit, 3000);
        EXPECT_EQ(r->ple_StartZeit, 3000);
        EXPECT_EQ(r->ple_EndZeit, 5000);
        // The cut lies 2000 after the start. Forward, the left part keeps source samples 0 to
        // 2000. Reversed, the object plays its source from the end, so the left part takes 2000 to
        // 4000 and the right part the beginning.
        EXPECT_EQ(o->ple_StartSample, reverse ? 2000 : 0);
        EXPECT_EQ(o->ple_EndSample, reverse ? 4000 : 2000);
        EXPECT_EQ(r->ple_StartSample, reverse ? 0 : 2000);
        EXPECT_EQ(r->ple_EndSample, reverse ? 2000 : 4000);
        // The fade-out belongs to the end of the object, so it moves to the right part and is cut
        // to that part's length: 3000 becomes 5000 - 3000 = 2000. The left part ends without a
        // fade.
        EXPECT_EQ(o->ple_EndOffset, 0);
        EXPECT_EQ(r->ple_EndOffset, 2000);
        // The selection passes to the right part, which is also marked as group-moved; the left
        // part carries neither flag afterwards.
        EXPECT_EQ(r->ple_Flags & (PLE_SELECTED | PLE_GROUP_MOVED), PLE_SELECTED | PLE_GROUP_MOVED);
        EXPECT_EQ(o->ple_Flags & (PLE_SELECTED | PLE_GROUP_MOVED), 0u);
        EXPECT_EQ(o->ple_OrigStartSample, o->ple_StartSample);
        EXPECT_EQ(r->ple_OrigEndSample, r->ple_EndSample);
        EXPECT_EQ(b.Track(0)->si_PlayListEntryCount, 2);
        EXPECT_EQ(NextEntry(o), r);
        EXPECT_EQ(o->ple_SI->si_Users, 2);
    }
}

TEST_F(ObjectsTest, ParkAndRestoreSelection)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 10);
    PlayListEntry* c = b.Add(0, 20, 30);
    a->ple_Flags |= PLE_SELECTED;
    ParkSelection(b.vip);
    // Parking turns the selected flag into the was-selected flag; it does not keep both.
    EXPECT_EQ(a->ple_Flags & (PLE_SELECTED | PLE_WAS_SELECTED), PLE_WAS_SELECTED);
    // Selected while the old selection is parked: restoring replaces the selection instead of
    // adding to it, so this object loses its flag.
    c->ple_Flags |= PLE_SELECTED;
    RestoreSelection(b.vip);
    EXPECT_TRUE(a->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(c->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(a->ple_Flags & PLE_WAS_SELECTED);
}

TEST_F(ObjectsTest, MidiTransposeClampsKeys)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 10, MF_MIDI);
    uint8_t on[3] = {0x90, 120, 100};
    SetObjectTranspose(o, 12);
    TransposeMidiNote(on, o, 0);
    // 120 + 12 = 132 lies above the MIDI range of 0 to 127 and stops at 127; below, 5 - 12 = -7
    // stops at 0.
    EXPECT_EQ(on[1], 127);
    uint8_t off[3] = {0x80, 5, 0};
    SetObjectTranspose(o, -12);
    GetObjectMidiChannels(o, true);
    TransposeMidiNote(off, o, 3);
    EXPECT_EQ(off[1], 0);
    // 0xB0 is a control change, whose second byte is a controller number and not a key, so
    // transposing must leave the 5 alone.
    uint8_t control[3] = {0xB0, 5, 0};
    TransposeMidiNote(control, o, 3);
    EXPECT_EQ(control[1], 5);
    EXPECT_EQ(GetObjectMidiChannels(o, false)->mc_Channels[7].mc_Map, 7);
}

// Random edits keep every list consistent: counts match the linked nodes,
// tracks stay sorted by start, and every sample counts exactly its users.
TEST_F(ObjectsTest, RandomEditsKeepListInvariants)
{
    // A fixed seed repeats the same edits in each run of one build, so a failure can be
    // reproduced.
    std::mt19937 random(20261217);
    ArrangementBuilder b(3);
    std::vector<PlayListEntry*> parked;
    // Picks one object at random from the main lists of the three tracks and reports its track.
    // Parked objects are not collected, so they are never edited again. With no object it returns
    // null and leaves the track unset, which is why each caller tests the result first.
    auto pick = [&](SampleInfo*& track) -> PlayListEntry* {
        std::vector<std::pair<SampleInfo*, PlayListEntry*>> all;
        for (int t = 0; t < 3; ++t)
            for (auto* o = FirstEntry<PlayListEntry>(&b.Track(t)->si_PlayListEntryList); o; o = NextEntry(o))
                all.emplace_back(b.Track(t), o);
        if (all.empty())
            return nullptr;
        auto [tr, o] = all[random() % all.size()];
        track = tr;
        return o;
    };
    const uint32_t kinds[] = {MF_VIDEO, MF_WAVEFILE, MF_PICTURE};
    for (int step = 0; step < 600; ++step) {
        SampleInfo* track = nullptr;
        // Two of the six values add an object, and duplicating and splitting add more, while one
        // value deletes. The total therefore grows, which the minimum of 50 at the end counts on.
        switch (random() % 6) {
        case 0:
        case 1: {
            const int32_t start = static_cast<int32_t>(random() % 100000);
            b.Add(static_cast<int>(random() % 3), start, start + 1 + static_cast<int32_t>(random() % 5000),
                  kinds[random() % 3]);
            break;
        }
        case 2:
            if (PlayListEntry* o = pick(track)) {
                PlayListEntry* copy = DuplicatePlayListEntry(o);
                // Shifted before it is inserted, because the sorted insert needs the final start
                // time. The target track is drawn anew and may differ from that of the source
                // object.
                copy->ple_StartZeit += 7;
                copy->ple_EndZeit += 7;
                InsertObjectSorted(copy, b.Track(static_cast<int>(random() % 3)), true);
            }
            break;
        case 3:
            // Longer than 2 puts the middle strictly inside: a length of 3 cuts at start + 1 and
            // leaves parts of 1 and 2.
            if (PlayListEntry* o = pick(track); o && o->ple_EndZeit - o->ple_StartZeit > 2)
                SplitPlayListEntry(track, o, o->ple_StartZeit + (o->ple_EndZeit - o->ple_StartZeit) / 2);
            break;
        case 4:
            if (PlayListEntry* o = pick(track)) {
                // The node is unlinked with the main list's counter before it is linked with the
                // parked list's counter, so each count follows its own list.
                RemoveNode(o, &track->si_PlayListEntryCount, 0);
                o->ple_Flags2 |= PLE2_PARKED;
                AddTailNode(&track->si_ParkedList, o, &track->si_ParkedCount, 0);
            }
            break;
        case 5:
            if (PlayListEntry* o = pick(track)) {
                RemoveNode(o, &track->si_PlayListEntryCount, 0);
                DeletePlayListEntry(o);
            }
            break;
        }
    }
    std::map<SampleInfo*, int32_t> users;
    std::set<int32_t> numbers;
    int32_t objects = 0;
    for (int t = 0; t < 3; ++t) {
        SampleInfo* track = b.Track(t);
        for (ListHeader* list : {&track->si_PlayListEntryList, &track->si_ParkedList}) {
            // The smallest possible value lets the first object pass the order check whatever its
            // start.
            int32_t n = 0, last = INT32_MIN;
            for (auto* o = FirstEntry<PlayListEntry>(list); o; o = NextEntry(o)) {
                ++n;
                // Parked objects are tallied too, as they still hold their sample.
                ++users[o->ple_SI];
                numbers.insert(o->ple_ObjectNumber);
                // Only the main list is sorted; parked objects were appended in the order they
                // were drawn.
                if (list == &track->si_PlayListEntryList) {
                    EXPECT_GE(o->ple_StartZeit, last);
                    last = o->ple_StartZeit;
                    EXPECT_EQ(FindTrackOfObject(o), track);
                }
            }
            EXPECT_EQ(n, list == &track->si_ParkedList ? track->si_ParkedCount : track->si_PlayListEntryCount);
            objects += n;
        }
    }
    for (auto [sample, count] : users)
        EXPECT_EQ(sample->si_Users, count);
    EXPECT_EQ(static_cast<int32_t>(numbers.size()), objects); // object numbers stay unique
    EXPECT_GT(objects, 50);
}

} // namespace

namespace {

TEST_F(ObjectsTest, PlaceHolderDescriptions)
{
    const char* text =
        "[good]\r\nDescription=Opening shot\r\nFit=MATERIAL_TO_PLACE_HOLDER\r\nAspectRatio=16:9\r\n"
        "AUDIO=music.wav\r\n[wide]\r\nDescription=Panorama\r\nFit=PLACE_HOLDER_TO_MATERIAL\r\n"
        "AspectRatio=12\r\n[unknown]\r\nDescription=x\r\nFit=STRETCH\r\n[empty]\r\nFit=MATERIAL_TO_PLACE_HOLDER\r\n";
    CZQIniFileReader ini;
    ASSERT_TRUE(ini.ParseText(text, static_cast<int>(std::strlen(text)) - 1));
    PlaceHolderRecord* good = ReadPlaceHolderDescription(&ini, "good");
    ASSERT_NE(good, nullptr);
    EXPECT_STREQ(good->ph_Description, "Opening shot");
    // The Fit word selects the kind: MATERIAL_TO_PLACE_HOLDER gives 1 and PLACE_HOLDER_TO_MATERIAL
    // gives 2.
    EXPECT_EQ(good->ph_Kind, 1);
    EXPECT_EQ(good->ph_AspectRatio[0], 16);
    EXPECT_EQ(good->ph_AspectRatio[1], 9);
    EXPECT_STREQ(good->ph_Audio, "music.wav");
    PlaceHolderRecord* wide = ReadPlaceHolderDescription(&ini, "wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->ph_Kind, 2);
    EXPECT_EQ(wide->ph_AspectRatio[0], 0); // 12 is no sensible ratio: ignored
    EXPECT_EQ(wide->ph_AspectRatio[1], 1);
    EXPECT_NE(wide->ph_Id, good->ph_Id);
    // No record is made for the Fit word STRETCH, nor for a section that lacks a Description.
    EXPECT_EQ(ReadPlaceHolderDescription(&ini, "unknown"), nullptr);
    EXPECT_EQ(ReadPlaceHolderDescription(&ini, "empty"), nullptr);
    // A null audio path is refused with E_INVALIDARG.
    EXPECT_EQ(SetPlaceHolderAudio(good, nullptr), static_cast<HRESULT>(0x80070057));
    ReleasePlaceHolder(good);
    ReleasePlaceHolder(wide);
}

} // namespace

namespace {

// At namespace scope so that the callback below, which captures nothing, can store the record it
// receives.
RelativeSourceRecord g_record;

TEST_F(ObjectsTest, RelativeSourceRecordOfBorderMaterial)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 100, MF_PICTURE);
    o->ple_PI = b.vip;
    std::strcpy(SampleBase->ssb_BorderDirectory, "C:\\Program\\Borders\\");
    // Differs from the border directory in case and in the kind of slash, yet must count as lying
    // inside it. The relative path keeps the spelling of the source name.
    std::strcpy(b.vip->pi_SourceFileName, "c:/program/borders/Gold/frame.png");
    GetVideoServices().SetRelativeSourceRecord = [](PlayListEntry*, const void* record, int32_t size) {
        // A failed assertion returns from the callback only, so a record of another size is not
        // copied.
        ASSERT_EQ(size, 296);
        std::memcpy(&g_record, record, sizeof g_record);
    };
    EXPECT_TRUE(BuildRelativeSourceRecord(o));
    EXPECT_EQ(g_record.rs_Size, 296u);
    EXPECT_EQ(g_record.rs_Version, 2u);
    EXPECT_STREQ(g_record.rs_Path, "Gold/frame.png");
    std::strcpy(b.vip->pi_SourceFileName, "/home/me/frame.png");
    EXPECT_FALSE(BuildRelativeSourceRecord(o));
    GetVideoServices().SetRelativeSourceRecord = nullptr;
}

} // namespace
