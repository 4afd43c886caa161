/*
 * Turns the model in memory into a tree of text items, for one project or for the whole sample
 * base, and flattens such a tree into indented text. Dumper does the formatting: Projekt calls the
 * methods for properties, tracks, objects, markers and ranges, and calls itself for undo copies.
 * FindObjectInTree and FindMarkerInTree go the other way and find a record's path by reading the
 * item texts. The headings and the address at the front of an item are therefore a format shared
 * by both halves, and changing one in Dumper means changing the matching search.
 */
#include "model/ModelDump.h"

#include "audio/SampleBase.h"
#include "model/EffectValues.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The attribute makes the compiler check the arguments against the format, which is why long and
// int values are cast explicitly at the calls.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text beyond 1023 characters is cut off, because vsnprintf never writes past the buffer and
// always ends it with a zero. Names from the model belong in the arguments, not in the format,
// since a percent sign in them would be read as a conversion.
std::string Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Holds no state that changes during a dump, so BuildModelTree uses one instance for both of its
// project lists.
struct Dumper {
    // The project whose units all positions are written in, also those of other projects in the
    // tree. May be null; the position texts are then empty.
    ProjektInfo* current;
    uint32_t flags;

    // DUMP_CANONICAL prints every address as 0, so the text does not depend on where the records
    // lie in memory. Such a tree cannot be searched, as FindByAddress compares with the real
    // address. Both places cast to unsigned long in the same way and have to stay alike.
    unsigned long Address(const void* p) const
    {
        return (flags & DUMP_CANONICAL) ? 0ul : static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
    }

    std::string Position(int32_t value) const
    {
        char text[128] = "";
        if (current)
            FormatPositionByUnit(current, value, text, 0, true);
        return text;
    }

    // "label 0x%08lx %09ld text" (or 12 digits).
    std::string PositionLine(const char* label, int32_t value, bool wide, const char* separator = " ") const
    {
        // Going through uint32_t keeps a negative value at eight hex digits where long has 64
        // bits: -1 is written as 0xffffffff and not as sixteen digits. The decimal column keeps
        // the sign, and its zero padding counts the minus, giving -00000001.
        const auto hex = static_cast<unsigned long>(static_cast<uint32_t>(value));
        const auto dec = static_cast<long>(value);
        if (wide)
            return Format("%s0x%012lx%s%012ld %s", label, hex, separator, dec, Position(value).c_str());
        return Format("%s0x%08lx%s%09ld %s", label, hex, separator, dec, Position(value).c_str());
    }

