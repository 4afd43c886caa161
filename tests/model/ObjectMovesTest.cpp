// Object moves as tables: a start layout, one move in a mouse mode, the
// expected layout (group partners, linked objects, ripple followers).
#include "ArrangementBuilder.h"
#include "EditTestSupport.h"
#include "ModelFixture.h"

#include "core/ProgramOptions.h"
#include "model/Groups.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace {

// Runs moves, edge drags, trims and content shifts on small arrangements and compares the spans,
// flags and returned offsets that result. The large table builds each layout, sets the option word
// and the mouse mode, performs one operation on the anchor object and checks every object by its
// index in the layout. Other tests look at single steps: marking what travels along, placing a
// selection, toggling partner flags. The batch test replays the same moves in three ways and
// demands equal dumps. The mouse mode word, the move switches and the service tables are shared
// state, so each case sets what it depends on before it moves anything.
class ObjectMovesTest : public ModelFixture {
protected:
    // A member of the fixture, so it lives for exactly one test, from before SetUp until after
    // TearDown.
    ModelCallTablesScope callTables;
};

// The rows fill this by position and leave out trailing defaults. For example {1, 0, 1000, AUDIO,
// 5, false, true} is an audio object on track 1 from 0 to 1000 in group 5, no transition, marked.
struct Obj {
    int32_t track, start, end;
    uint32_t media = MF_PICTURE;
    int32_t group = 0;
    bool transition = false;
    bool marked = false; // the audio mark the option word may protect
};

// Matched to the layout by index, not by order on the track, so an object that moved to another
// track or past a neighbour keeps its place in the expected list.
struct Where {
    int32_t track, start, end;
};

// The two start operations differ in what stays. StartEdge by 300 turns 1000 to 2000 into 1300 to
// 2000, while ResizeStart by -300 keeps the start and gives 1000 to 1700.
enum class Op { Move, RippleMove, ResizeEnd, StartEdge, ResizeStart };

// One row of the table. The anchor is an index into the layout, dt and dtrack are the distances
// asked for, and expectedOffset is the time distance left after limiting. For a ripple move
// expectedOffset must equal dt, because that call reports no distance.
struct MoveCase {
    const char* name;
    std::vector<Obj> layout;
    UINT mouseMode;
    Op op;
    size_t anchor;
    int32_t dt, dtrack;
    uint32_t flags;
    int32_t expectedOffset;
    std::vector<Where> expected;
    bool keepsObjectReference = false; // the project refers to its first object
    uint32_t options = 0;              // the program option word during the move
};

// Sets the program option word for one scope.
class OptionWordScope {
public:
    // Saves the function that was installed, not the word it returned. The word itself is shared
    // by all scopes and is not put back, so only one scope may be alive at a time.
    explicit OptionWordScope(uint32_t word) : m_saved(GetSettingsServices().GetProgramOptionFlags.Provided())
    {
        s_word = word;
        GetSettingsServices().GetProgramOptionFlags = [] { return s_word; };
    }
    ~OptionWordScope() { GetSettingsServices().GetProgramOptionFlags = m_saved; }
    // A copy would put the saved function back a second time, possibly over one installed in
    // between.
    OptionWordScope(const OptionWordScope&) = delete;
    OptionWordScope& operator=(const OptionWordScope&) = delete;

private:
    // Static because the service table takes a plain function pointer: a lambda that converts to
    // one cannot capture, so it has to read the word from here.
    static inline uint32_t s_word = 0;
    uint32_t (*m_saved)();
};

