// An X10 bridge for the tests: it reports a receiver and replays the events
// of a file, one a line: kind|address|code|state|time stamp. The state goes
// as a number, every other value as a string; an empty value is absent.
#include "maintenance/X10Bridge.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define TEV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

X10EventCallback g_callback = nullptr;
void* g_context = nullptr;

} // namespace

TEV_EXPORT HRESULT X10SetEventCallback(X10EventCallback callback, void* context)
{
    g_callback = callback;
    g_context = context;
    return S_OK;
}

TEV_EXPORT HRESULT X10GetReceiverPresent(VARIANT_BOOL* present)
{
    if (!present)
        return E_POINTER;
    *present = VARIANT_TRUE;
    return S_OK;
}

// The events of the file, in order; the number replayed.
TEV_EXPORT int X10ReplayFile(const char* path)
{
    std::ifstream in(path);
    int replayed = 0;
    for (std::string line; g_callback && std::getline(in, line);) {
        std::vector<std::u16string> texts;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '|');)
            texts.emplace_back(field.begin(), field.end()); // the tests' values are ASCII
        texts.resize(kX10EventArguments);
        VARIANT values[kX10EventArguments];
        for (int i = 0; i < kX10EventArguments; ++i) {
            values[i].vt = VT_EMPTY;
            if (texts[i].empty())
                continue;
            if (i == 3) {
                values[i].vt = VT_I4;
                values[i].lVal = std::stol(std::string(texts[i].begin(), texts[i].end()));
            } else {
                values[i].vt = VT_BSTR;
                values[i].bstrVal = texts[i].data();
            }
        }
        g_callback(g_context, values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
        ++replayed;
    }
    return replayed;
}
