// Inserting the objects of an object file into a movie: where they land,
// what they take from the file, and files that cannot be read.
#include "ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "EntryTestSupport.h"

#include "audiofx/EffectChunks.h"
#include "model/EffectValues.h"
#include "model/Queries.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "audio/ShellServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// Carries one object from a three-track source arrangement through a file into an eight-track
// target. WriteObjectFile builds the file chunk by chunk and Load inserts it. Source, target and
// file all refer to the same media project, so the tests can compare pointers to see whether the
// media was found.
class ObjectFiles : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The loader finds the file's media among the loaded projects and
        // gives each the number of its record.
        GetProjectFileServices().LoadPhysicalFiles = [](ProjektInfo*, std::vector<PhysicalFileRecord>& records,
                                                        const char*, void*, uint32_t flags) {
            EXPECT_TRUE(flags & 2);
            // A project counts as the media of a record when the names match and the record is not
            // marked as loaded. It then gets the record's position as its index, by which a loaded
            // object can be led back to it.
            for (size_t i = 0; i < records.size(); ++i)
                for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
                    if (std::strcmp(p->pi_FileName, records[i].fileName) == 0 && records[i].loadedMark == 0)
                        p->pi_MediaFileIndex = static_cast<int32_t>(i);
            return MediaLoad::Loaded;
        };
        media = MakeWaveProject(temp.Path().string() + "/", "tone.hdp", 1000, MF_MEMORY | MF_STEREO);
        ASSERT_NE(media, nullptr);
        source = std::make_unique<ArrangementBuilder>(3);
        object = CreatePlayListEntry(__FILE__, __LINE__);
        object->ple_PI = media;
        object->ple_SI = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
        LockSample(object->ple_SI);
        // The object lies at 2000 to 2600, so it is 600 long and plays the first 600 samples of
        // its media. The start is well away from 0 to show whether a load keeps it.
        object->ple_StartZeit = 2000;
        object->ple_EndZeit = object->ple_TempEndZeit = 2600;
        object->ple_EndSample = object->ple_OrigEndSample = 600;
        // The group, the two selection flags and the name are set so that the tests can see them
        // replaced or dropped on loading.
        object->ple_Group = 9;
        object->ple_Flags |= PLE_SELECTED | PLE_SELECTED2;
        std::strcpy(object->ple_Name, "Original name");
        InsertObjectSorted(object, source->Track(1), true);
        target = std::make_unique<ArrangementBuilder>(8);
        // The target already has an object on track 4, counted from 0, which ends at 500 and uses
        // group 1. A new object on that track thus lands at 500 and needs another group.
        target->Add(4, 0, 500, MF_STEREO)->ple_Group = 1;
    }
    void TearDown() override
    {
        // Objects of both arrangements point to the media project and its sample, so it is deleted
        // after them.
        source.reset();
        target.reset();
        DeleteProjekt(media);
        ModelFixture::TearDown();
    }

    // The object file: header, group block, media list and the object; with
    // `objectsFirst` the object comes before the header.
    std::string WriteObjectFile(const char* name, bool objectsFirst, const ObjectGroupBlock* block = nullptr)
    {
        const std::string path = temp / name;
        HMMIO f = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
        // The function returns a string, and fatal assertions work only in void functions; hence
        // the milder form throughout.
        EXPECT_NE(f, nullptr);
        MMCKINFO riff{};
        riff.fccType = FORM_QOWA;
        EXPECT_EQ(mmioCreateChunk(f, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
        // Kept as a lambda because it is called either before or after the object, depending on
        // objectsFirst.
        auto header = [&] {
            FileProjectInfo h;
            FillFileProjectInfo(source->vip, &h);
            uint8_t bytes[FILE_PROJECT_INFO_SIZE];
            EncodeFileProjectInfo(h, bytes);
            EXPECT_EQ(WriteChunk(f, CK_SOBJ, bytes, FILE_PROJECT_INFO_SIZE), MMSYSERR_NOERROR);
        };
        if (!objectsFirst)
            header();
        if (block) {
            // The words are listed one by one, so the layout of the chunk does not depend on that
            // of the struct.
            const int32_t words[5] = {block->firstTrack, block->trackCount, block->earliestStart, block->latestEnd,
                                      block->groupId};
            EXPECT_EQ(WriteChunk(f, CK_SCOI, words, sizeof words), MMSYSERR_NOERROR);
        }
        MMCKINFO phys;
        EXPECT_EQ(BeginListChunk(f, &phys, LIST_PHYS), MMSYSERR_NOERROR);
        PhysicalFileRecord record;
        FillPhysicalFileRecord(media, 0, &record);
        uint8_t bytes[PHYSICAL_FILE_RECORD_SIZE];
        EncodePhysicalFileRecord(record, bytes);
        EXPECT_EQ(WriteChunk(f, CK_FILE, bytes, PHYSICAL_FILE_RECORD_SIZE), MMSYSERR_NOERROR);
        EXPECT_EQ(mmioAscend(f, &phys, 0), MMSYSERR_NOERROR);
        // The media's index must agree with its record in the list just written, number 0, before
        // the object that uses it is saved.
        media->pi_MediaFileIndex = 0;
        EXPECT_EQ(SaveObjectInFile(source->vip, source->Track(1), object, path.c_str(), f, 0), MMSYSERR_NOERROR);
        if (objectsFirst)
            header();
        // Leaving the outer chunk writes its final size, so this comes after the last chunk and
        // before the close.
        EXPECT_EQ(mmioAscend(f, &riff, 0), MMSYSERR_NOERROR);
        mmioClose(f, 0);
        return path;
    }

    // Inserts the file into the target and returns the new object, or null when there is none. A
    // track of -1 leaves the choice to the loader. The file is closed here, after a failed load
    // too.
    PlayListEntry* Load(const std::string& path, int32_t track = -1)
    {
        ObjectFileRequest request;
        request.fileName = path.c_str();
        request.file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
        request.movie = target->vip;
        request.trackCounter = track;
        request.options = OBJECT_FILE_UPDATE_END;
        PlayListEntry* o = LoadObjectFile(request);
        mmioClose(request.file, 0);
        return o;
    }

    KeptServiceTables keptTables;
    ProjektInfo* media = nullptr;
    std::unique_ptr<ArrangementBuilder> source, target;
    PlayListEntry* object = nullptr;
};

TEST_F(ObjectFiles, ObjectLandsBehindTheLastObjectOfItsMediasTrack)
{
    const std::string path = WriteObjectFile("Fanfare.obj", false);
    PlayListEntry* o = Load(path);
    ASSERT_NE(o, nullptr);
    // The resident object of the target is on this track as well, so the new one has to go behind
    // it.
    EXPECT_EQ(FindTrackOfObject(o), target->Track(4)) << "audio goes to the fifth track";
    EXPECT_EQ(o->ple_PI, media);
    // The start of 2000 from the file is not used: the object begins where the resident one ends
    // and keeps its length, 500 + 600 = 1100.
    EXPECT_EQ(o->ple_StartZeit, 500);
    EXPECT_EQ(o->ple_EndZeit, 1100);
    EXPECT_STREQ(o->ple_SourceFileName, path.c_str());
    // The name is the stem of the file, in place of "Original name".
    EXPECT_STREQ(o->ple_Name, "Fanfare");
    EXPECT_NE(o->ple_Flags2 & 0x1000, 0u);
    EXPECT_EQ(o->ple_Flags & (PLE_SELECTED | PLE_SELECTED2), 0u);
    // Neither the group from the file, nor the one used in the target, nor 0, which stands for no
    // group of its own.
    EXPECT_NE(o->ple_Group, 9) << "a group of its own in this movie";
    EXPECT_NE(o->ple_Group, 1);
    EXPECT_NE(o->ple_Group, 0);
    EXPECT_GE(target->vip->pi_Size, 1100) << "the movie's end follows the new object";

    // A given track counter is taken as it is.
    PlayListEntry* second = Load(path, 6);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FindTrackOfObject(second), target->Track(6));
    // Track 6 holds nothing yet, so the object starts at 0.
    EXPECT_EQ(second->ple_StartZeit, 0);
}

