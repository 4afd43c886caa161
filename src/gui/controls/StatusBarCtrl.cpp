/*
 * Supplies the class's MFC runtime type information and its default construction.
 */
#include "gui/controls/StatusBarCtrl.h"

IMPLEMENT_DYNAMIC(CZQ_StatusBarCtrl, CStatusBarCtrl)

CZQ_StatusBarCtrl::CZQ_StatusBarCtrl() = default;
CZQ_StatusBarCtrl::~CZQ_StatusBarCtrl() = default;
