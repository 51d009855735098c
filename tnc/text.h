// Small text helpers for the command interpreter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tnc {

std::string to_upper(std::string_view text);
std::string_view trim(std::string_view text);
// Splits at blanks and commas, dropping empty words.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace tnc
