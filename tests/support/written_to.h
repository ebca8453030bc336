#pragma once
// What a function writes to a stdio stream, as one text.
#include <cstdio>
#include <cstdlib>
#include <string>

// Calls write with a stream in memory and gives back what it wrote there
// ("" when no such stream can be made).
template <class Write>
std::string WrittenTo(Write write) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (!out) return "";
  write(out);
  std::fclose(out);
  std::string written(text, size);
  std::free(text);
  return written;
}