TEST_F(ObjectFiles, APlaceHolderDescriptionBelongsToTheObjectAlone)
{
    object->ple_PlaceHolder = NewPlaceHolderRecord();
    ASSERT_NE(object->ple_PlaceHolder, nullptr);
    const std::string path = WriteObjectFile("Slot.obj", false);
    PlayListEntry* o = Load(path);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->ple_PlaceHolder, nullptr);
    // The source object is still alive, so a shared record would show as an equal pointer.
    EXPECT_NE(o->ple_PlaceHolder, object->ple_PlaceHolder) << "a description of its own";
    EXPECT_EQ(o->ple_PlaceHolder->ph_RefCount, 1) << "the load keeps no reference";
}

TEST_F(ObjectFiles, ObjectsBeforeTheHeaderYieldNoObject)
{
    const std::string path = WriteObjectFile("Backwards.obj", true);
    // Counting the objects catches one that was inserted although the call returned null.
    const int32_t before = CountObjects(target->vip);
    EXPECT_EQ(Load(path), nullptr);
    EXPECT_EQ(CountObjects(target->vip), before);
}

TEST_F(ObjectFiles, GroupBlockKeepsGroupsApartAndSwitchesEffect84ByTheLeadersMedia)
{
    // The object in the target has the same group id as the file, so without renumbering the
    // loaded object would join its group.
    PlayListEntry* resident = target->Add(0, 5000, 6000);
    resident->ple_ObjectGroupId = 4242;
    object->ple_ObjectGroupId = 4242;
    object->ple_ObjectGroupLeader = 1;
    // The flag sits on the sample that source and loaded objects share, so it marks the media of
    // the group's leader as video for both rounds.
    object->ple_SI->si_MediaFlags |= MF_VIDEO; // a video clip
    SFXSetActive(object, 84);
    const ObjectGroupBlock block{0, 1, 2000, 2600, 4242};
    const std::string path = WriteObjectFile("Group.obj", false, &block);
    // The same file is loaded twice into the same target. The resident object gives up 4242 in the
    // first round, so the check on its id tells most there.
    for (bool videoSetting : {false, true}) {
        SCOPED_TRACE(videoSetting ? "setting on" : "setting off");
        // The two callbacks answer exactly opposite: yes for kind 2 alone, or yes for all but kind
        // 2. A loader that asked for any other kind would get the wrong answer in both rounds.
        GetSettingsServices().GetMediaKindEffectSetting = videoSetting ? [](int kind) { return kind == 2; }
                                                                       : [](int kind) { return kind != 2; };
        PlayListEntry* o = Load(path);
        ASSERT_NE(o, nullptr);
        EXPECT_NE(resident->ple_ObjectGroupId, 4242) << "the movie's own group moved out of the way";
        EXPECT_NE(resident->ple_ObjectGroupId, 0);
        EXPECT_EQ(SFXIsActive(o, 84), videoSetting);
    }
    // The sample belongs to the media project, so its flags are put back after the loop.
    object->ple_SI->si_MediaFlags &= ~MF_VIDEO;
}

