/*
 * Defines the shared run state; requestClose needs its session set first.
 */
#include "shell/run_state.h"

#include "shell/saver_session.h"

RunState runState;

void requestClose() { runState.session->requestClose(); }
