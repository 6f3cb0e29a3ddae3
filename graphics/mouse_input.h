// The mouse input thread: wakes on the mouse device's notification, moves
// the cursor for each step and hands moves and presses of the primary
// button to the menu.
#pragma once

// Starts the thread at the highest priority; without a thread the saver
// runs without mouse input. Needs the cursor's device and events.
void startMouseInput();
// Signals the stop event and waits for the thread to end.
void stopMouseInput();