// The writers of object and effect files, read back by the object-file
// reader and walked by the independent RIFF dump.
class EffectFileWriters : public ObjectFiles {
protected:
    // Returns the ids of the top-level chunks in file order. The form line and paths with a slash,
    // which are chunks inside lists, are left out, and each id is cut at the first space.
    std::vector<std::string> Dump(const std::string& path)
    {
        const auto r = tev::test::RunPythonScript("support/dump_riff.py", {path, "QOWA"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> ids;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("form=", 0) != 0 && line.find('/') == std::string::npos)
                ids.push_back(line.substr(0, line.find(' ')));
        return ids;
    }
    template <class Write>
    std::string WriteWith(const char* name, Write write)
    {
        // Opens a new file, lets the callback write it and closes it, so the caller can read the
        // finished file by its path. The callback must return true on success.
        const std::string path = temp / name;
        HMMIO f = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
        EXPECT_TRUE(write(path, f));
        mmioClose(f, 0);
        return path;
    }
};

TEST_F(EffectFileWriters, SelectedObjectsFileCarriesGroupBlockMediaAndObjects)
{
    // The second object uses the same sample, lies on another track and overlaps the first in
    // time, 2500 to 3400 against 2000 to 2600.
    PlayListEntry* second = CreatePlayListEntry(__FILE__, __LINE__);
    second->ple_PI = media;
    second->ple_SI = object->ple_SI;
    LockSample(second->ple_SI);
    second->ple_StartZeit = 2500;
    second->ple_EndZeit = second->ple_TempEndZeit = 3400;
    second->ple_EndSample = second->ple_OrigEndSample = 900;
    second->ple_Flags |= PLE_SELECTED;
    InsertObjectSorted(second, source->Track(2), true);
    const std::string path = WriteWith("Pair.cfx", [&](const std::string& p, HMMIO f) {
        return SaveSelectedObjectsAsFile(source->vip, p.c_str(), f, CK_SCFX, 0, "Two clips");
    });
    // Two objects give two objs lists but one phys list.
    EXPECT_EQ(Dump(path), (std::vector<std::string>{"SCFX", "ISBJ", "SCOI", "phys", "objs", "objs"}));
    // Saving also changes the source: both objects now carry the same new group id.
    EXPECT_NE(object->ple_ObjectGroupId, 0);
    EXPECT_EQ(object->ple_ObjectGroupId, second->ple_ObjectGroupId);
    EXPECT_TRUE(IsGroupEffectFile(path.c_str()));
    // The objects lie on tracks 1 and 2, so the group spans two tracks.
    EXPECT_EQ(ReadGroupTrackCount(path.c_str()), 2);
    ObjectFileFirstObject first;
    ASSERT_TRUE(ReadObjectFileFirstObject(path.c_str(), &first));
    // An end of 600 is that of the object on track 1; the second one ends at 900.
    EXPECT_EQ(first.endSample, 600);
    const std::string noSelection = temp / "none.cfx";
    HMMIO f = mmioOpen(noSelection.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    for (SampleInfo* t : TracksOf(source->vip))
        for (PlayListEntry* o : ObjectsOf(t))
            o->ple_Flags &= ~PLE_SELECTED;
    // With no object selected the writer reports failure, even though the file was opened for it.
    EXPECT_FALSE(SaveSelectedObjectsAsFile(source->vip, noSelection.c_str(), f, CK_SCFX, 0, nullptr));
    mmioClose(f, 0);
}

TEST_F(EffectFileWriters, ImageEffectFileHoldsOneObjectAndLoadsBack)
{
    // One effect is switched on so that the object has something to save.
    SFXSetActive(object, 12);
    const std::string path = WriteWith("Look.ifx", [&](const std::string& p, HMMIO f) {
        return SaveObjectEffectsToFile(source->vip, source->Track(0), object, p.c_str(), f, CK_SIFX, 0, nullptr);
    });
    EXPECT_EQ(Dump(path), (std::vector<std::string>{"SIFX", "phys", "objs"}));
    EXPECT_EQ(GetProjectFileSampleRate(path.c_str()), source->vip->pi_Periods);
    // The file does have a phys list, so the 0 comes from its kind and not from a lack of media.
    EXPECT_EQ(CountObjectFilePhysicalFiles(path.c_str()), 0) << "an effect file is no object file";
}

TEST_F(EffectFileWriters, MasterEffectsFileHasAnEmptyKindChunk)
{
    // Stands in for the effect writer: it opens an AUFX list, puts nothing in it and passes on the
    // result code.
    GetShellServices().WriteMasterAudioEffects = [](HMMIO file, ProjektInfo*) {
        return static_cast<int>(InListChunk(file, CK_AUFX, [] { return MMSYSERR_NOERROR; }));
    };
    const std::string path = WriteWith("Master.afx", [&](const std::string& p, HMMIO f) {
        return SaveMasterEffectsIntoFile(source->vip, p.c_str(), f);
    });
    // The callback is taken out before the check, so later tests do not meet it.
    GetShellServices().WriteMasterAudioEffects = nullptr;
    EXPECT_EQ(Dump(path), (std::vector<std::string>{"MAFX", "AUFX"}));
}

} // namespace
