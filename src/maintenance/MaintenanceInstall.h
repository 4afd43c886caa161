// The maintenance tools' entries of the table the layers below call.
#pragma once

void InstallMaintenanceServices();
void RemoveMaintenanceServices();
