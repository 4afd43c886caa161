/*
 * Translates between the program's record structs and the fixed-size byte blocks of a movie
 * project file. Each layout template names a record's fields with their offsets; Encode runs it
 * with a ByteWriter over a zeroed block, Decode with a ByteReader over the bytes read. The public
 * functions wrap these two, adding a sample rate check for the movie header and constants plus
 * derived values for PROI. The project date has no layout and is packed by hand. Nothing here
 * checks buffer lengths, so callers must supply the full record size.
 */
#include "projectfiles/ProjectFileRecords.h"

#include "core/Logger.h"
#include "model/Projekt.h"

#include <cmath>
#include <cstring>

namespace {

// One layout per record drives both directions: the writer puts each field
// at its offset, the reader takes it from there.
struct ByteWriter {
    // Start of the caller's record block. Offsets are added to it unchecked, so a layout entry
    // past the record size would write beyond the buffer.
    uint8_t* b;
    // Values come by const reference here and by plain reference in the reader, so the same layout
    // call can read a const record when encoding and fill a mutable one when decoding. Both
    // structs need the same method names and parameter order.
    void I16(int off, const int16_t& v) { PutI16(b, off, v); }
    void I32(int off, const int32_t& v) { PutI32(b, off, v); }
    void U32(int off, const uint32_t& v) { PutU32(b, off, v); }
    void I64(int off, const int64_t& v) { PutI64(b, off, v); }
    void F32(int off, const float& v) { PutFloat(b, off, v); }
    void F64(int off, const double& v) { PutDouble(b, off, v); }
    void Text(int off, int size, const char* v) { PutText(b, off, size, v); }
    void Bytes(int off, int size, const uint8_t* v) { std::memcpy(b + off, v, static_cast<size_t>(size)); }
};

// Mirror of ByteWriter. A method added to one must be added to the other, or the layouts that call
// it stop compiling for that direction.
struct ByteReader {
    const uint8_t* b;
    void I16(int off, int16_t& v) { v = GetI16(b, off); }
    void I32(int off, int32_t& v) { v = GetI32(b, off); }
    void U32(int off, uint32_t& v) { v = GetU32(b, off); }
    void I64(int off, int64_t& v) { v = GetI64(b, off); }
    void F32(int off, float& v) { v = GetFloat(b, off); }
    void F64(int off, double& v) { v = GetDouble(b, off); }
    void Text(int off, int size, char* v) { CopyTextField(v, size, GetText(b, off, size).c_str()); }
    void Bytes(int off, int size, uint8_t* v) { std::memcpy(v, b + off, static_cast<size_t>(size)); }
};

// R is deduced as a const record when encoding and as a plain one when decoding. Offsets are the
// file format: moving one makes existing files read wrongly. Bytes no entry covers, such as 260 to
// 1291 and 1548 to 1803 here, are written as zero and skipped on reading.
template <class IO, class R>
void FileProjectInfoLayout(IO& io, R& r)
{
    io.I64(0, r.size);
    io.I32(8, r.trackCount);
    io.I32(12, r.newProjectKind);
    io.I32(16, r.sampleRate);
    io.I32(20, r.fileVersion);
    io.F64(24, r.frameRate);
    io.F32(32, r.bpm);
    io.I32(36, r.wordA);
    io.Bytes(40, 52, r.versionInfo);
    io.I32(92, r.saveDate);
    io.I32(96, r.width);
    io.I32(100, r.height);
    io.F64(104, r.aspectRatio);
    io.I32(112, r.trackCount2);
    io.U32(116, r.discEntryFlags);
    io.I32(120, r.discEntry.value1);
    io.I32(124, r.discEntry.value2);
    io.Text(128, 128, r.discEntry.text);
    io.I32(256, r.discEntry.value3);
    io.Text(1292, 256, r.fileName);
}

template <class IO, class R>
void ProjectInfoChunkLayout(IO& io, R& r)
{
    io.I32(0, r.viewCount);
    io.I32(4, r.activeView);
    io.I32(8, r.drawMode);
    io.I32(12, r.viewWord1);
    io.I32(16, r.viewWord2);
    io.I32(20, r.sampleRate);
    io.I32(24, r.constant4);
    io.I32(28, r.wordB);
    io.F32(32, r.bpm);
    io.I32(36, r.timeResolution);
    io.I32(40, r.valueC);
    io.I32(44, r.wordD);
    io.I16(48, r.rasterOn);
    io.I16(50, r.wordE);
    io.I32(52, r.wordF);
    io.I32(56, r.timeUnit);
    io.I32(84, r.wordG);
    // Each view takes 32 bytes holding 24 bytes of fields. For j = 2 they start at 152, 156, 160
    // and 168 and end at 176, short of the flags at 188.
    for (int j = 0; j < 3; ++j) {
        io.I32(88 + 32 * j, r.views[j].value1);
        io.I32(92 + 32 * j, r.views[j].value2);
        io.I64(96 + 32 * j, r.views[j].rangeStart);
        io.I64(104 + 32 * j, r.views[j].rangeEnd);
    }
    io.U32(188, r.flags);
    io.F32(196, r.bpmRaster);
    io.I32(480, r.wordH);
    io.I32(484, r.saveTime);
    io.I32(488, r.shiftBits);
    io.U32(500, r.levelFlags);
    io.F32(504, r.level1);
    io.F32(508, r.level2);
    io.F32(520, r.level3);
    io.F32(524, r.level4);
    io.I32(536, r.wordK);
    io.Text(540, 16, r.text1);
    io.Text(556, 128, r.text2);
    io.I32(684, r.firstTrackView0);
    io.I32(688, r.lastTrackView0);
    // Six consecutive words, the last at 712, so they end at 716 and leave four unused bytes
    // before the frame rate.
    for (int i = 0; i < 6; ++i)
        io.I32(692 + 4 * i, r.settings[i]);
    io.F64(720, r.frameRate);
    io.F64(728, r.bpmInitial);
    io.I32(736, r.wordI);
    io.U32(740, r.stateFlags);
    io.I32(828, r.wordJ);
    io.I32(836, r.barNumerator);
    io.I32(840, r.barDenominator);
}

template <class IO, class R>
void PhysicalFileLayout(IO& io, R& r)
{
    // The first texts are packed without padding: 130 + 98 + 30 bytes put mediaKind at 258.
    io.Text(0, 130, r.shortFolder);
    io.Text(130, 98, r.shortName);
    io.Text(228, 30, r.shortVolume);
    io.I16(258, r.mediaKind);
    io.Text(260, 260, r.sourceFolder);
    io.Text(520, 260, r.sourceName);
    io.I16(780, r.loadedMark);
    io.F64(1208, r.videoValue);
    io.F64(1216, r.bpmAdaptRealtime);
    io.F64(1224, r.playbackTempo);
    io.F64(1232, r.bpmMultipleToVip);
    io.F64(1240, r.bpmInitial);
    io.F64(1248, r.bpm);
    io.U32(1256, r.flags);
    io.Text(1260, 260, r.parentVideoPath);
    io.Text(1520, 260, r.dirName);
    io.Text(1780, 256, r.fileName);
    io.Text(2036, 260, r.volumeName);
}

template <class IO, class R>
void RangeLayout(IO& io, R& r)
{
    // This record has no gaps: the last word at 288 ends exactly at the record size of 292.
    io.I32(0, r.start);
    io.I32(4, r.end);
    io.I16(8, r.startBar);
    io.I16(10, r.startBeat);
    io.I16(12, r.startTick);
    io.I16(14, r.startTrack);
    io.I16(16, r.endBar);
    io.I16(18, r.endBeat);
    io.I16(20, r.endTick);
    io.I16(22, r.endTrack);
    io.Text(24, 8, r.shortText);
    io.Text(32, 256, r.name);
    io.I32(288, r.word);
}

template <class IO, class R>
void MarkerLayout(IO& io, R& r)
{
    io.I64(0, r.position);
    io.I32(8, r.word1);
    io.Text(12, 30, r.name);
    io.Text(42, 22, r.secondText);
    io.I32(64, r.type);
    io.Bytes(72, 48, r.parameters);
    io.I32(120, r.group);
    io.I32(124, r.number);
}

template <class IO, class R>
void MidiHeaderLayout(IO& io, R& r)
{
    io.I32(0, r.number);
    io.Text(4, 260, r.fileName);
    io.I32(264, r.barNumerator);
    io.I32(268, r.barDenominator);
    io.F64(272, r.bpm);
    io.I32(280, r.timeResolution);
    io.I32(284, r.eventCount);
    io.I32(288, r.size);
}

template <class IO, class R>
void MidiEventLayout(IO& io, R& r)
{
    for (int i = 0; i < 4; ++i)
        io.I32(4 * i, r.words[i]);
    io.F64(16, r.time);
    io.F64(24, r.secondTime);
}

template <class R, class Layout>
void Encode(const R& r, uint8_t* b, int size, Layout layout)
{
    // Clearing first gives the gaps between fields a defined content; otherwise whatever was in
    // the caller's buffer would end up in the file.
    std::memset(b, 0, static_cast<size_t>(size));
    ByteWriter w{b};
    layout(w, r);
}

// Only fields named in the layout are assigned; anything else in the record keeps its earlier
// value.
template <class R, class Layout>
void Decode(const uint8_t* b, R* r, Layout layout)
{
    ByteReader rd{b};
    layout(rd, *r);
}

} // namespace

