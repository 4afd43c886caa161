/*
 * Opens the named library on construction and closes it on destruction, so pointers from GetProc
 * must not outlive the object.
 */
#include "gui/core/DynamicLibrary.h"

#include <dlfcn.h>

CZQDLL::CZQDLL(const char* name) : m_name(name ? name : "")
{
    if (!m_name.empty())
        m_module = dlopen(m_name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

CZQDLL::~CZQDLL()
{
    if (m_module)
        dlclose(m_module);
}

void* CZQDLL::GetProc(const char* procName) const
{
    if (!m_module || !procName)
        return nullptr;
    return dlsym(m_module, procName);
}