// Group limiting, traced: with members starting at 1000 and 400, a request of -1000 is cut to -400
// so that the earlier one stops at 0, and both move by it, to 600 and 0. The start edge rows work
// on an overlap: moving the start from 1000 to 1100 against an end at 1200 shrinks the overlap
// from 200 to 100, and the transition becomes 1100 to 1200.
TEST_F(ObjectMovesTest, MovesInEveryMouseMode)
{
    // clang-format off
    const MoveCase cases[] = {
        {"object mode takes the group along", {{0, 0, 1000, MF_PICTURE, 5}, {1, 0, 1000, AUDIO, 5}, {0, 2000, 3000}},
         MOUSE_MODE_OBJECT, Op::Move, 0, 500, 0, 0, 500, {{0, 500, 1500}, {1, 500, 1500}, {0, 2000, 3000}}},
        {"no-group flag leaves the partner", {{0, 0, 1000, MF_PICTURE, 5}, {1, 0, 1000, AUDIO, 5}},
         MOUSE_MODE_OBJECT, Op::Move, 0, 500, 0, MOA_NO_GROUP, 500, {{0, 500, 1500}, {1, 0, 1000}}},
        {"a move left stops at zero", {{0, 1000, 2000}, {0, 3000, 4000}}, MOUSE_MODE_OBJECT, Op::Move, 0, -1500, 0,
         0, -1000, {{0, 0, 1000}, {0, 3000, 4000}}},
        {"the group is limited by its earliest member", {{0, 1000, 2000, MF_PICTURE, 3}, {1, 400, 900, AUDIO, 3}},
         MOUSE_MODE_OBJECT, Op::Move, 0, -1000, 0, 0, -400, {{0, 600, 1600}, {1, 0, 500}}},
        {"to another track", {{0, 0, 1000, AUDIO}}, MOUSE_MODE_OBJECT, Op::Move, 0, 0, 2, 0, 0, {{2, 0, 1000}}},
        {"not beyond the last track", {{2, 0, 1000, AUDIO}}, MOUSE_MODE_OBJECT, Op::Move, 0, 100, 5, 0, 100,
         {{3, 100, 1100}}},
        {"object mode leaves followers", {{0, 0, 1000, AUDIO}, {0, 1000, 2000, AUDIO}}, MOUSE_MODE_OBJECT, Op::Move,
         0, 300, 0, 0, 300, {{0, 300, 1300}, {0, 1000, 2000}}},
        {"intelli moves the objects behind and linked ones",
         {{1, 0, 1000, AUDIO}, {1, 1000, 2000, AUDIO}, {1, 30000, 31000, AUDIO}, {2, 0, 1000, AUDIO},
          {3, 50000, 51000, AUDIO}},
         MOUSE_MODE_INTELLI, Op::Move, 0, 500, 0, 0, 500,
         {{1, 500, 1500}, {1, 1500, 2500}, {1, 30500, 31500}, {2, 500, 1500}, {3, 50000, 51000}}},
        {"intelli leaves what lies before", {{0, 0, 500, AUDIO}, {0, 1000, 2000, AUDIO}, {0, 2000, 3000, AUDIO}},
         MOUSE_MODE_INTELLI, Op::Move, 1, 100, 0, 0, 100, {{0, 0, 500}, {0, 1100, 2100}, {0, 2100, 3100}}},
        {"object flag 0x10 forces object mode", {{0, 0, 1000, AUDIO}, {0, 1000, 2000, AUDIO}}, MOUSE_MODE_INTELLI,
         Op::Move, 0, 200, 0, MOA_OBJECT_MODE, 200, {{0, 200, 1200}, {0, 1000, 2000}}},
        {"a kept object reference cancels intelli", {{0, 0, 1000, AUDIO}, {0, 1000, 2000, AUDIO}}, MOUSE_MODE_INTELLI,
         Op::Move, 0, 200, 0, 0, 200, {{0, 200, 1200}, {0, 1000, 2000}}, true},
        {"ripple move closes a gap", {{0, 0, 1000}, {0, 1500, 2500}, {0, 3000, 4000}}, MOUSE_MODE_OBJECT,
         Op::RippleMove, 1, -500, 0, 0, -500, {{0, 0, 1000}, {0, 1000, 2000}, {0, 2500, 3500}}},
        {"end edge in object mode", {{0, 0, 1000}, {0, 1000, 2000}}, MOUSE_MODE_OBJECT, Op::ResizeEnd, 0, 500, 0, 0,
         500, {{0, 0, 1500}, {0, 1000, 2000}}},
        {"end edge in intelli mode pushes the followers", {{0, 0, 1000}, {0, 1000, 2000}, {1, 5000, 6000, AUDIO}},
         MOUSE_MODE_INTELLI, Op::ResizeEnd, 0, 500, 0, 0, 500, {{0, 0, 1500}, {0, 1500, 2500}, {1, 5000, 6000}}},
        {"start edge keeps the end", {{0, 1000, 2000}}, MOUSE_MODE_OBJECT, Op::StartEdge, 0, 300, 0, 0, 300,
         {{0, 1300, 2000}}},
        {"start trim keeps the start", {{0, 1000, 2000}}, MOUSE_MODE_OBJECT, Op::ResizeStart, 0, -300, 0, 0, -300,
         {{0, 1000, 1700}}},
        // The program option word keeps marked objects in place, but only
        // for a caller that asks for it with flag 0x01.
        {"a marked partner stays when asked", {{0, 0, 1000, MF_PICTURE, 5}, {1, 0, 1000, AUDIO, 5, false, true}},
         MOUSE_MODE_OBJECT, Op::Move, 0, 500, 0, MOA_KEEP_MARKED, 500, {{0, 500, 1500}, {1, 0, 1000}}, false,
         OPTION_KEEP_MARKED_IN_MOVES},
        {"without flag 0x01 the option word is ignored",
         {{0, 0, 1000, MF_PICTURE, 5}, {1, 0, 1000, AUDIO, 5, false, true}}, MOUSE_MODE_OBJECT, Op::Move, 0, 500, 0,
         0, 500, {{0, 500, 1500}, {1, 500, 1500}}, false, OPTION_KEEP_MARKED_IN_MOVES},
        {"the trim bit does not protect from moves",
         {{0, 0, 1000, MF_PICTURE, 5}, {1, 0, 1000, AUDIO, 5, false, true}}, MOUSE_MODE_OBJECT, Op::Move, 0, 500, 0,
         MOA_KEEP_MARKED, 500, {{0, 500, 1500}, {1, 500, 1500}}, false, OPTION_KEEP_MARKED_IN_TRIMS},
        {"a marked partner keeps its edge", {{0, 0, 1000, MF_PICTURE, 5}, {1, 0, 1000, AUDIO, 5, false, true}},
         MOUSE_MODE_OBJECT, Op::ResizeEnd, 0, -400, 0, MOA_KEEP_MARKED, -400, {{0, 0, 600}, {1, 0, 1000}}, false,
         OPTION_KEEP_MARKED_IN_TRIMS},
        {"a kept partner does not limit the move",
         {{0, 1000, 2000, MF_PICTURE, 3}, {1, 400, 900, AUDIO, 3, false, true}}, MOUSE_MODE_OBJECT, Op::Move, 0,
         -1000, 0, MOA_KEEP_MARKED, -1000, {{0, 0, 1000}, {1, 400, 900}}, false, OPTION_KEEP_MARKED_IN_MOVES},
        // Flag 0x20 only measures: the offset comes back limited, nothing moves.
        {"measuring moves nothing", {{0, 1000, 2000}, {0, 3000, 4000}}, MOUSE_MODE_OBJECT, Op::Move, 0, -1500, 0,
         MOA_MEASURE_ONLY, -1000, {{0, 1000, 2000}, {0, 3000, 4000}}},
        {"measuring an edge", {{0, 1000, 2000}}, MOUSE_MODE_OBJECT, Op::StartEdge, 0, -1500, 0, MOA_MEASURE_ONLY,
         -1000, {{0, 1000, 2000}}},
        // Transitions in an overlap travel with the edge beside them and are
        // fitted to the new overlap.
        {"intelli end edge takes the transition behind",
         {{0, 0, 1000}, {0, 800, 1000, MF_PICTURE, 0, true}, {0, 800, 2000}}, MOUSE_MODE_INTELLI, Op::ResizeEnd, 0,
         300, 0, 0, 300, {{0, 0, 1300}, {0, 1100, 1300}, {0, 1100, 2300}}},
        {"intelli start edge takes the transition in front",
         {{0, 0, 1200}, {0, 1000, 1200, MF_PICTURE, 0, true}, {0, 1000, 3000}}, MOUSE_MODE_INTELLI, Op::StartEdge, 2,
         -100, 0, 0, -100, {{0, 0, 1200}, {0, 900, 1200}, {0, 900, 3000}}},
        {"a shortened overlap shortens its transition",
         {{0, 0, 1200}, {0, 1000, 1200, MF_PICTURE, 0, true}, {0, 1000, 3000}}, MOUSE_MODE_INTELLI, Op::StartEdge, 2,
         100, 0, 0, 100, {{0, 0, 1200}, {0, 1100, 1200}, {0, 1100, 3000}}},
        {"intelli end edge never pushes what travels along before zero", {{0, 0, 1000}, {1, 0, 500, AUDIO}},
         MOUSE_MODE_INTELLI, Op::ResizeEnd, 0, -800, 0, 0, 0, {{0, 0, 1000}, {1, 0, 500}}},
        // Across tracks in the Intelli mode only the taken objects change
        // track; what travels with them keeps its own.
        {"intelli followers keep their track", {{1, 0, 1000, AUDIO}, {1, 1000, 2000, AUDIO}}, MOUSE_MODE_INTELLI,
         Op::Move, 0, 100, 1, 0, 100, {{2, 100, 1100}, {1, 1100, 2100}}},
    };
    // clang-format on
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Four tracks, so 3 is the last index: an object on track 2 asked to go down by 5 ends on
        // track 3.
        ArrangementBuilder b(4);
        // The latest object in the table ends at 51000, so every layout lies well inside this
        // length.
        b.vip->pi_Size = 100000;
        std::vector<PlayListEntry*> objects;
        for (const Obj& o : c.layout) {
            PlayListEntry* e = b.Add(o.track, o.start, o.end, o.media, o.group);
            // In these layouts a transition is an ordinary entry with this flag set, lying in the
            // overlap of its neighbours.
            if (o.transition)
                e->ple_Flags2 |= PLE2_PARKED;
            if (o.marked)
                e->ple_Flags |= PLE_AUDIO_MARK;
            // Kept in layout order. Moves may reorder the track lists, but these pointers go on
            // naming the same objects, and the checks below rely on that.
            objects.push_back(e);
        }
        // Declared inside the loop, so the word is in force for this row's move and the previous
        // function returns before the next row.
        const OptionWordScope optionWord(c.options);
        // The view flag and the kept object are set together. The one row that uses this expects
        // the follower at 1000 to stay although the mouse mode is Intelli.
        if (c.keepsObjectReference) {
            b.vip->pi_ViewFlags |= PI_VIEW_KEEPS_OBJECTS;
            b.vip->pi_KeptObjects[0] = objects.front();
        }
        // The selection before the move must be the selection after it.
        objects.back()->ple_Flags |= PLE_SELECTED;
        // Only the last object is selected, so in the rows with several objects the anchor is
        // mostly an unselected one. A move that selects objects for its own work and does not undo
        // it shows up in the comparison.
        std::vector<uint32_t> selectedBefore;
        for (PlayListEntry* o : objects)
            selectedBefore.push_back(o->ple_Flags & PLE_SELECTED);

        // The table holds menu commands, while the model works with mode words, hence the
        // conversion here and in the check after the move.
        SetMouseModeWord(MouseModeForCommand(c.mouseMode));
        PlayListEntry* anchor = objects[c.anchor];
        int32_t applied = 0;
        // Apart from the ripple move, each call returns the distance it really used, which limits
        // such as the start of the movie can make smaller than dt: -1500 on an object at 1000
        // returns -1000.
        switch (c.op) {
        case Op::Move: applied = MoveObject(b.vip, c.dt, c.dtrack, anchor, c.flags); break;
        case Op::RippleMove:
            // This returns success, not a distance. The offset check below therefore holds by
            // construction for ripple rows, and the spans decide the result.
            EXPECT_TRUE(RippleMoveObject(b.vip, anchor, c.dt));
            applied = c.dt;
            break;
        case Op::ResizeEnd: applied = MoveObjectInTime(b.vip, c.dt, anchor, c.flags); break;
        case Op::StartEdge: applied = MoveObjectStartEdge(b.vip, c.dt, anchor, c.flags); break;
        case Op::ResizeStart: applied = ResizeObjectStart(b.vip, c.dt, anchor, c.flags); break;
        }
        EXPECT_EQ(applied, c.expectedOffset);
        EXPECT_EQ(GetMouseModeWord(), MouseModeForCommand(c.mouseMode)) << "the mouse mode is restored";
        // Runs over the layout, so a row must give one expected entry for every object, including
        // those that should not move.
        for (size_t i = 0; i < objects.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(GetTrackIndexOfObject(b.vip, objects[i]), c.expected[i].track);
            EXPECT_EQ(objects[i]->ple_StartZeit, c.expected[i].start);
            EXPECT_EQ(objects[i]->ple_EndZeit, c.expected[i].end);
            EXPECT_EQ(objects[i]->ple_Flags & PLE_SELECTED, selectedBefore[i]);
            // These marks belong to a move in progress. MarkRippleObjects, for one, sets the
            // ripple mark on the objects it takes, and none may outlive the move.
            EXPECT_FALSE(objects[i]->ple_Flags & (PLE_RIPPLE_MARK | PLE_WAS_SELECTED));
            EXPECT_FALSE(objects[i]->ple_Flags3 & PLE3_LINKED_MARK);
        }
        // Every track stays sorted by start time.
        for (int32_t t = 0; t < 4; ++t) {
            // Starts below any valid position so that an object at 0 passes. Equal starts are
            // allowed, because a transition often begins together with the object behind it, as at
            // 1100 in the end edge row.
            int32_t last = -1;
            for (auto* o = FirstEntry<PlayListEntry>(&b.Track(t)->si_PlayListEntryList); o; o = NextEntry(o)) {
                EXPECT_LE(last, o->ple_StartZeit);
                last = o->ple_StartZeit;
            }
        }
    }
}

