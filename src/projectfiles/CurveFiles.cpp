/*
 * Saves a single envelope curve as a RIFF file of its own and puts such a curve onto an object.
 * The chunk contents are left to the curve chunk functions; this code adds the surrounding form,
 * the walk over its chunks and the missing relative positions. Loading builds a curve without an
 * owner first, and only LoadCurveFile gives it an id, an object and its stretching.
 */
#include "projectfiles/CurveFiles.h"

#include "core/File.h"
#include "core/Logger.h"
#include "model/Curves.h"
#include "model/ModelServices.h"
#include "platform/mmio/RiffChunks.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/ProjectWriter.h"

#include <algorithm>
#include <limits>

bool SaveCurveFile(const RubberCurve* curve, const char* path)
{
    if (!curve || !path)
        return false;
    // The outer lambda captures nothing and receives the curve through the context pointer, where
    // it is made const again at once.
    const MMRESULT rc = WriteFileReplacing(
        path,
        [](HMMIO file, void* context) -> MMRESULT {
            const auto* c = static_cast<const RubberCurve*>(context);
            return InRiffForm(file, FORM_SMOK, [&]() -> MMRESULT {
                return WriteCurveChunks(c, "", file) ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
            });
        },
        const_cast<RubberCurve*>(curve));
    if (rc)
        GetMmioErrorText(rc);
    return rc == MMSYSERR_NOERROR;
}

RubberCurve* LoadObjectRubberBandFromFile(const char* path, bool stretchFlag)
{
    HMMIO file = path ? OpenFile(path, MMIO_READ, false) : nullptr;
    if (!file)
        return nullptr;
    RubberCurve* curve = nullptr;
    MMCKINFO form;
    if (!FindRiffForm(file, FORM_SMOK, &form)) {
        GetMmioErrorText(MMIOERR_CHUNKNOTFOUND);
    } else {
        // The walk looks for no version in the file, so the default one applies.
        const CurveReadContext context;
        bool reported = false;
        WalkChunks(file, form, [&](const MMCKINFO& ck) {
            if (ck.ckid == CK_ORUL) {
                // A further head chunk replaces the curve read so far together with its points, so
                // the last one in the file wins.
                if (curve)
                    FreeRubberCurve(&curve);
                curve = ReadCurveHeader(ck, path, file, context);
                // Ends the walk with a null curve, so an unreadable head fails the whole load even
                // after a good one.
                if (!curve)
                    return false;
                // stretchFlag alone decides this bit; what the file stored for it is overridden
                // both ways.
                curve->rb_Flags = stretchFlag ? curve->rb_Flags | RBF_REL_SOURCE_LENGTH
                                              : curve->rb_Flags & ~RBF_REL_SOURCE_LENGTH;
            } else if (ck.ckid == CK_ORUP && curve) {
                PointRecord record{};
                if (!ReadPointRecord(&record, ck, path, file, context) || !AddPointFromRecord(curve, record)) {
                    // A bad point is skipped and the walk goes on; `reported` keeps the log to one
                    // line per file.
                    if (!reported)
                        LogPrintf(2,
                                  "%s(%ld) LoadObjectRubberBandFromFile ERROR: failed to load one or more rubber pts\n",
                                  __FILE__, long(__LINE__));
                    reported = true;
                }
            }
            return true;
        });
    }
    CloseFile(file);
    if (!curve)
        return nullptr;
    int32_t smallest = std::numeric_limits<int32_t>::max(), largest = std::numeric_limits<int32_t>::min();
    for (RubberPoint* p = FirstEntry<RubberPoint>(&curve->rb_Points); p; p = NextEntry(p)) {
        smallest = std::min(smallest, p->rp_Position);
        largest = std::max(largest, p->rp_Position);
    }
    // Positions 100, 300 and 500 give 0.0, 0.5 and 1.0. When all points share one position the
    // span is zero, and 0.0 avoids the division. Values already computed are kept.
    for (RubberPoint* p = FirstEntry<RubberPoint>(&curve->rb_Points); p; p = NextEntry(p))
        if (p->rp_RelPosition < 0.0)
            p->rp_RelPosition = largest > smallest ? double(p->rp_Position - smallest) / double(largest - smallest)
                                                   : 0.0;
    return curve;
}

bool LoadCurveFile(PlayListEntry* object, const char* path, bool stretchFlag, int32_t curveId)
{
    if (!object)
        return false;
    RubberCurve* curve = LoadObjectRubberBandFromFile(path, stretchFlag);
    if (!curve)
        return false;
    // Must come before the curve is attached, because the object's curve with this id is the one
    // replaced.
    if (curveId != -1)
        curve->rb_EffectId = curveId;
    // Read while the curve is still ours; after the next call it belongs to the object.
    const bool stretch = curve->rb_Flags & RBF_REL_SOURCE_LENGTH;
    AddCurveToObjectReplacing(object, curve);
    if (stretch)
        StretchRubberCurves(object, STRETCH_SOURCE_LENGTH);
    return true;
}
