// Convenience header: the whole window layer.
#pragma once

#include "platform/user/Clipboard.h"
#include "platform/user/Compositor.h"
#include "platform/user/Controls.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Hooks.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Timer.h"
#include "platform/user/UserTypes.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