// Calls the marking step directly, without a move, to see which objects it takes, which it merely
// selects to travel along, and what becomes of the switches.
TEST_F(ObjectMovesTest, EdgeDragsSelectTheTransitionsBesideMarkedObjects)
{
    // Switch set during the ripple step, the switch values afterwards, and
    // whether the transitions beside the marked object get selected. The
    // transition in front starts before the marked object, so that only
    // the edge-drag rule (not the linked objects) can select it.
    struct Row {
        int moveSwitch; // -1: a plain move
        int32_t startEdgeAfter, endEdgeAfter;
        bool selectsTransitions;
    };
    // clang-format off
    const Row rows[] = {
        {-1, 0, 0, false},
        {MOVE_START_EDGE, 1, 0, true},
        {MOVE_END_EDGE, 0, 1, true},
        {2, 1, 0, true}, // the mouse handlers' edge variants become 0 and 1
        {3, 0, 1, true},
        {MOVE_START_TRIM, 0, 0, false},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.moveSwitch);
        ArrangementBuilder b(2);
        b.Add(0, 0, 1000);
        // Covers the overlap of the first object and the marked one, 800 to 1000, but starts at
        // 700, before the marked object.
        PlayListEntry* front = b.Add(0, 700, 1000);
        front->ple_Flags2 |= PLE2_PARKED;
        PlayListEntry* marked = b.Add(0, 800, 3000);
        // Lies in the overlap with the next object, 2800 to 3000, and starts after the marked
        // object's start at 800. That is why it is selected even in the row for a plain move.
        PlayListEntry* behind = b.Add(0, 2800, 3000);
        behind->ple_Flags2 |= PLE2_PARKED;
        b.Add(0, 2800, 4000);
        // Spans the marked object's start at 800 just as the front transition does, so only its
        // track sets it apart.
        PlayListEntry* otherTrack = b.Add(1, 700, 900);
        otherTrack->ple_Flags2 |= PLE2_PARKED;
        marked->ple_Flags |= PLE_SELECTED;
        // The switches survive from row to row. Without clearing them, the values checked below
        // could stem from the row before, and the plain move would not start from zero.
        ClearMoveState();
        if (r.moveSwitch >= 0)
            SetMoveStateSwitch(r.moveSwitch);
        // The ripple starts at the marked object's own start, which divides what lies behind it
        // and travels from what lies before it.
        MarkRippleObjects(b.vip, marked, marked->ple_StartZeit, 0, 0, 0, 0);
        EXPECT_TRUE(marked->ple_Flags & PLE_RIPPLE_MARK);
        EXPECT_EQ((front->ple_Flags & PLE_SELECTED) != 0, r.selectsTransitions);
        EXPECT_TRUE(behind->ple_Flags & PLE_SELECTED) << "behind the start: always travels";
        EXPECT_FALSE(front->ple_Flags & PLE_RIPPLE_MARK) << "travels along, is not taken";
        EXPECT_FALSE(otherTrack->ple_Flags & PLE_SELECTED) << "a transition on another track is no neighbour";
        // A switch set as 2 must now read as the start edge and one set as 3 as the end edge, with
        // 2 and 3 themselves back at 0 in every row.
        EXPECT_EQ(GetMoveStateSwitch(MOVE_START_EDGE), r.startEdgeAfter);
        EXPECT_EQ(GetMoveStateSwitch(MOVE_END_EDGE), r.endEdgeAfter);
        EXPECT_EQ(GetMoveStateSwitch(2), 0);
        EXPECT_EQ(GetMoveStateSwitch(3), 0);
        // Ends the temporary selection. The front transition loses the bit it may have gained,
        // while the marked object, selected before the marking began, keeps its own.
        EndDragSelection(b.vip, false);
        EXPECT_FALSE(front->ple_Flags & PLE_SELECTED);
        EXPECT_TRUE(marked->ple_Flags & PLE_SELECTED);
    }
}

