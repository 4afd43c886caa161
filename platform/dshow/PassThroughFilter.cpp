/*
 * Video of whatever subtype connects, and the output offers a copy of the input's type, so both
 * sides agree on the format.
 */
#include "platform/dshow/PassThroughFilter.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/ObjectMaker.h"

CPassThroughVideoFilter::CPassThroughVideoFilter() : CTransformFilter("Colour Converter", CLSID_CardColorConverter) {}

HRESULT CPassThroughVideoFilter::CheckInputType(const AM_MEDIA_TYPE& type)
{
    return type.majortype == MEDIATYPE_Video ? S_OK : S_FALSE;
}

HRESULT CPassThroughVideoFilter::GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output)
{
    if (!output)
        return E_POINTER;
    *output = AM_MEDIA_TYPE{};
    // The output type was cleared above, so a caller gets an empty type when the input is not
    // connected yet.
    return input ? CopyMediaType(output, input) : VFW_E_NOT_CONNECTED;
}

void RegisterCardColorConverterClasses()
{
    CoRegisterInProcessClass(CLSID_CardColorConverter, MakeGraphObject<CPassThroughVideoFilter>);
    CoRegisterInProcessClass(CLSID_CardColorConverterOld, MakeGraphObject<CPassThroughVideoFilter>);
}
