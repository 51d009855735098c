#pragma once
// The host settings every program shares: long options on the command line
// and the same names in one INI file. Each backend registers its own options;
// everything on the command line that is not a long option is left to the
// program as its own arguments (the banner switch, a file name).
//
// The INI file is $XDG_CONFIG_HOME/tnc-suite/settings.ini (or --config=FILE):
// keys as the option names, in [all] for every program or in a section named
// after one program; the command line wins over the file, a program's section
// over [all].
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Option {
  std::string name;        // without the leading "--"
  std::string value_hint;  // "vga|ega|cga|hercules"; empty for a switch
  std::string help;
  // Takes a value; returns an error text, empty when the value was taken.
  std::function<std::string(const std::string& value)> apply;
};

class Settings {
 public:
  Settings(std::string program, std::string version, std::string summary);

  void add(Option option);
  // A part of --help after the options: the program's own arguments, keys.
  struct HelpLine {
    std::string left, help;
  };
  void add_help_section(std::string title, std::vector<HelpLine> lines);

  // Reads the INI file and the command line and applies both. Returns an
  // exit code when the program must not run: 0 after --help or --version, 2
  // after a one-line error naming the bad option or value.
  std::optional<int> parse(int argc, const char* const* argv);

  const std::vector<std::string>& program_args() const { return program_args_; }
  std::string help_text() const;

 private:
  const Option* find(const std::string& name) const;
  std::optional<int> fail(const std::string& message) const;
  std::optional<int> apply_file(const std::string& path, bool must_exist);

  std::string program_;
  std::string version_;
  std::string summary_;
  std::vector<Option> options_;
  std::vector<std::pair<std::string, std::vector<HelpLine>>> sections_;
  std::vector<std::string> program_args_;
};

std::string default_settings_path();

}  // namespace host
