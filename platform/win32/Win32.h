// Convenience header: the whole Windows base layer.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"
#include "platform/win32/Types.h"
#include "platform/win32/VersionInfo.h"
