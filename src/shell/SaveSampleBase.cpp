#include "shell/SaveSampleBase.h"

SaveSampleBaseInfo SaveSampleBase;
LOGFONT ProgramFont;
LOGFONT OldProgramFont;