// ---- SVIP -----------------------------------------------------------------

void InitFileProjectInfoDefaults(FileProjectInfo* r, bool ntsc)
{
    *r = FileProjectInfo{};
    r->size = 44100;
    r->trackCount = 2;
    r->newProjectKind = 9;
    r->sampleRate = 44100;
    r->fileVersion = 0;
    // The NTSC rate is 30000/1001, written out to double precision.
    r->frameRate = ntsc ? 29.970029970029973 : 25.0;
    r->bpm = -1.0f;
    r->wordA = 2;
    r->trackCount2 = -1;
    r->discEntry.value1 = -1;
    r->discEntry.value2 = -1;
}

// Defines the Encode and Decode functions of one record. The lambdas are needed because a function
// template cannot itself be passed as an argument; each one fixes the layout to its reader or
// writer type.
#define TEV_RECORD_CODEC(Record, Size, Layout)                                                                         \
    void Encode##Record(const Record& r, uint8_t* bytes)                                                               \
    {                                                                                                                  \
        Encode(r, bytes, Size, [](ByteWriter& io, const Record& x) { Layout(io, x); });                                \
    }                                                                                                                  \
    void Decode##Record(const uint8_t* bytes, Record* r)                                                               \
    {                                                                                                                  \
        Decode(bytes, r, [](ByteReader& io, Record& x) { Layout(io, x); });                                            \
    }

