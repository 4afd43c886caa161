// The folder the video tests' own plug-ins are built into.
#pragma once

#include "TestSupport.h"

#include <string>

inline const std::string kPlugins = tev::test::BinaryDir() + "/VfxPlugins/";
