// The demo clients' output, kept whole when an interrupt ends it: a piece
// of text (morbane's object, zel's pass) is gathered in memory and written
// out at once as it ends, and a SIGINT, SIGTERM or SIGHUP that comes during
// that write ends the program after it. A file or a pipe then ends on the
// last whole piece.
#pragma once

#include <cstddef>
#include <cstdio>

// Takes SIGINT, SIGTERM and SIGHUP (unless the program was started with
// them ignored): each still ends the program as it would, but one that comes
// while a piece is being written waits for the end of the write, and a
// second one does not wait. False when a handler could not be set.
bool DemoOutputGuard();

// A piece's text while it is gathered.
struct DemoOutputText {
  std::FILE* stream;  // its lines go here: memory, or standard output when none is left
  char* data;
  size_t size;
};

// Opens a piece's text.
void DemoOutputTextOpen(DemoOutputText* text);
// Writes the gathered text to standard output and flushes it; the text is
// closed.
void DemoOutputTextWrite(DemoOutputText* text);

// Flushes standard output where what it holds ends whole (a device's
// opening, the end of a device or of a pass).
void DemoOutputFlush();