TEV_RECORD_CODEC(PhysicalFileRecord, PHYSICAL_FILE_RECORD_SIZE, PhysicalFileLayout)
TEV_RECORD_CODEC(RangeRecord, RANGE_RECORD_SIZE, RangeLayout)
TEV_RECORD_CODEC(MarkerRecord, MARKER_RECORD_SIZE, MarkerLayout)
TEV_RECORD_CODEC(MidiProjectHeader, MIDI_PROJECT_HEADER_SIZE, MidiHeaderLayout)
TEV_RECORD_CODEC(MidiEventRecord, MIDI_EVENT_RECORD_SIZE, MidiEventLayout)
#undef TEV_RECORD_CODEC

void EncodeFileProjectInfo(const FileProjectInfo& r, uint8_t* bytes)
{
    Encode(r, bytes, FILE_PROJECT_INFO_SIZE,
           [](ByteWriter& io, const FileProjectInfo& x) { FileProjectInfoLayout(io, x); });
}

// A rate no project runs at is damage, which would size every buffer made
// for the project: the header keeps the rate it held (the defaults').
void DecodeFileProjectInfo(const uint8_t* bytes, FileProjectInfo* r)
{
    // Must be taken before Decode overwrites it, so the caller has to fill the record first,
    // normally with InitFileProjectInfoDefaults. With those defaults an unsupported rate in the
    // file ends up as 44100, while all other fields keep what the file held.
    const int32_t before = r->sampleRate;
    Decode(bytes, r, [](ByteReader& io, FileProjectInfo& x) { FileProjectInfoLayout(io, x); });
    if (!IsSupportedSampleRate(r->sampleRate)) {
        TracePrintf("project file header: sample rate %ld is not supported, %ld taken\n", long(r->sampleRate),
                    long(before));
        r->sampleRate = before;
    }
}

