// morbane's output, kept whole when an interrupt ends it: each object's
// text is gathered in memory and written out at once as the object ends,
// and a SIGINT or SIGTERM that comes during that write ends the program
// after it. A file or a pipe then ends on the last whole object.
#pragma once

#include <cstddef>
#include <cstdio>

// Takes SIGINT and SIGTERM (unless the program was started with them
// ignored): each still ends the program as it would, but one that comes
// while an object is being written waits for the end of the write, and a
// second one does not wait. False when a handler could not be set.
bool ObjectOutputGuard();

// An object's text while it is gathered.
struct ObjectText {
  std::FILE* stream;  // its lines go here: memory, or standard output when none is left
  char* data;
  size_t size;
};

// Opens an object's text.
void ObjectTextOpen(ObjectText* text);
// Writes the gathered text to standard output and flushes it; the text is
// closed.
void ObjectTextWrite(ObjectText* text);

// Flushes standard output where what it holds ends whole (a device's
// opening, the end of a device or of a pass).
void ObjectOutputFlush();
