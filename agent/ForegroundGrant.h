#pragma once

namespace agent {

// Gives the agent the right to set the foreground window and passes it on to whichever process starts or
// shows a window next (see ForegroundGrant.cpp for why it takes both steps). Called right before each
// start and before the agent brings a running program's window to the front itself.
void GrantForeground();

}  // namespace agent
