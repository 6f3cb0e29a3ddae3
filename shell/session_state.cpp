/*
 * Defines the one run-wide session record, zeroed by its static storage.
 */
#include "shell/session_state.h"

SessionState sessionState;
