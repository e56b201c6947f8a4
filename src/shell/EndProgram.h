#pragma once

// Ends the program in order: from here on reports are ignored, every window but the main one is
// closed, then the main window (its shutdown closes the databases), events run, and the event
// loop is told to quit with `returnCode` through App().Quit. Safe to call more than once and
// before the event loop has started.
void EndProgram(int returnCode);