    // The item's text has to begin with "PLE" and the address, because FindObjectInTree recognises
    // the object by them. The rows below it vary in number with the source's media flags and with
    // DUMP_STATE, so a row should be looked up by its label and not by its index.
    ModelTreeItem Object(PlayListEntry* o) const
    {
        ModelTreeItem item{Format("PLE 0x%08lx %s", Address(o), o->ple_Name), {}};
        auto add = [&](std::string text) { item.children.push_back({std::move(text), {}}); };
        add(Format("ple_SourceFileName    '%s'", o->ple_SourceFileName));
        add(Format("ple_BPM               %.6lf", static_cast<double>(o->ple_BPM)));
        add(Format("ple_Volume            %ld", static_cast<long>(o->ple_Volume)));
        add(Format("ple_Transpose         %ld", static_cast<long>(o->ple_Transpose)));
        add(PositionLine("ple_StartZeit         ", o->ple_StartZeit, false, "\t"));
        add(PositionLine("ple_EndZeit           ", o->ple_EndZeit, false));
        add(PositionLine("ple_TempEndZeit       ", o->ple_TempEndZeit, false));
        add(PositionLine("ple_StartSample       ", o->ple_StartSample, true));
        add(PositionLine("ple_EndSample         ", o->ple_EndSample, true));
        add(PositionLine("ple_OrigStartSample   ", o->ple_OrigStartSample, true));
        add(PositionLine("ple_OrigEndSample     ", o->ple_OrigEndSample, true));
        add(PositionLine("ple_StartOffset       ", o->ple_StartOffset, true));
        add(PositionLine("ple_EndOffset         ", o->ple_EndOffset, true));
        // Shows the first four bytes of the effect data as a number, or 0 without data. The copy
        // by memcpy needs no alignment of the block, but the block must hold at least those four
        // bytes.
        uint32_t firstWord = 0;
        if (o->ple_pEffectData)
            std::memcpy(&firstWord, o->ple_pEffectData, sizeof firstWord);
        add(Format("ple_pEffectData       0x%012lx %012lX", Address(o->ple_pEffectData),
                   static_cast<unsigned long>(firstWord)));
        add(Format("ple_Loop              %ld", static_cast<long>(o->ple_Loop)));
        add(PositionLine("ple_LoopStart         ", o->ple_LoopStart, true));
        add(PositionLine("ple_LoopEnd           ", o->ple_LoopEnd, true));
        add(PositionLine("ple_OrigLoopStart     ", o->ple_OrigLoopStart, true));
        add(PositionLine("ple_OrigLoopEnd       ", o->ple_OrigLoopEnd, true));
        if (o->ple_SI && (o->ple_SI->si_MediaFlags & MF_FILE))
            add(Format("ResaFacto             %f",
                       static_cast<double>(GetPlayListEntryTimeFactor(o, TIME_FACTOR_RATE_ADAPTION))));
        // Each id serves twice, as the effect number for SFXIsActive and as the index into
        // ple_FXValues. The row shows 1 or 0 for active and then the value, which is printed for
        // an inactive effect too: an active one with the value 120 ends in "1 120".
        const struct {
            const char* label;
            int id;
        } sizeEffects[] = {{"ple_FXValues[X_POS]   ", 6},
                           {"ple_FXValues[Y_POS]   ", 7},
                           {"ple_FXValues[WIDTH]   ", 9},
                           {"ple_FXValues[HEIGHT]  ", 10}};
        for (const auto& e : sizeEffects)
            add(Format("%s%d %ld", e.label, SFXIsActive(o, e.id) ? 1 : 0, static_cast<long>(o->ple_FXValues[e.id])));
        // Takes the low 32 bits as a signed number, so low bits of 0xFFFFFFFF appear as -1.
        add(Format("ple_ID       %ld", static_cast<long>(static_cast<int32_t>(o->ple_ID & 0xFFFFFFFF))));
        if (flags & DUMP_STATE) {
            add(Format("ple_Flags             %08lX %08lX %08lX %08lX", static_cast<unsigned long>(o->ple_Flags),
                       static_cast<unsigned long>(o->ple_Flags2), static_cast<unsigned long>(o->ple_Flags3),
                       static_cast<unsigned long>(o->ple_Flags4)));
            add(Format("ple_Group             %ld %ld", static_cast<long>(o->ple_Group),
                       static_cast<long>(o->ple_PrevGroup)));
            add(Format("ple_ObjectNumber      %ld", static_cast<long>(o->ple_ObjectNumber)));
            add(Format("ple_Colors            %08lX %08lX", static_cast<unsigned long>(o->ple_BGColor),
                       static_cast<unsigned long>(o->ple_FGColor)));
            add(Format("ple_HotSpot           %ld", static_cast<long>(o->ple_HotSpot)));
        }
        return item;
    }

    // Puts three children in a fixed order: the bare name, the properties and the object list.
    // FindObjectInTree passes through the third by its heading.
    ModelTreeItem Sample(SampleInfo* s) const
    {
        ModelTreeItem item{Format("SI 0x%08lx %s", Address(s), s->si_Name), {}};
        item.children.push_back({s->si_Name, {}});
        ModelTreeItem props{"SI Properties", {}};
        props.children.push_back(
            {Format("si_Extension.fsi_Name:      '%s'", s->si_Extension ? s->si_Extension->fsi_Name : ""), {}});
        props.children.push_back({Format("si_Users:                   %d", static_cast<int>(s->si_Users)), {}});
        item.children.push_back(std::move(props));
        // The number in the heading is the stored counter, whereas the children come from walking
        // the list. If the two disagree, the dump shows it.
        ModelTreeItem objects{Format("%s ( %ld )", "si_PlayListEntryList", static_cast<long>(s->si_PlayListEntryCount)),
                              {}};
        for (PlayListEntry* o : ObjectsOf(s))
            objects.children.push_back(Object(o));
        item.children.push_back(std::move(objects));
        return item;
    }

    // "Cursor" and the address at the front are what FindMarkerInTree looks for. A type without a
    // name is shown as "(unknown)".
    ModelTreeItem Marker(MarkerListEntry* m) const
    {
        ModelTreeItem item{Format("Cursor 0x%08lx GRP: %2d type:%-12s '%s'", Address(m), static_cast<int>(m->mle_Group),
                                  GetCursorTypeName(m->mle_Type), m->mle_Name),
                           {}};
        item.children.push_back({PositionLine("mle_StartSample ", m->mle_StartSample, false), {}});
        if (flags & DUMP_STATE)
            item.children.push_back(
                {Format("mle_Flags %08lX mle_ObjectNumber %ld", static_cast<unsigned long>(m->mle_Flags),
                        static_cast<long>(m->mle_ObjectNumber)),
                 {}});
        return item;
    }

