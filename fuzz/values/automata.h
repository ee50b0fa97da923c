#pragma once

#include <string>

namespace velmora::fuzz {

/// For an input "<program>~<text>", builds the regular expression that the program describes and matches the text.
///
/// A program works on a stack of expressions. "." and "|" join the top two, as do "," and "/" by copying. "*" repeats
/// the top one at will, "^" twice and "?" up to twice, and a digit makes it a group. "#" pushes the class of digits,
/// and any other character pushes itself.
void check_automata(const std::string& input);

}  // namespace velmora::fuzz
