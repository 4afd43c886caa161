// The calls between the program and the X10 bridge, a module
// "x10bridge.so" in the program folder that reports the radio receiver's
// events. The program hands it an event callback with a context and asks
// whether a receiver is present.
//
// Each event passes seven values: 0 the event kind ("recvrf" for a remote
// key), 1 the address, 2 the key's code, 3 the state number, 4 the time
// stamp "d.m.yyyy h:mm:ss", 5 and 6 unused by the program.
#pragma once

#include "platform/com/Variant.h"

using VARIANT_BOOL = short;
constexpr VARIANT_BOOL VARIANT_TRUE = -1, VARIANT_FALSE = 0;

constexpr int kX10EventArguments = 7;

extern "C" {
using X10EventCallback = void (*)(void* context, VARIANT kind, VARIANT address, VARIANT code, VARIANT state,
                                  VARIANT time, VARIANT extra1, VARIANT extra2);
// Names of the two entry points the program looks up.
using X10SetEventCallbackCall = HRESULT (*)(X10EventCallback callback, void* context);
using X10GetReceiverPresentCall = HRESULT (*)(VARIANT_BOOL* present);
}

constexpr const char* kX10SetEventCallback = "X10SetEventCallback";
constexpr const char* kX10GetReceiverPresent = "X10GetReceiverPresent";
constexpr const char* kX10BridgeFile = "x10bridge.so";
