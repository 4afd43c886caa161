// The folder that stands for the machine-wide parts of the system (the
// local-machine registry hive, all users' data, common program files):
// $TEV4_MACHINE_ROOT, or /var/lib/tev4 when that is unset or empty.
#pragma once

#include <string>

std::string MachineRootFolder();