    ModelTreeItem Range(RangeListEntry* r) const
    {
        ModelTreeItem item{Format("Range 0x%08lx '%s' '%s'", Address(r), r->rle_ShortName, r->rle_LongName), {}};
        item.children.push_back(
            {Format("StartPos 0x%08lx %09ld track:%2d takt:%2d beat:%2d tick:%2d",
                    static_cast<unsigned long>(static_cast<uint32_t>(r->rle_Start)), static_cast<long>(r->rle_Start),
                    r->rle_StartTrack, r->rle_StartBar, r->rle_StartBeat, r->rle_StartTick),
             {}});
        item.children.push_back(
            {Format("EndPos   0x%08lx %09ld track:%2d takt:%2d beat:%2d tick:%2d",
                    static_cast<unsigned long>(static_cast<uint32_t>(r->rle_End)), static_cast<long>(r->rle_End),
                    r->rle_EndTrack, r->rle_EndBar, r->rle_EndBeat, r->rle_EndTick),
             {}});
        return item;
    }

    // A COLORREF carries red in its lowest byte, so the parts come out as red, green, blue:
    // 0x00102030 becomes "$30, $20, $10".
    static std::string Color(COLORREF c)
    {
        return Format("$%02X, $%02X, $%02X", static_cast<unsigned>(c & 0xFF), static_cast<unsigned>((c >> 8) & 0xFF),
                      static_cast<unsigned>((c >> 16) & 0xFF));
    }

    ModelTreeItem Properties(ProjektInfo* p) const
    {
        ModelTreeItem props{"PI Properties", {}};
        // Takes the item to extend as a parameter, so that the same helper fills the two nested
        // groups and the property list itself.
        auto add = [&](ModelTreeItem& to, std::string text) { to.children.push_back({std::move(text), {}}); };
        const PakoBlock& k = p->pi_Pako;
        ModelTreeItem pako{"PI PaKo", {}};
        add(pako, Format("pako_Version:               %d", static_cast<int>(k.pako_Version)));
        add(pako, Format("pako_BarMeasures:           %d/%d", static_cast<int>(k.pako_BarMeasures[0]),
                         static_cast<int>(k.pako_BarMeasures[1])));
        add(pako, "pako_BG:                    " + Color(k.pako_BG));
        add(pako, "pako_FG:                    " + Color(k.pako_FG));
        add(pako, Format("pako_TsAlgoInfo:            %d", static_cast<int>(k.pako_TsAlgoInfo)));
        add(pako, Format("pako_BPM_Integer:           %d", static_cast<int>(k.pako_BPM_Integer)));
        add(pako, Format("pako_BPM_Fraction:          %d", static_cast<int>(k.pako_BPM_Fraction)));
        add(pako, Format("pako_BPM_Int_Patch_Ovx:     %d", static_cast<int>(k.pako_BPM_Int_Patch_Ovx)));
        add(pako, Format("pako_BPM_Frc_Patch_Ovx:     %d", static_cast<int>(k.pako_BPM_Frc_Patch_Ovx)));
        add(pako, Format("pako_BPM_Int_Patch_Auto:    %d", static_cast<int>(k.pako_BPM_Int_Patch_Auto)));
        add(pako, Format("pako_BPM_Frc_Patch_Auto:    %d", static_cast<int>(k.pako_BPM_Frc_Patch_Auto)));
        // Each nested group is filled completely before it is moved into the list; rows added to
        // the local item after the move would not reach the tree.
        props.children.push_back(std::move(pako));
        ModelTreeItem range{"PI RangeInfo", {}};
        add(range, PositionLine("ri_Left:                    ", p->RangeInfo.ri_Left, false));
        add(range, PositionLine("ri_Right:                   ", p->RangeInfo.ri_Right, false));
        props.children.push_back(std::move(range));
        add(props, Format("pi_FileName:                '%s'", p->pi_FileName));
        add(props, Format("pi_DirName:                 '%s'", p->pi_DirName));
        add(props, Format("pi_SourceFileName:          '%s'", p->pi_SourceFileName));
        add(props, Format("pi_OriginalFileNameForHDP:  '%s'", p->pi_OriginalFileNameForHDP));
        add(props, Format("pi_ParentVideoFilePath:     '%s'", p->pi_ParentVideoFilePath));
        add(props, Format("pi_RecordedAudioFilePath:   '%s'", p->pi_RecordedAudioFilePath));
        add(props, Format("pi_VolumeName:              '%s'", p->pi_VolumeName));
        add(props, PositionLine("pi_Size:                    ", p->pi_Size, false));
        // The end of the last object is computed from the arrangement, and can be compared here
        // with the stored pi_Size above it.
        if (p->pi_Kind == PROJEKT_KIND_VIP)
            add(props, PositionLine("EndOfLastObject:            ", GetProjektEnd(p, true), false));
        add(props, Format("pi_ShiftBits:               %d", static_cast<int>(p->pi_ShiftBits)));
        add(props, Format("pi_Flags:                   %08lX", static_cast<unsigned long>(p->pi_Flags)));
        add(props, Format("pi_BPM:                     %.6lf", p->pi_BPM));
        add(props, Format("pi_BPMInitial:              %.6lf", p->pi_BPMInitial));
        add(props, Format("pi_BPMAdaptRealtime:        %.6lf", p->pi_BPMAdaptRealtime));
        add(props, Format("pi_BPMMultipleToVIP:        %.6lf", p->pi_BPMMultipleToVIP));
        add(props, Format("pi_BPMRaster:               %d", static_cast<int>(p->pi_BPMRaster)));
        add(props, Format("pi_RasterOn:                %s", p->pi_RasterOn ? "TRUE" : "FALSE"));
        add(props, Format("pi_DrawMode:                %d", static_cast<int>(p->pi_DrawMode)));
        add(props, Format("pi_Periods:                 %d", static_cast<int>(p->pi_Periods)));
        add(props, Format("pi_Res:                     %3dx%3d", static_cast<int>(p->pi_Res[0]),
                          static_cast<int>(p->pi_Res[1])));
        add(props, Format("pi_AspectRatio:             %.3f", p->pi_AspectRatio));
        add(props, Format("pi_FrameRate:               %.2f", p->pi_FrameRate));
        add(props, Format("pi_BarMeasures:             %d/%d", static_cast<int>(p->pi_BarMeasures[0]),
                          static_cast<int>(p->pi_BarMeasures[1])));
        return props;
    }

