// The online services' entries of the table the layers below call.
#pragma once

void InstallOnlineServices();
void RemoveOnlineServices();
