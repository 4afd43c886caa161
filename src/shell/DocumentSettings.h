// The settings words and folders the document commands read and switch,
// served from the program's settings record (SaveSampleBase).
#pragma once

void InstallDocumentSettings();
void RemoveDocumentSettings();