    // Adds the groups in a fixed order: properties, MIDI projects for an arrangement, tracks,
    // markers, ranges, and then either the undo copies or the DSP markers depending on pi_Kind.
    // The searches go by heading, so the MIDI group's absence in other kinds does not disturb
    // them.
    ModelTreeItem Projekt(ProjektInfo* p) const
    {
        // Only the smart preview's own arrangement, not every preview (.PRV).
        const bool smartPreview = p->pi_Kind == PROJEKT_KIND_VIP && strcasecmp(p->pi_FileName, "smart.prv") == 0;
        // The padding after "PI" does not hinder the address search, because a blank in a sscanf
        // format matches any run of blanks. The smart preview's text begins differently and so is
        // not found under "PI".
        const char* prefix = smartPreview ? "Smart PreviewPI  " : "PI               ";
        ModelTreeItem item{Format("%s0x%08lx %s", prefix, Address(p), p->pi_FileName), {}};
        item.children.push_back(Properties(p));
        if (p->pi_Kind == PROJEKT_KIND_VIP) {
            // Summed before the heading is built, since the heading already contains the total. It
            // is a double so that fractions survive the division: sizes adding up to 1536 are
            // shown as 1.5 KB.
            double total = 0;
            for (auto* m = FirstEntry<ProjektInfo>(&p->pi_MidiProjects); m; m = NextEntry(m))
                total += m->pi_MidiArraySize;
            ModelTreeItem midi{Format("pi_MidiProjects ( %d, total %.1lf KB )",
                                      static_cast<int>(p->pi_MidiProjectCount), total / 1024.0),
                               {}};
            int n = 1;
            for (auto* m = FirstEntry<ProjektInfo>(&p->pi_MidiProjects); m; m = NextEntry(m), ++n)
                midi.children.push_back({Format("%03d: pi_FileName '%s', pi_MidiArraySize: %ld", n, m->pi_FileName,
                                                static_cast<long>(m->pi_MidiArraySize)),
                                         {}});
            item.children.push_back(std::move(midi));
        }
        ModelTreeItem samples{Format("%s ( %d )", "pi_SampleInfoList", static_cast<int>(p->pi_SampleInfoCount)), {}};
        for (SampleInfo* s : TracksOf(p))
            samples.children.push_back(Sample(s));
        item.children.push_back(std::move(samples));
        ModelTreeItem markers{Format("pi_CursorList ( %d )", static_cast<int>(p->pi_CursorCount)), {}};
        for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
            markers.children.push_back(Marker(m));
        item.children.push_back(std::move(markers));
        ModelTreeItem ranges{Format("pi_RangeList ( %d )", static_cast<int>(p->pi_RangeCount)), {}};
        for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r))
            ranges.children.push_back(Range(r));
        item.children.push_back(std::move(ranges));
        // Undo copies are complete projects and go through this same method, including any undo
        // list of their own. DUMP_NO_UNDO cuts this off at every level and keeps the dump much
        // smaller.
        if (p->pi_Kind == PROJEKT_KIND_VIP && !(flags & DUMP_NO_UNDO)) {
            ModelTreeItem undo{Format("pi_UndoPIList ( %d ) %s", static_cast<int>(p->pi_UndoPICount),
                                      p->pi_UndoPICount > 0 ? "newest first" : ""),
                               {}};
            for (auto* u = FirstEntry<ProjektInfo>(&p->pi_UndoPIList); u; u = NextEntry(u))
                undo.children.push_back(Projekt(u));
            item.children.push_back(std::move(undo));
        }
        // The type column is five characters from FormatDspMarkerType, right-aligned in eight.
        if (p->pi_Kind == PROJEKT_KIND_WAVE) {
            ModelTreeItem dsp{Format("pi_DspMarkerList ( %d )", static_cast<int>(p->pi_DspMarkerCount)), {}};
            for (auto* d = FirstEntry<DspMarkerEntry>(&p->pi_DspMarkerList); d; d = NextEntry(d))
                dsp.children.push_back(
                    {Format("DME 0x%08lx Type: %8s Status: %08lX Position: %8lu", Address(d),
                            FormatDspMarkerType(d->dm_Status).c_str(), static_cast<unsigned long>(d->dm_Status),
                            static_cast<unsigned long>(d->dm_Position)),
                     {}});
            item.children.push_back(std::move(dsp));
        }
        return item;
    }
};

