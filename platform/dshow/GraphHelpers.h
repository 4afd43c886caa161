// Small operations on graphs and filters that the video modes and the
// capture code share: the first free pin of a direction, connecting two
// filters, adding a filter by class id, and taking a filter's pins apart.
#pragma once

#include "platform/dshow/DShow.h"

// The first pin of that direction (only an unconnected one when asked), with a reference.
HRESULT GetFilterPin(IBaseFilter* filter, PIN_DIRECTION direction, bool unconnectedOnly, IPin** pin);
// S_FALSE (and null) without a free output or for null arguments.
HRESULT GetUnconnectedOutputPin(IBaseFilter* filter, IPin** pin);
// The first unconnected output of upstream to the first unconnected input
// of downstream: directly (with the type when given), else by intelligent connect.
HRESULT ConnectFilters(IGraphBuilder* graph, IBaseFilter* upstream, IBaseFilter* downstream, const AM_MEDIA_TYPE* type,
                       bool direct);
// Makes the filter by class id and adds it under the name; one reference to the caller.
HRESULT AddFilterByCLSID(IGraphBuilder* graph, REFCLSID clsid, IBaseFilter** filter, const char* name);
// Every connected pin of the filter, then its peer, let go; the last result.
HRESULT DisconnectFilterPins(IGraphBuilder* graph, IBaseFilter* filter);
HRESULT RemoveFilterFromGraph(IGraphBuilder* graph, IBaseFilter* filter);
// True when the downstream filter's first pin is connected to a pin of upstream.
bool AreFiltersConnected(IBaseFilter* upstream, IBaseFilter* downstream);
// The filter modules that ship with the program: a module name and the
// class ids it holds, whose makers are in the class registry.
void RegisterFilterModule(const char* module, REFCLSID clsid);
// Whether the program holds the module (compared without case), and whether
// it holds the class: S_OK, ERROR_MOD_NOT_FOUND or CLASS_E_CLASSNOTAVAILABLE.
bool IsFilterModuleHeld(const char* module);
HRESULT CheckFilterModuleClass(const char* module, REFCLSID clsid);
// A filter of a named module, made without looking at the registration of
// classes elsewhere: the module must hold the class. ERROR_MOD_NOT_FOUND for
// an unknown module, CLASS_E_CLASSNOTAVAILABLE for a class it lacks.
HRESULT AddFilterFromModule(IGraphBuilder* graph, const char* module, REFCLSID clsid, IBaseFilter** filter,
                            const char* name);
