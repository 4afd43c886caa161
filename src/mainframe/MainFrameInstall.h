// The main frame's entries of the service table of the layers below.
#pragma once

void InstallMainFrameServices();
void RemoveMainFrameServices();
