// The views' entries of the service table of the layers below.
#pragma once

void InstallViewServices();
void RemoveViewServices();