// The object at 500 to 1500 moved by 1000 lies at 1500 to 2500 and overlaps the next one, which
// starts at 2000, by 500. Each row changes one condition of such a placement.
TEST_F(ObjectMovesTest, PlacementModeBits)
{
    // One selected object moved into the one behind it. The option word
    // keeps marked objects out of moves unless bit 0x01 ignores it; bit
    // 0x02 only measures; bit 0x04 leaves the crossfade marks to the caller.
    struct Row {
        const char* name;
        uint32_t mode;
        bool marked;
        // The distance and the start are separate results. Measuring -800 gives back -500, since
        // the object starts at 500, yet leaves it there; a marked object that stays still gives
        // back the full 1000.
        int32_t dt, expectedDt, expectedStart;
        bool crossfades;
    };
    // clang-format off
    const Row rows[] = {
        {"a move makes the overlap a crossfade", 0, false, 1000, 1000, 1500, true},
        {"the caller keeps the crossfades", PLACE_KEEP_CROSSFADES, false, 1000, 1000, 1500, false},
        {"measuring only", PLACE_CONSTRAIN_ONLY, false, -800, -500, 500, false},
        {"measuring at full length", PLACE_CONSTRAIN_ONLY, false, 1000, 1000, 500, false},
        {"a marked object stays", 0, true, 1000, 1000, 500, false},
        {"unless the option word is ignored", PLACE_IGNORE_OPTIONS, true, 1000, 1000, 1500, true},
    };
    // clang-format on
    const OptionWordScope optionWord(OPTION_KEEP_MARKED_IN_MOVES);
    // Object mode keeps the second object at 2000. In Intelli mode it could travel along, and no
    // overlap would arise.
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ArrangementBuilder b(1);
        PlayListEntry* moved = b.Add(0, 500, 1500, AUDIO);
        PlayListEntry* next = b.Add(0, 2000, 3000, AUDIO);
        moved->ple_Flags |= PLE_SELECTED | (r.marked ? PLE_AUDIO_MARK : 0);
        // Fresh copies for each row, because the call takes their addresses and writes the limited
        // distance back.
        int32_t dt = r.dt, dtrack = 0;
        MoveSelectedObjects(b.vip, b.vip, &dt, &dtrack, moved, 0, r.mode);
        EXPECT_EQ(dt, r.expectedDt);
        EXPECT_EQ(moved->ple_StartZeit, r.expectedStart);
        EXPECT_EQ(moved->ple_EndZeit - moved->ple_StartZeit, 1000);
        // A crossfade is stored on both sides, as the earlier object's mark towards the next and
        // the later object's mark towards the previous, so both must agree.
        EXPECT_EQ((moved->ple_Flags & PLE_CROSSFADE_NEXT) != 0, r.crossfades);
        EXPECT_EQ((next->ple_Flags & PLE_CROSSFADE_PREV) != 0, r.crossfades);
    }
}

