// Lists written as text and read at compile time (lists of properties,
// the property tables): the text is a template argument, so that a word
// the list cannot read fails the build with the word itself in the error,
// not only the line of the parser that refused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

// A list's text as a template argument; a string literal converts to it.
template <size_t N>
struct BacnetListText {
  char chars[N];
  consteval BacnetListText(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i)
      chars[i] = text[i];
  }
  constexpr std::string_view View() const { return {chars, N - 1}; }
};

// What is wrong with a word of a list.
enum class BacnetListFault : uint8_t {
  None,
  NoPropertyHasThisName,
  NoSchemaRowHasThisName,
  NoSuchFlag,
  NoColonAfterTheProperty,
  RowAboveEightBits,
  NotInPropertyNumberOrder,
};

// A word of a list: where it starts in the text, its length, and what is
// wrong with it (None: the list is sound).
struct BacnetListWord {
  BacnetListFault fault;
  size_t start;
  size_t length;
};

// How many words separated by spaces the text holds.
constexpr size_t BacnetWordCount(std::string_view text) {
  size_t n = 0;
  bool inWord = false;
  for (char c : text) {
    if (c != ' ' && !inWord) ++n;
    inWord = c != ' ';
  }
  return n;
}

// The word that starts at `start`: up to the next space or the end.
constexpr BacnetListWord BacnetWordAt(std::string_view text, size_t start, BacnetListFault fault) {
  size_t end = start;
  while (end < text.size() && text[end] != ' ')
    ++end;
  return {fault, start, end - start};
}

template <BacnetListFault fault, char... word>
inline constexpr bool kBacnetListWordReadable = false;

// Fails the build. Both compilers print a template's arguments where it
// fails, so the fault and the word's characters stand in the error.
template <BacnetListFault fault, char... word>
consteval void BacnetListRefuseWord() {
  static_assert(kBacnetListWordReadable<fault, word...>,
                "a list written as text holds a word it cannot read: the fault and the word, "
                "character by character, are this template's arguments");
}

template <BacnetListText text, BacnetListWord word, size_t... i>
consteval void BacnetListSpellWord(std::index_sequence<i...>) {
  BacnetListRefuseWord<word.fault, text.chars[word.start + i]...>();
}

// True for a sound list; a wrong word fails the build where this is
// instantiated.
template <BacnetListText text, BacnetListWord word>
consteval bool BacnetListReadable() {
  if constexpr (word.fault != BacnetListFault::None)
    BacnetListSpellWord<text, word>(std::make_index_sequence<word.length>{});
  return word.fault == BacnetListFault::None;
}
