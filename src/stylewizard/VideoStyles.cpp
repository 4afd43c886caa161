/*
 * Hands callers one shared, modifiable style list by reference.
 */
#include "stylewizard/VideoStyles.h"

StyleList& GetStyleList()
{
    // Constructed empty on the first call, then kept until exit.
    static StyleList styles;
    return styles;
}
