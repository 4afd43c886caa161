// Views the layer makes on the server for the objects that use them,
// named "DYN_VIEW_nnnn" and dropped again when their objects go; the
// layer's start removes those a killed process left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zqdba {

// The first number a new view tries: 0 to 9999, from the C run-time generator.
int32_t FirstDynamicViewNumber();

// Creates a view under the first free name from the number on, each in a
// committed transaction of its own, and gives the name; number is left
// after the last one tried. A taken name moves on to the next number; any
// other failure goes to the exception handling. Throws when 20 tries
// failed or the handling gives up.
std::string CreateDynamicView(int32_t& number, const std::function<std::string(const std::string& name)>& create,
                              const char* traceLabel);

} // namespace zqdba
