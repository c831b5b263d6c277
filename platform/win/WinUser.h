// What the hand-over to PL/SQL Developer takes from the operating system:
// top-level windows found by class, messages registered by name, a synchronous
// send, named shared memory and program start. All of it is local to the
// user's session: nothing listens on a network, and only processes of the
// same user can find a window or open the shared memory. Windows live as
// local sockets in a runtime directory of the user ($XDG_RUNTIME_DIR/patch_48136,
// else /tmp/patch_48136-<uid>); when another user could reach that directory
// nothing is found or created there. Used on the application's main thread.
#pragma once

#include "WinCodePage.h"
#include "WinCommandLine.h"
#include "WinMessages.h"
#include "WinSharedMemory.h"
