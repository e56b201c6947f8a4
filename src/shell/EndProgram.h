#pragma once

struct AppState;

// Ends the program in order: from here on reports are ignored and the program is shutting down
// (IsShuttingDown), so every window but the main one closes without its questions, then the
// main window (its shutdown closes the databases), events run, and the event
// loop is told to quit with `returnCode` through the state's Quit. Safe to call more than once and
// before the event loop has started.
void EndProgram(AppState& app, int returnCode);
