#pragma once
// The printer of the virtual register: what its paper tape shows besides the printed lines.

#include <QString>

// Markers on the paper tape.
extern const QString TapeFullCut;    // "<отрез>"
extern const QString TapePartialCut; // "<частичный отрез>"
