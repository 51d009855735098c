#pragma once
// DOS 8.3 names: what a typed name becomes, which host names DOS can see,
// and how search masks match.
#include <optional>
#include <string>
#include <string_view>

namespace pc::dos {

// A name component typed by a program, as DOS stores it: upper case, the
// name cut to 8 and the extension to 3 characters. Empty when it cannot be a
// DOS name (a forbidden character, no name part, several dots, a wildcard).
std::optional<std::string> dos_component(std::string_view typed);

// The DOS name of a host name that fits 8.3 exactly (upper-cased), else empty:
// such host files are invisible to the programs.
std::optional<std::string> dos_name_of_host(std::string_view host);

// The 11-character directory form of a name ("FOO     TXT"); "." and ".."
// keep their dots in the name part.
std::string directory_form(std::string_view dos_name);

// The 11-character directory form of a search mask: '*' fills its part with
// '?'. Empty when the mask holds a character no name may have.
std::optional<std::string> mask_form(std::string_view mask);

// '?' matches any character, a blank included, as DOS compares names.
bool mask_matches(const std::string& mask_form, std::string_view dos_name);

// "LPT1", "PRN", "NUL" ... as DOS finds them in any directory, with or
// without an extension or a colon. Empty when the name is no device.
std::optional<std::string> device_name(std::string_view component);

}  // namespace pc::dos
