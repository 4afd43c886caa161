// The effect files applied to an object: kept with the object in LIST
// cfxu/ifxu (walked by the independent RIFF reader and read back), copied
// with it, and taken back without losing what the user changed since.
#include "RiffDump.h"

#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/VideoEffects.h"

#include "core/File.h"
#include "core/RecordFields.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "platform/mmio/RiffChunks.h"
#include "tests/support/ModelFixture.h"

#include <cstring>

namespace {

// WriteForm, ReadForm and the DumpRiff call, which spells the same four letters as a string, have
// to agree on this form type.
constexpr FOURCC FORM_TEST = mmioFOURCC('T', 'E', 'S', 'T');

// Gives each test a fresh object without an applied effect file, and `file`, filled in memory in
// place of a loaded effect file. Paths such as "/fx/warm.cfx" are just names kept in the record;
// the tests create nothing there.
class AppliedEffectFiles : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallProjectFileServices();
        object = CreatePlayListEntry(__FILE__, __LINE__);
        object->ple_StartZeit = 0;
        object->ple_EndZeit = object->ple_TempEndZeit = object->ple_EndSample = 1000;
        // The file brings brightness 1200 and saturation 800 with a width curve.
        file.sfxSet.Set(RFX_BRIGHTNESS);
        file.values[RFX_BRIGHTNESS] = 1200;
        file.sfxSet.Set(RFX_SATURATION);
        file.values[RFX_SATURATION] = 800;
        file.rfxSet.Set(RFX_WIDTH);
        // The two points inserted below come out again as two orup chunks behind one orul in the
        // dump, and as an rb_PointCount of 2 after reading back.
        RubberCurve* curve = FindOrAddCurveInList(&file.curves, &file.curveCount, RFX_WIDTH, true);
        InsertCurvePoint(curve, 100, 5000, 0, -1.0);
        InsertCurvePoint(curve, 900, -5000, 0, -1.0);
        file.fadeIn = 40;
        file.playSpeed = 1.5f;
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the object is freed while the services and the model it was made
        // with are still there.
        FreePlayListEntry(object);
        RemoveProjectFileServices();
        ModelFixture::TearDown();
    }
    // A RIFF form holding what `body` writes.
    template <class Body>
    std::string WriteForm(const char* name, Body body)
    {
        // The path is handed out after CloseFile, so whoever reads the form next opens a finished
        // file. The body gets the open handle and its MMRESULT goes to InRiffForm, whose own
        // result must be free of errors.
        const std::string path = (temp.Path() / name).string();
        HMMIO f = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, false);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(InRiffForm(f, FORM_TEST, [&]() -> MMRESULT { return body(f); }), MMSYSERR_NOERROR);
        CloseFile(f);
        return path;
    }
    // Reads every list of the form into the object's slots.
    bool ReadForm(const std::string& path, PlayListEntry* into)
    {
        HMMIO f = OpenFile(path.c_str(), MMIO_READ, false);
        MMCKINFO form;
        // A file that does not open gives false without `form` being looked for; the walk below
        // runs just when the form was found and filled in.
        bool ok = f && FindRiffForm(f, FORM_TEST, &form);
        if (ok)
            WalkChunks(f, form, [&](const MMCKINFO& ck) {
                // `ok` stands first so that after one failed list no further list is read and a
                // later success cannot hide the failure. LIST_IFXU goes to the image slot, any
                // other type to the clip slot.
                ok = ok &&
                     ReadAppliedEffectFileChunk(into, ck, path.c_str(), f,
                                                ck.fccType == LIST_IFXU ? APPLIED_IMAGE_EFFECT : APPLIED_CLIP_EFFECT);
                return true;
            });
        if (f)
            CloseFile(f);
        return ok;
    }
    PlayListEntry* object = nullptr;
    CVideoEffects file;
};