// A distance of zero counts as success and must leave the complete dump equal, not just the
// positions. A null object is a failure even with a real distance.
TEST_F(ObjectMovesTest, RippleMoveByZeroChangesNothing)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 1000);
    PlayListEntry* c = b.Add(0, 1000, 2000);
    // Taken before the call as text of the whole arrangement, so that any stray change to a flag
    // or to the list order would show too.
    const std::string before = CanonicalDump(b.vip);
    EXPECT_TRUE(RippleMoveObject(b.vip, c, 0));
    EXPECT_TRUE(SameDump(CanonicalDump(b.vip), before));
    EXPECT_FALSE(RippleMoveObject(b.vip, nullptr, 10));
    EXPECT_EQ(a->ple_StartZeit, 0);
}

// The object goes from 0 to 1500, where it overlaps the one at 2000 by 500, and then by 4000 to
// 5500, clear of its end at 3000.
TEST_F(ObjectMovesTest, OnlyTheCrossfadeBitsOfTheMovedObjectChange)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 1000, AUDIO);
    PlayListEntry* c = b.Add(0, 2000, 3000, AUDIO);
    // Flags that have nothing to do with placement. They would vanish if a move wrote the whole
    // flag word instead of only the bits it owns.
    a->ple_Flags |= PLE_MUTED | PLE_AUDIO_MARK;
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    MoveObject(b.vip, 1500, 0, a, 0); // now overlapping c
    EXPECT_EQ(a->ple_Flags & (PLE_MUTED | PLE_AUDIO_MARK), PLE_MUTED | PLE_AUDIO_MARK);
    EXPECT_EQ(a->ple_Flags & PLE_SELECTED, 0u);
    EXPECT_EQ(a->ple_StartZeit, 1500);
    // The crossfade bits are the placement's, not the ones from before the move.
    ASSERT_EQ(FirstEntry<PlayListEntry>(&b.Track(0)->si_PlayListEntryList), a);
    // The moved object starts at 1500 and the other at 2000, so the moved one is the earlier of
    // the pair and carries the mark towards the next.
    EXPECT_EQ(a->ple_Flags & PLE_CROSSFADE_NEXT, PLE_CROSSFADE_NEXT);
    EXPECT_EQ(c->ple_Flags & PLE_CROSSFADE_PREV, PLE_CROSSFADE_PREV);
    // Both bits are checked because the object has now passed its old neighbour and could carry
    // the mark of either side.
    MoveObject(b.vip, 4000, 0, a, 0); // apart again
    EXPECT_EQ(a->ple_Flags & (PLE_CROSSFADE_PREV | PLE_CROSSFADE_NEXT), 0u);
    EXPECT_EQ(a->ple_Flags & (PLE_MUTED | PLE_AUDIO_MARK), PLE_MUTED | PLE_AUDIO_MARK);
}

