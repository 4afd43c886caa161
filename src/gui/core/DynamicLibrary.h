// A shared library loaded by name for as long as the object lives, and the
// functions it exports.
#pragma once

#include <string>

class CZQDLL {
public:
    explicit CZQDLL(const char* name);
    virtual ~CZQDLL();
    CZQDLL(const CZQDLL&) = delete;
    CZQDLL& operator=(const CZQDLL&) = delete;
    void* GetProc(const char* procName) const;
    bool IsLoaded() const { return m_module != nullptr; }

private:
    std::string m_name;
    void* m_module = nullptr;
};
