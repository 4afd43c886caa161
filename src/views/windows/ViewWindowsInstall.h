// Start-up of the slide views and main-screen panels: the storyboard's
// class for the views' factory and the panels' dialog template.
#pragma once

void InstallViewWindows();
void RemoveViewWindows();