// Writes the item before its children and indents by two blanks per level, so a child of the root
// starts in the third column. The recursion is as deep as the tree.
void Render(const ModelTreeItem& item, int depth, std::string& out)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += item.text;
    out += '\n';
    for (const ModelTreeItem& c : item.children)
        Render(c, depth + 1, out);
}

// With a start position of 0, rfind tests the front of the text alone instead of searching all of
// it.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The child whose text parses as "<prefix> 0x%lx" to the address.
int FindByAddress(const ModelTreeItem& item, const char* prefix, const void* address)
{
    // For the prefix "SI" the format is "SI 0x%lx", which reads 0x0804a010 from "SI 0x0804a010
    // Drums". An item with other text converts nothing and is passed over. The prefix becomes part
    // of a format, so it must not contain a percent sign.
    const std::string format = std::string(prefix) + " 0x%lx";
    for (size_t i = 0; i < item.children.size(); ++i) {
        unsigned long value = 0;
        if (std::sscanf(item.children[i].text.c_str(), format.c_str(), &value) == 1 &&
            value == static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)))
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the first match, or -1, which TreeWalk::Step takes as a failed step. Prefixes are enough
// here because the headings go on with a counter, as in "pi_CursorList ( 4 )".
int FindByPrefix(const ModelTreeItem& item, const char* prefix)
{
    for (size_t i = 0; i < item.children.size(); ++i)
        if (StartsWith(item.children[i].text, prefix))
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Gives one row of four texts per object: name, start, end and the track's index. A null project
// gives no rows.
std::vector<ModelObjectRow> ListProjektObjects(ProjektInfo* p)
{
    std::vector<ModelObjectRow> rows;
    if (!p)
        return rows;
    int index = 0;
    // The index starts at 0 and also advances over tracks without objects, so it is the track's
    // place in the project's list.
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t), ++index)
        for (PlayListEntry* o : ObjectsOf(t))
            rows.push_back({Format("%s", o->ple_Name), Format("%d", static_cast<int>(o->ple_StartZeit)),
                            Format("%d", static_cast<int>(o->ple_EndZeit)), Format("%d", index)});
    return rows;
}

