// Windows, messages, shared memory and program start, local to the user's session.
#include "WinUser.h"
