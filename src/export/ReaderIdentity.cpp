// The reader side of the DV copy check, apart from the exporter headers
// (the readers declare interfaces of the same names for themselves).
#include "import/ImportInterfaces.h"
#include "import/MediaFileReader.h"

HRESULT GetReaderPlugInClassId(IUnknown* source, CLSID* classId);
bool IsDvFilterClassId(REFCLSID classId);

HRESULT GetReaderPlugInClassId(IUnknown* source, CLSID* classId)
{
    if (!source || !classId)
        return E_POINTER;
    IZQVideoImportPlugIn* plugIn = nullptr;
    HRESULT result = source->QueryInterface(IID_IZQVideoImportPlugIn, reinterpret_cast<void**>(&plugIn));
    if (FAILED(result) || !plugIn)
        return FAILED(result) ? result : E_NOINTERFACE;
    ImportPlugInInfo info{};
    info.ipi_Size = sizeof info;
    result = plugIn->GetPlugInInfo(&info);
    plugIn->Release();
    CoTaskMemFree(info.ipi_ExcludedExtensions);
    CoTaskMemFree(info.ipi_HandledExtensions);
    CoTaskMemFree(info.ipi_ModuleName);
    if (SUCCEEDED(result))
        *classId = info.ipi_ClassId;
    return result;
}

bool IsDvFilterClassId(REFCLSID classId)
{
    // DV type-1 and type-2 AVI files are read by the AVI readers, which hand
    // out the DV frames unchanged.
    return IsEqualGUID(classId, CLSID_AviReaderModule) || IsEqualGUID(classId, CLSID_InternalAviImport) ||
           IsEqualGUID(classId, CLSID_DirectShowAviImport);
}