// PROI carries constants and two derived values besides its fields.
void EncodeProjectInfoChunk(const ProjectInfoChunk& r, uint8_t* b)
{
    Encode(r, b, PROJECT_INFO_CHUNK_SIZE,
           [](ByteWriter& io, const ProjectInfoChunk& x) { ProjectInfoChunkLayout(io, x); });
    // These follow Encode because it clears the block and also writes constant4 at offset 24; run
    // earlier, they would be lost. The remaining offsets below are not in the layout, so decoding
    // ignores them.
    PutI32(b, 24, 4);
    PutDouble(b, 472, 1.0);
    PutFloat(b, 512, 90.0f);
    PutFloat(b, 516, 90.0f);
    // Converts a linear level to decibels: 1.0 gives 0, 0.5 about -6.02. The threshold 0.00001 is
    // itself -100 dB, so the curve meets its floor without a jump, and zero or negative levels
    // never reach the logarithm.
    auto dB = [](float v) {
        return v > 0.00001f ? static_cast<float>(20.0 * std::log10(static_cast<double>(v))) : -100.0f;
    };
    // Recomputed from the linear levels at 520 and 524 on each encode, so the two forms agree in
    // the file.
    PutFloat(b, 528, dB(r.level3));
    PutFloat(b, 532, dB(r.level4));
}

void DecodeProjectInfoChunk(const uint8_t* b, ProjectInfoChunk* r)
{
    Decode(b, r, [](ByteReader& io, ProjectInfoChunk& x) { ProjectInfoChunkLayout(io, x); });
}

void EncodeProjectDate(const ProjectDateInfo& r, uint8_t* bytes)
{
    std::memset(bytes, 0, PROJECT_DATE_CHUNK_SIZE);
    PutI64(bytes, 0, r.ticks);
    // One byte less than the field is copied, leaving the last at the zero set above, so the
    // stored text is terminated even if the source fills its array. With a 128-byte text, flags
    // land at 136 and the reserved word at 140.
    std::memcpy(bytes + 8, r.text, PROJECT_DATE_TEXT_LEN - 1);
    PutU32(bytes, 8 + PROJECT_DATE_TEXT_LEN, r.flags);
    PutU32(bytes, 12 + PROJECT_DATE_TEXT_LEN, r.reserved);
}

void DecodeProjectDate(const uint8_t* bytes, ProjectDateInfo* r)
{
    *r = kNoProjectDate;
    r->ticks = GetI64(bytes, 0);
    // The final byte of the text is not taken from the file; it keeps what kNoProjectDate put
    // there.
    std::memcpy(r->text, bytes + 8, PROJECT_DATE_TEXT_LEN - 1);
    r->flags = GetU32(bytes, 8 + PROJECT_DATE_TEXT_LEN);
    r->reserved = GetU32(bytes, 12 + PROJECT_DATE_TEXT_LEN);
}
