// Compiled by the tests only: a keyed question named by a fixed name builds,
// one named by its source path must not, since the path changes with the
// folder a build runs in and the user's answer would be asked again.
#include "shell/RequesterQuestions.h"

int AskWithAFixedName()
{
#ifdef KEYED_BY_SOURCE_PATH
    return AskFlexTwoButtonsKeyed("?", 1638, 1940, __FILE__, __LINE__, nullptr, 0);
#else
    return AskFlexTwoButtonsKeyed("?", 1638, 1940, "KeyedQuestionSource", 1638, nullptr, 0);
#endif
}