// The flag is toggled, not set: the first call inverts the mute bit and the second, with the same
// arguments, restores the original word.
TEST_F(ObjectMovesTest, AudioCompanionFlagsToggleBackAndForth)
{
    ArrangementBuilder b(2);
    PlayListEntry* video = b.Add(0, 0, 1000, MF_VIDEO, 2);
    PlayListEntry* audio = b.Add(1, 0, 1000, AUDIO, 2);
    // Picture and sound share this one source as well as group 2, which makes them companions from
    // the same clip.
    ProjektInfo source{};
    std::strcpy(source.pi_SourceFileName, "clip.avi");
    video->ple_PI = &source;
    audio->ple_PI = &source;
    const uint32_t before = audio->ple_Flags;
    ASSERT_TRUE(ApplyToAudioCompanions(b.vip, video, 0x04, PLE_MUTED));
    EXPECT_EQ(audio->ple_Flags, before ^ PLE_MUTED);
    ASSERT_TRUE(ApplyToAudioCompanions(b.vip, video, 0x04, PLE_MUTED));
    EXPECT_EQ(audio->ple_Flags, before);
    // With a scope of 0 no companion is addressed, and the call reports that by returning false.
    EXPECT_FALSE(ApplyToAudioCompanions(b.vip, video, 0, PLE_MUTED));
    EXPECT_FALSE(ApplyToAudioCompanions(b.vip, audio, 0x01, PLE_MUTED)) << "no partner below the audio";
    // The source is declared after the builder and so destroyed before it. The objects must let go
    // of it first, or the arrangement would be torn down with pointers to a dead source.
    video->ple_PI = audio->ple_PI = nullptr;
}

// The change must reach the object passed in and its partner in group 9, but not an object that
// merely shares the partner's track.
TEST_F(ObjectMovesTest, PartnerFlagsReachTheGroupPartner)
{
    ArrangementBuilder b(2);
    PlayListEntry* video = b.Add(0, 0, 1000, MF_VIDEO, 9);
    PlayListEntry* audio = b.Add(1, 0, 1000, AUDIO, 9);
    PlayListEntry* other = b.Add(1, 5000, 6000, AUDIO);
    SetPartnerFlags(b.vip, video, PLE_AUDIO_MARK, true);
    EXPECT_TRUE(video->ple_Flags & PLE_AUDIO_MARK);
    EXPECT_TRUE(audio->ple_Flags & PLE_AUDIO_MARK);
    EXPECT_FALSE(other->ple_Flags & PLE_AUDIO_MARK);
    ClearPartnerFlags(b.vip, video, PLE_AUDIO_MARK, true);
    EXPECT_FALSE(video->ple_Flags & PLE_AUDIO_MARK);
    EXPECT_FALSE(audio->ple_Flags & PLE_AUDIO_MARK);
}

// Moving the material later by 400 under fixed edges means that each edge plays something 400
// earlier, so the source range goes from 5000 to 6000 back to 4600 to 5600.
TEST_F(ObjectMovesTest, ShiftingContentMovesTheMaterialAndKeepsTheEdges)
{
    ArrangementBuilder b(1);
    b.vip->pi_TimeUnit = 1; // samples: no frame grid for the source offset
    PlayListEntry* a = b.Add(0, 1000, 2000, AUDIO);
    a->ple_StartSample = 5000;
    a->ple_EndSample = 6000;
    a->ple_OrigStartSample = 5000;
    a->ple_OrigEndSample = 6000;
    // The size counts the samples of all channels together, so this is 100000 frames of stereo and
    // the range used here lies well inside it.
    a->ple_SI->si_Size = 2 * 100000;
    a->ple_SI->si_Channels = 2;
    ShiftObjectContent(b.vip, 400, a);
    EXPECT_EQ(a->ple_StartZeit, 1000);
    EXPECT_EQ(a->ple_EndZeit, 2000);
    EXPECT_EQ(a->ple_StartSample, 4600);
    EXPECT_EQ(a->ple_EndSample, 5600);

    // Too little material before the source start: the start edge moves
    // first (later, by at least the distance), then the material slides.
    PlayListEntry* c = b.Add(0, 10000, 12000, AUDIO);
    // Only 100 samples precede this range. Sliding by 400 with the start edge fixed would need
    // material from -300.
    c->ple_StartSample = 100;
    c->ple_EndSample = 2100;
    c->ple_OrigStartSample = 100;
    c->ple_OrigEndSample = 2100;
    ShiftObjectContent(b.vip, 400, c);
    // A lower bound, since the edge may move by more than the distance. The end stays, and the
    // span must still equal the length of the source range.
    EXPECT_GE(c->ple_StartZeit, 10400);
    EXPECT_EQ(c->ple_EndZeit, 12000);
    EXPECT_EQ(c->ple_EndZeit - c->ple_StartZeit, c->ple_EndSample - c->ple_StartSample);
    EXPECT_GE(c->ple_StartSample, 0);
}

