// The text of a title object: its rich text moves between the title record
// and a rich-edit control by streaming, and the title control is the one
// hidden rich edit through which title texts are loaded, changed and stored.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/user/RichEdit.h"

// A title is an object whose sample's media carries the title flag.
bool IsTitleObject(const PlayListEntry* object);

// Makes the control's whole content the object's text (creating the record
// when it has none): the bytes streamed, or 0 for a null object or control,
// no record, or when the text could not be held; the previous text then
// stays.
int StoreTitleTextFromRichEdit(PlayListEntry* object, HWND control);
// Replaces the control's content by the object's text; nothing for a null
// object or control or an object without a record.
void LoadTitleTextIntoRichEdit(PlayListEntry* object, HWND control);
// The title control with the object's text loaded; made hidden on first use.
HWND GetTitleRichEdit(PlayListEntry* object);
// Destroys the title control (at exit).
void DestroyTitleRichEdit();

// Every character of the control takes the back colour, and with
// `standard` the default character format too (what is typed into an empty
// text). The whole text is left selected.
void SetTitleTextBackColour(HWND control, COLORREF colour, bool standard);

// The stream-out callback of StoreTitleTextFromRichEdit (the cookie is the
// object): appends the block to the text. Non-zero stops the stream when
// the grown text cannot be held.
DWORD TitleTextStreamOut(DWORD_PTR cookie, BYTE* block, LONG size, LONG* done);

// Fonts of titles written for the larger reference box of screens above
// 96 dpi: every character's height times kTitleReferenceHeight / 216,
// stored again. Only for title objects.
void ScaleTitleFontsForDpi(PlayListEntry* object);