TEST_F(AppliedEffectFiles, RecordsRoundTripThroughTheirListsAndCopies)
{
    // The getter can be used before anything is applied: it then returns a record with an empty
    // name.
    EXPECT_TRUE(GetAppliedClipEffectFile(object).fileName.empty());
    ASSERT_TRUE(SetAppliedEffectFile(object, file, "/fx/warm.cfx", APPLIED_CLIP_EFFECT));
    EXPECT_FALSE(SetAppliedEffectFile(object, file, "/fx/other.cfx", APPLIED_CLIP_EFFECT)); // the slot is taken
    const std::string path = WriteForm("applied.riff", [&](HMMIO f) {
        MMRESULT rc = WriteAppliedEffectFileChunk(object, "", f, APPLIED_CLIP_EFFECT);
        return rc ? rc : WriteAppliedEffectFileChunk(object, "", f, APPLIED_IMAGE_EFFECT); // empty: nothing
    });

    const RiffDump dump = DumpRiff(path, "TEST");
    // The first vdfx is the file's set with its width curve. The second is the object's set from
    // before, which had no curves and so holds a lone vdsi. No ifxu appears, since the image slot
    // was empty.
    EXPECT_EQ(dump.Paths(),
              (std::vector<std::string>{"cfxu", "cfxu/cfxs", "cfxu/vdfx", "cfxu/vdfx/vdsi", "cfxu/vdfx/orul",
                                        "cfxu/vdfx/orup", "cfxu/vdfx/orup", "cfxu/vdfx", "cfxu/vdfx/vdsi"}));
    const DumpedChunk* name = dump.Find("cfxu/cfxs");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->size, APPLIED_NAME_RECORD_SIZE);
    // Two hex digits make a byte, so the first eight are bytes 0 to 3, the field that the
    // name-only test below fills with 1.
    EXPECT_EQ(name->hex.substr(0, 8), Hex32(1));
    const DumpedChunk* set = dump.Find("cfxu/vdfx/vdsi");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->size, EFFECT_SET_RECORD_SIZE);
    // Digits 8 to 15 are bytes 4 to 7 of the record.
    EXPECT_EQ(set->hex.substr(8, 8), Hex32(1)); // one curve follows

    // Reading into a new object proves that what is found came from the file and not from
    // `object`.
    PlayListEntry* back = CreatePlayListEntry(__FILE__, __LINE__);
    ASSERT_TRUE(ReadForm(path, back));
    const AppliedEffectFile& r = GetAppliedClipEffectFile(back);
    EXPECT_EQ(r.fileName, "/fx/warm.cfx");
    ASSERT_NE(r.fileEffects, nullptr);
    ASSERT_NE(r.previousEffects, nullptr);
    EXPECT_EQ(r.fileEffects->values[RFX_BRIGHTNESS], 1200);
    EXPECT_TRUE(r.fileEffects->sfxSet.IsSet(RFX_SATURATION));
    EXPECT_EQ(r.fileEffects->fadeIn, 40);
    EXPECT_FLOAT_EQ(r.fileEffects->playSpeed, 1.5f);
    ASSERT_NE(r.fileEffects->FindCurve(RFX_WIDTH), nullptr);
    EXPECT_EQ(r.fileEffects->FindCurve(RFX_WIDTH)->rb_PointCount, 2);
    // The object had no effects when the record was made, so its previous set must come back
    // without the file's brightness.
    EXPECT_FALSE(r.previousEffects->sfxSet.IsSet(RFX_BRIGHTNESS));
    EXPECT_TRUE(GetAppliedImageEffectFile(back).fileName.empty());

    // A copy of the object carries its own copy of the record.
    PlayListEntry* copy = DuplicatePlayListEntry(back);
    ASSERT_NE(copy, nullptr);
    // The source goes before the copy is looked at; a record still shared between the two would
    // not survive this.
    FreePlayListEntry(back);
    EXPECT_EQ(GetAppliedClipEffectFile(copy).fileName, "/fx/warm.cfx");
    ASSERT_NE(GetAppliedClipEffectFile(copy).fileEffects, nullptr);
    EXPECT_EQ(GetAppliedClipEffectFile(copy).fileEffects->values[RFX_BRIGHTNESS], 1200);
    FreePlayListEntry(copy);
}

TEST_F(AppliedEffectFiles, ANameOnlyListGetsEmptySetsAndItsNameEndsInsideItsField)
{
    const std::string path = WriteForm("name-only.riff", [&](HMMIO f) {
        return InListChunk(f, LIST_IFXU, [&]() -> MMRESULT {
            uint8_t record[APPLIED_NAME_RECORD_SIZE];
            // The fill has to come before PutI32, or it would overwrite the 1 at the start of the
            // record.
            std::memset(record, 'A', sizeof record); // no terminating zero
            PutI32(record, 0, 1);
            return WriteChunk(f, mmioFOURCC('i', 'f', 'x', 's'), record, sizeof record);
        });
    });
    ASSERT_TRUE(ReadForm(path, object));
    const AppliedEffectFile& r = GetAppliedImageEffectFile(object);
    // 259 letters and one more make 260: with no zero to stop at, the name takes its whole field
    // and nothing beyond it.
    EXPECT_EQ(r.fileName, std::string(259, 'A') + "A");
    EXPECT_EQ(r.fileName.size(), 260u);
    // The list held a name record and no vdfx, yet both sets exist after reading.
    EXPECT_NE(r.fileEffects, nullptr);
    EXPECT_NE(r.previousEffects, nullptr);
}

TEST_F(AppliedEffectFiles, TakingAFileBackKeepsWhatTheUserChangedSince)
{
    ASSERT_TRUE(SetAppliedEffectFile(object, file, "/fx/warm.cfx", APPLIED_CLIP_EFFECT));
    // Setting the record does not replace this step, which puts the file's values on the object.
    // The record is made first, while the object is still as it was before the file.
    file.AddToPLEVideoEffects(object);
    ASSERT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
    // The file brought 800, so 300 no longer matches it and saturation stays active. Brightness
    // still has the file's 1200 and is switched off again.
    object->ple_FXValues[RFX_SATURATION] = 300; // changed by the user after applying
    RemoveAppliedClipEffectFile(object);
    EXPECT_FALSE(SFXIsActive(object, RFX_BRIGHTNESS));
    EXPECT_TRUE(SFXIsActive(object, RFX_SATURATION));
    EXPECT_EQ(object->ple_FXValues[RFX_SATURATION], 300);
    EXPECT_TRUE(GetAppliedClipEffectFile(object).fileName.empty());
    // The ending is compared without regard to case, and .ifx does not count as a clip effect
    // file.
    EXPECT_TRUE(IsClipEffectFileName("/fx/A.CFX"));
    EXPECT_FALSE(IsClipEffectFileName("/fx/a.ifx"));
}

} // namespace
