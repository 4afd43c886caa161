// Messages the user chose not to see again: their answers live in the
// section "Hidden Dialogs" of the program ini, under a key made of the
// message's id (or key text) and a digest of its prefix and text. Lookups
// and stores take the program ini's lock on the calling thread, so a worker
// may ask without the UI thread (which may be waiting for that worker).
#pragma once

#include "platform/win32/Types.h"

#include <string>

constexpr const char* kHiddenDialogsSection = "Hidden Dialogs";

// A message's key: a string id up to 0xFFFF, or a text of its own.
class HiddenDialogKey {
public:
    HiddenDialogKey(UINT id) : m_id(id) {}
    HiddenDialogKey(const char* text) : m_text(text ? text : "") {}
    bool IsId() const { return m_text.empty() && m_id <= 0xFFFF; }
    UINT Id() const { return m_id; }
    const std::string& Text() const { return m_text; }

private:
    UINT m_id = 0;
    std::string m_text;
};

// "0x%04x" of the id (or the key text), "*", then the first 8 lower-case
// hex digits of the MD5 of prefix followed by text.
std::string HiddenDialogKeyText(const HiddenDialogKey& key, const char* prefix, const char* text);

// True when an answer is remembered; answer := it, or 2 when none (also
// without an application object).
bool GetHiddenDialogAnswer(const HiddenDialogKey& key, const char* prefix, const char* text, int* answer);
// Remembers the answer; nothing without an application object.
void SetHiddenDialogAnswer(const HiddenDialogKey& key, const char* prefix, const char* text, int answer);
// Forgets every remembered answer (the section is deleted).
void ForgetHiddenDialogs();
