#include "host/settings.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/text_wrap.h"

namespace host {

Settings::Settings(std::string program, std::string version, std::string summary)
    : program_(std::move(program)), version_(std::move(version)), summary_(std::move(summary)) {}

void Settings::add(Option option) { options_.push_back(std::move(option)); }

void Settings::add_help_section(std::string title, std::vector<HelpLine> lines) {
  sections_.emplace_back(std::move(title), std::move(lines));
}

const Option* Settings::find(const std::string& name) const {
  for (const Option& o : options_) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

std::optional<int> Settings::fail(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), message.c_str());
  return 2;
}

std::string default_settings_path() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  return base + "/tnc-suite/settings.ini";
}

std::string Settings::help_text() const {
  std::string text = "Usage: " + program_ + " [options] [arguments]\n" + summary_ + "\n\nOptions:\n";
  // Fits an 80-column terminal: a long option on rows of its own, the help
  // in a column from 33 on.
  constexpr int kWidth = 79, kHelpColumn = 32;
  auto line = [&](const std::string& left, const std::string& help) {
    const std::vector<std::string> lefts = wrap_text(left, kWidth - 6);  // the rest indented by 4
    for (std::size_t i = 0; i < lefts.size(); ++i) text += (i == 0 ? "  " : "\n      ") + lefts[i];
    const std::size_t last = lefts.back().size() + (lefts.size() > 1 ? 6 : 2);
    text += last < kHelpColumn ? std::string(kHelpColumn - last, ' ')
                                          : std::string("\n") + std::string(kHelpColumn, ' ');
    const std::vector<std::string> helps = wrap_text(help, kWidth - kHelpColumn);
    for (std::size_t i = 0; i < helps.size(); ++i) {
      text += (i == 0 ? "" : std::string(kHelpColumn, ' ')) + helps[i] + "\n";
    }
  };
  for (const Option& o : options_) line("--" + o.name + (o.value_hint.empty() ? "" : "=" + o.value_hint), o.help);
  line("--config=FILE", "settings file (default " + default_settings_path() + ")");
  line("--help", "show this text and exit");
  line("--version", "show the version and exit");
  for (const auto& [title, lines] : sections_) {
    text += "\n" + title + ":\n";
    for (const HelpLine& l : lines) line(l.left, l.help);
  }
  return text;
}

namespace {

// More than any settings file needs: a bigger one is not one.
constexpr off_t kMaxSettingsBytes = 64 * 1024;
const std::string kTooLarge = "larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB";

// Reads a settings file into text. Only a regular file of a sane size is
// read: a FIFO would hold the start, a device never end, a directory read
// as empty. Opened without blocking, then checked on what was opened.
enum class Read { Done, Missing, Failed };
Read read_settings(const std::string& path, std::string& text, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return Read::Missing;
    why = std::strerror(errno);
    return Read::Failed;
  }
  struct stat st {};
  Read result = Read::Done;
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    result = Read::Failed;
  } else if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) {
    // /dev/null: no settings, as --config=/dev/null says
  } else if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
    result = Read::Failed;
  } else if (st.st_size > kMaxSettingsBytes) {
    why = kTooLarge;
    result = Read::Failed;
  } else {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        text.append(buf, static_cast<std::size_t>(n));
        if (static_cast<off_t>(text.size()) > kMaxSettingsBytes) {
          why = kTooLarge;  // it grew while read
          result = Read::Failed;
          break;
        }
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        why = std::strerror(errno);
        result = Read::Failed;
        break;
      }
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

std::optional<int> Settings::apply_file(const std::string& path, bool must_exist) {
  std::string text, why;
  switch (read_settings(path, text, why)) {
    case Read::Missing:
      if (must_exist) return fail("cannot read settings file '" + path + "': " + std::strerror(ENOENT));
      return std::nullopt;
    case Read::Failed:
      return fail("cannot read settings file '" + path + "': " + why);
    case Read::Done:
      break;
  }
  struct Entry {
    std::string section, key, value;
  };
  std::vector<Entry> entries;
  auto collect = [](void* user, const char* section, const char* key, const char* value) -> int {
    static_cast<std::vector<Entry>*>(user)->push_back({section, key, value});
    return 1;
  };
  const int bad_line = ini_parse_string(text.c_str(), collect, &entries);
  if (bad_line < 0) return fail("cannot read settings file '" + path + "'");
  if (bad_line > 0) return fail(path + ":" + std::to_string(bad_line) + ": not a setting");
  // [all] first, then the program's own section over it.
  for (const char* wanted : {"all", program_.c_str()}) {
    for (const Entry& e : entries) {
      if (e.section != wanted) continue;
      const Option* o = find(e.key);
      const std::string where = path + ": [" + e.section + "] ";
      if (!o) return fail(where + "unknown setting '" + e.key + "'");
      if (std::string err = o->apply(e.value); !err.empty()) {
        return fail(where + "bad value '" + e.value + "' for " + e.key + ": " + err);
      }
    }
  }
  return std::nullopt;
}

std::optional<int> Settings::parse(int argc, const char* const* argv) {
  CLI::App app(summary_, program_);
  app.allow_extras();
  app.set_help_flag();
  bool want_help = false, want_version = false;
  app.add_flag("--help", want_help);
  app.add_flag("--version", want_version);
  std::string config;
  app.add_option("--config", config);
  std::map<std::string, std::vector<std::string>> given;
  for (const Option& o : options_) {
    if (o.value_hint.empty()) {
      app.add_flag_callback("--" + o.name, [&given, name = o.name] { given[name].push_back("1"); });
    } else {
      app.add_option_function<std::string>("--" + o.name,
                                           [&given, name = o.name](const std::string& v) { given[name] = {v}; })
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    // An option of ours given without its value: say what it takes.
    const std::string what = e.what();
    const Option* o = what.rfind("--", 0) == 0 ? find(what.substr(2, what.find(':') - 2)) : nullptr;
    if (o) return fail("--" + o->name + " needs a value: --" + o->name + "=" + o->value_hint + " (try --help)");
    return fail(what + " (try --help)");
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    return fail(what + " (try --help)");
  }
  if (want_help) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  if (want_version) {
    std::printf("%s %s\n", program_.c_str(), version_.c_str());
    return 0;
  }
  program_args_.clear();
  for (const std::string& extra : app.remaining()) {
    if (extra.rfind("--", 0) == 0 && extra.size() > 2) {
      return fail("unknown option '" + extra.substr(0, extra.find('=')) + "' (try --help)");
    }
    program_args_.push_back(extra);
  }
  const std::string path = config.empty() ? default_settings_path() : config;
  if (!path.empty()) {
    if (auto code = apply_file(path, !config.empty())) return code;
  }
  for (const Option& o : options_) {
    auto it = given.find(o.name);
    if (it == given.end() || it->second.empty()) continue;
    const std::string& value = it->second.back();
    if (std::string err = o.apply(value); !err.empty()) {
      return fail("bad value '" + value + "' for --" + o.name + ": " + err);
    }
  }
  return std::nullopt;
}

}  // namespace host