// From 5000 there are 5000 frames left of the 10000, so the object that starts at 1000 now ends at
// 6000. Its start and source start stay.
TEST_F(ObjectMovesTest, FittingToTheSourceEndUsesTheMaterialLeft)
{
    ArrangementBuilder b(1);
    b.vip->pi_TimeUnit = 1; // samples: no frame grid for the source offset
    PlayListEntry* a = b.Add(0, 1000, 2000, AUDIO);
    a->ple_SI->si_Size = 2 * 10000; // 10000 frames of stereo material
    a->ple_SI->si_Channels = 2;
    a->ple_StartSample = a->ple_OrigStartSample = 5000;
    a->ple_EndSample = a->ple_OrigEndSample = 6000;
    FitObjectToSourceEnd(a, b.vip);
    EXPECT_EQ(a->ple_StartZeit, 1000);
    EXPECT_EQ(a->ple_EndZeit, 6000);
    EXPECT_EQ(a->ple_EndSample, 10000);
    EXPECT_EQ(a->ple_StartSample, 5000);

    // Played to the end of its material already (or beyond): nothing moves.
    FitObjectToSourceEnd(a, b.vip);
    EXPECT_EQ(a->ple_EndZeit, 6000);
    // Puts the end at source position 9500 and then shortens the material to 9000 frames, so that
    // the object reaches 500 beyond its source.
    a->ple_EndZeit = 5500;
    a->ple_EndSample = 9500;
    a->ple_StartSample = 5000;
    a->ple_StartZeit = 1000;
    a->ple_SI->si_Size = 2 * 9000;
    FitObjectToSourceEnd(a, b.vip);
    EXPECT_EQ(a->ple_EndZeit, 5500) << "no shortening to a source that ends earlier";
}

