// The mixer console's entries of the service table of the layers below.
#pragma once

void InstallMixerServices();
void RemoveMixerServices();
