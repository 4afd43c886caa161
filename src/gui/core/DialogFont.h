// Keeping skinned dialogs at their reference size: the configured dialog
// font that replaces a template's font on systems that need it, rescaling a
// created dialog whose dialog units differ from the reference, and whether
// a skin's font face can be used.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/Types.h"

#include <memory>

class CWnd;
struct DialogTemplate;

// 2 on Chinese, Japanese and Korean systems, else 1.
int GetLanguageClass();
// -1 never substitute, 0 by the system language, anything else always.
int SetDialogFontMode(int mode); // the previous mode
int GetDialogFontMode();
void SetDialogFont(const char* face, WORD pointSize);
CString GetDialogFontFace();
WORD GetDialogFontSize();
// Whether the configured font replaces a template's font now.
bool ShouldSubstituteDialogFont();
bool IsFontFaceUsable(const char* face);

// Before a dialog is made from the named template: when substitution is
// due, a copy of the template with the configured font goes to
// memoryTemplate, the dialog-init data (none here) to initData and
// initResource, and the name is cleared so the caller uses the copy.
bool SubstituteDialogFont(const char** templateName, std::unique_ptr<DialogTemplate>* memoryTemplate,
                          const void** initData, void** initResource);
// After creation: when the dialog's units differ from the 6 x 13 pixel
// reference, scales the dialog and moves and sizes its children to match.
// False when the dialog does not exist.
bool RescaleDialog(CWnd* dialog);