// Moving a list in turn leaves the arrangement exactly as the single moves
// do: spans, source ranges, crossfade and selection bits, list order,
// with moves snapped to the frames, held at zero, overlapping their
// neighbours, landing on another object's start, on a locked track and in a
// time-code project.
TEST_F(ObjectMovesTest, MovingInTurnEndsLikeTheSingleMoves)
{
    // The batches of a case run one after the other on the same arrangement, so a later offset
    // applies to where the earlier ones left the objects.
    struct Case {
        const char* name;
        bool timeCode;
        bool lockSecond;
        std::vector<std::pair<std::vector<size_t>, int32_t>> batches; // objects by index, offset
    };
    // Index 8 starts at 1000, so 1800 puts it exactly on the start of index 10 at 2800. Index 9
    // goes from 1900 to 2800 and then by -1800 to 1000, where index 8 starts. Equal starts test
    // the order in the list, which the spans alone would not show.
    const Case cases[] = {
        {"back to front and back", false, false, {{{5, 4, 3}, 1517}, {{3, 4, 5}, -1517}}},
        {"over the neighbours and onto zero", false, false, {{{1, 2}, -1203}, {{0, 4}, 977}, {{2, 1, 0}, -5000}}},
        {"a time-code project", true, false, {{{5, 4, 3, 2}, 1333}, {{0, 1, 6}, 2011}, {{2, 3}, -777}}},
        {"a locked track stays", true, true, {{{6, 7, 0}, 1401}, {{7, 1}, -3001}}},
        {"out of a crossfade and into one", false, false, {{{0, 9}, 5000}}},
        {"onto a later object's start", false, false, {{{8}, 1800}}},
        {"back over one onto an earlier start", false, false, {{{9}, 900}, {{9}, -1800}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installs a coarse grid of 40, rounding to the nearest step by integer division: 2517
        // becomes 2537 / 40 = 63, times 40 = 2520. Rounding makes the result depend on each
        // object's own position, so moving a whole batch by one common distance could differ from
        // single moves.
        ViewServices& views = GetViewServices();
        views.SnapPositionToTargets = [](ProjektInfo*, int32_t position, double, uint32_t) {
            return (position + 20) / 40 * 40;
        };
        // Intelli mode is set although all the moves ask for object mode by flag. The flag must
        // win for the move, and the word must still be Intelli afterwards.
        SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
        // Filled in the order of the three ways, so index 0 holds the single moves that the other
        // two are compared with.
        std::vector<std::string> dumps;
        // One by one, each list in turn, all lists in one call.
        for (int way : {0, 1, 2}) {
            // Each way starts from its own newly built but identical arrangement, since the moves
            // change it.
            ArrangementBuilder b(3);
            b.vip->pi_Size = 100000;
            if (c.timeCode)
                b.vip->pi_TimeUnit = TIMEUNIT_SMPTE;
            std::vector<PlayListEntry*> objects;
            int32_t start = 1000;
            // Each start is the previous end less 100: the first object spans 1000 to 2013 and the
            // second begins at 1913. The uneven lengths keep most starts off the grid of 40.
            for (int32_t length : {1013, 2207, 1499, 3001, 977, 1760}) {
                objects.push_back(b.Add(0, start, start + length, MF_VIDEO));
                objects.back()->ple_StartSample = 117;
                objects.back()->ple_EndSample = 117 + length;
                start += length - 100; // crossfades of 100
            }
            // The videos' source ends on a video frame, which a time-code move marks.
            SampleInfo* video = objects[0]->ple_SI;
            // At least 1, because the size is divided by it to get frames and multiplied by it
            // again after snapping.
            const int32_t channels = std::max<int32_t>(video->si_Channels, 1);
            video->si_Size = SnapToVideoFrame(b.vip, int32_t(video->si_Size / channels), 0.5) * channels;
            objects.push_back(b.Add(1, 1200, 3300, AUDIO));
            objects.push_back(b.Add(1, 3300, 4100, AUDIO));
            // These become indices 8 to 10. Each lasts 1000 and begins 900 after the one before,
            // which again leaves overlaps of 100.
            for (int32_t at : {1000, 1900, 2800}) // crossfading sounds
                objects.push_back(b.Add(2, at, at + 1000, AUDIO));
            PlayListEntry* transition = b.Add(0, 2113, 2213, MF_VIDEO);
            transition->ple_Flags2 |= PLE2_PARKED;
            for (PlayListEntry* o : objects)
                o->ple_Flags &= ~PLE_REDRAW; // as drawn
            // One selected object on each of two tracks, so that the dumps also show whether a
            // batch keeps the selection as the single moves do.
            objects[2]->ple_Flags |= PLE_SELECTED;
            objects[7]->ple_Flags |= PLE_SELECTED;
            // Locks the track of indices 6 and 7. The batches of that case mix them with free
            // objects, so a locked object must not hold up the rest of its list.
            if (c.lockSecond)
                b.Track(1)->si_Flags |= SI_LOCKED;
            std::vector<std::vector<PlayListEntry*>> lists;
            std::vector<ObjectsMovedBy> moves;
            for (const auto& [which, dt] : c.batches) {
                std::vector<PlayListEntry*>& list = lists.emplace_back();
                for (size_t i : which)
                    list.push_back(objects[i]);
                // The first two ways move at once, batch by batch. The third only collects its
                // lists here and moves them after the loop.
                if (way == 1) {
                    MoveObjectsInTurn(b.vip, list, dt, MOA_NO_GROUP | MOA_OBJECT_MODE);
                } else if (way == 0) {
                    for (PlayListEntry* o : list)
                        (void)MoveObject(b.vip, dt, 0, o, MOA_NO_GROUP | MOA_OBJECT_MODE);
                }
            }
            // The addresses are taken only when all the lists exist. The outer vector may
            // reallocate while it grows, and pointers taken earlier would then dangle.
            for (size_t i = 0; way == 2 && i < lists.size(); ++i)
                moves.push_back({&lists[i], c.batches[i].second});
            if (way == 2)
                MoveListsInTurn(b.vip, moves, MOA_NO_GROUP | MOA_OBJECT_MODE);
            EXPECT_EQ(GetMouseModeWord(), MouseModeForCommand(MOUSE_MODE_INTELLI));
            // Redraw marks are the views': the moved objects' tracks are
            // marked whole, where the single moves' refreshes also mark
            // again the objects moved before them.
            for (int32_t t = 0; t < 3; ++t)
                for (PlayListEntry* o : ObjectsOf(b.Track(t)))
                    o->ple_Flags &= ~PLE_REDRAW;
            // Written out apart from the dump and in index order, so that a difference can be
            // traced to an object however the tracks are sorted.
            std::string flags;
            for (PlayListEntry* o : objects)
                flags += std::to_string(o->ple_Flags) + ' ' + std::to_string(o->ple_Flags3) + ' ' +
                         std::to_string(o->ple_Flags4) + ' ' + std::to_string(o->ple_StartOffset) + ' ' +
                         std::to_string(o->ple_EndOffset) + '\n';
            // Records the list order of each track by index. The transition is not among the
            // indexed objects, so the search runs to the end and prints 11, which still fixes its
            // place in the list.
            for (int32_t t = 0; t < 3; ++t)
                for (PlayListEntry* o : ObjectsOf(b.Track(t)))
                    flags += std::to_string(std::find(objects.begin(), objects.end(), o) - objects.begin()) + ' ';
            // Object numbers count on across arrangements.
            std::istringstream lines(CanonicalDump(b.vip));
            // Numbers drawn from a running count differ between the three builds even when the
            // moves agree, so the lines that hold them are left out.
            std::string dump;
            for (std::string line; std::getline(lines, line);)
                if (line.find("ple_ID") == std::string::npos && line.find("ple_ObjectNumber") == std::string::npos)
                    dump += line + '\n';
            dumps.push_back(dump + flags);
        }
        EXPECT_TRUE(SameDump(dumps[1], dumps[0]));
        EXPECT_TRUE(SameDump(dumps[2], dumps[0]));
        // The hook is shared, so it is removed before anything else runs and would be snapped to
        // this grid.
        views.SnapPositionToTargets = nullptr;
    }
}

// Needs no arrangement and hence no fixture: each pair must convert in both directions, so no two
// commands in the table may share a word.
TEST(MouseModeWords, MapCommandsToWordsAndBack)
{
    struct Case {
        UINT command;
        uint32_t word;
    };
    // clang-format off
    const Case cases[] = {
        {MOUSE_MODE_INTELLI, 0x402},   {MOUSE_MODE_OBJECT, 0x002},   {MOUSE_MODE_RUBBER, 0x004},
        {MOUSE_MODE_STRETCH, 0x4002},  {MOUSE_MODE_PREVIEW, 0x2002}, {MOUSE_MODE_SCRUBB, 0x8002},
        {MOUSE_MODE_CONTEXT, 0x40000},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(MouseModeForCommand(c.command), c.word) << c.command;
        EXPECT_EQ(CommandForMouseMode(c.word), c.command) << c.word;
    }
    // Falling back to the context mode works both ways. Command 481 gives the context word, and
    // 0x8000, which lacks the 0x002 bit of the scrub word 0x8002, comes back as context and not as
    // scrub.
    EXPECT_EQ(MouseModeForCommand(481), 0x40000u);
    EXPECT_EQ(CommandForMouseMode(0x8000), MOUSE_MODE_CONTEXT);
}

} // namespace