// The project being dumped and the one that supplies the position units are separate arguments;
// DumpProjekt passes the same project for both. A null project gives an item without text or
// children.
ModelTreeItem BuildProjektItem(ProjektInfo* p, ProjektInfo* current, uint32_t flags)
{
    if (!p)
        return {};
    return Dumper{current, flags}.Projekt(p);
}

// Without a sample base the tree is the bare "SB" root. Otherwise the wave projects are child 0
// and the arrangements child 1. The searches start from this root and return an empty path for a
// tree from BuildProjektItem, which lacks the list headings.
ModelTreeItem BuildModelTree(ProjektInfo* current, uint32_t flags)
{
    ModelTreeItem root{"SB", {}};
    if (!SampleBase)
        return root;
    Dumper d{current, flags};
    ModelTreeItem waves{Format("sb_ProjektList ( %ld )", static_cast<long>(SampleBase->sb_ProjektCount)), {}};
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        waves.children.push_back(d.Projekt(p));
    root.children.push_back(std::move(waves));
    ModelTreeItem vips{Format("%s ( %ld )", "sb_PLProjektList", static_cast<long>(SampleBase->sb_PLProjektCount)), {}};
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        vips.children.push_back(d.Projekt(p));
    root.children.push_back(std::move(vips));
    return root;
}

std::string RenderModelTree(const ModelTreeItem& item)
{
    std::string out;
    Render(item, 0, out);
    return out;
}

std::string DumpProjekt(ProjektInfo* p, uint32_t flags)
{
    if (!p)
        return {};
    return RenderModelTree(BuildProjektItem(p, p, flags));
}

// Each flag has its own column, with a dash where it is not set, so the result is five characters
// long for any status. The columns follow the table and not the bit values: 0x09 gives "P-T--".
std::string FormatDspMarkerType(uint32_t status)
{
    const struct {
        uint32_t bit;
        char letter;
    } letters[] = {{0x08, 'P'}, {0x10, 'H'}, {0x01, 'T'}, {0x02, 'Q'}, {0x04, 'B'}};
    std::string text;
    for (const auto& l : letters)
        text += (status & l.bit) ? l.letter : '-';
    return text;
}

namespace {
// Walks down from the root one child at a time, keeping the path.
struct TreeWalk {
    // Points into the tree passed by the caller, which must not change or go away during the walk.
    const ModelTreeItem* item;
    std::vector<size_t> path;

    // A negative index leaves item and path as they were and returns false, which ends the chain
    // of && in the callers before the next step.
    bool Step(int index)
    {
        if (index < 0)
            return false;
        path.push_back(static_cast<size_t>(index));
        item = &item->children[static_cast<size_t>(index)];
        return true;
    }
    bool Prefix(const char* prefix) { return Step(FindByPrefix(*item, prefix)); }
    bool Address(const char* prefix, const void* address) { return Step(FindByAddress(*item, prefix, address)); }
};
} // namespace

// Returns the child index to take at each level from the root. The third object on the second
// track of the first arrangement has the path {1, 0, 2, 1, 2, 2}: arrangements, project, tracks,
// track, object list, object.
std::vector<size_t> FindObjectInTree(const ModelTreeItem& root, PlayListEntry* o)
{
    SampleInfo* track = nullptr;
    ProjektInfo* vip = o ? FindVIPAndTrackOfObject(o, &track) : nullptr;
    if (!vip || !track)
        return {};
    TreeWalk w{&root, {}};
    // Goes through the arrangements' own track lists, so undo copies are not searched. The tree
    // must have been built with real addresses and while the object was already in its list. A
    // step that fails discards the partial path, so the result is either complete or empty.
    if (w.Prefix("sb_PLProjektList") && w.Address("PI", vip) && w.Prefix("pi_SampleInfoList") &&
        w.Address("SI", track) && w.Prefix("si_PlayListEntryList") && w.Address("PLE", o))
        return w.path;
    return {};
}

// Searches the marker list of current and no other project. An empty path results when current is
// not among the arrangements in the tree or does not hold the marker.
std::vector<size_t> FindMarkerInTree(const ModelTreeItem& root, ProjektInfo* current, MarkerListEntry* m)
{
    if (!current || !m)
        return {};
    TreeWalk w{&root, {}};
    if (w.Prefix("sb_PLProjektList") && w.Address("PI", current) && w.Prefix("pi_CursorList") && w.Address("Cursor", m))
        return w.path;
    return {};
}
