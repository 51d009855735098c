#include "apps/pic2png/pic2png.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>
#include <vector>

#include "apps/pic2png/output_file.h"
#include "host/display/picture_png.h"
#include "host/display/png.h"
#include "pictures/formats/screen_image.h"

namespace pic2png {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;

// Far beyond any picture file of the suite; a larger input is not one.
constexpr std::uintmax_t kMaxInputBytes = 64u << 20;

constexpr const char* kUsage =
    "Usage: pic2png [OPTIONS] INPUT [OUTPUT.png]\n"
    "Writes a picture file of the suite as a PNG (OUTPUT defaults to INPUT with .png).\n"
    "The format follows the extension: .FAX (FAX), .MTV (SSTV), .PIC or .SCR (screen image), .GFX.\n"
    "\n"
    "  --format=fax|mtv|screen|gfx  read INPUT as this format whatever its extension\n"
    "  --levels=8|4                 grey levels of an SSTV picture (default 8)\n"
    "  --mode=4|5|6                 CGA mode of a screen image (default: 6 when the\n"
    "                               old-picture marker says so, else 5)\n"
    "  --background=0-15            CGA background colour of a screen image (default 0)\n"
    "  --palette=0|1                CGA palette of a 4-colour screen image (default 0)\n"
    "  --help                       show this text\n"
    "  --version                    show the suite's version\n"
    "  --                           what follows are files, even when it begins with -\n";

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// The extension with its dot, of the last path component; empty when none.
std::string_view Extension(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string WithPngExtension(const std::string& path) {
  const std::string_view ext = Extension(path);
  return path.substr(0, path.size() - ext.size()) + ".png";
}

std::optional<unsigned> Number(std::string_view text, unsigned max) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

const char* StatusText(pictures::FormatStatus status) {
  using pictures::FormatStatus;
  switch (status) {
    case FormatStatus::Ok: return "ok";
    case FormatStatus::Truncated: return "the data ends inside a record";
    case FormatStatus::BadWidthCode: return "a FAX line has a width code outside the table";
    case FormatStatus::SyncError: return "a byte where a FAX line should start is none of the expected ones";
    case FormatStatus::WrongSize: return "a screen image must be 16384 bytes (or 16385 in the old picture format)";
    case FormatStatus::NoFrame: return "the SSTV file lacks its frame of markers";
    case FormatStatus::BadMode: return "the video mode has no pixel layout";
    case FormatStatus::Empty: return "no picture data";
    case FormatStatus::TooLarge: return "the picture is too large";
  }
  return "unreadable";
}

struct Parsed {
  std::optional<Options> options;
  int exit = kExitOk;
};

Parsed Usage(std::ostream& err, const std::string& message) {
  err << "pic2png: " << message << " (try --help)\n";
  return {std::nullopt, kExitUsage};
}

bool TakesAValue(std::string_view name) {
  for (std::string_view known : {"format", "levels", "mode", "background", "palette"}) {
    if (name == known) return true;
  }
  return false;
}

Parsed ParseArgs(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Options options;
  std::vector<std::string> files;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (only_files || arg == "-" || !arg.starts_with("-")) {
      files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return {std::nullopt, kExitOk};
    }
    if (arg == "--version") {
      out << "pic2png " SUITE_VERSION "\n";
      return {std::nullopt, kExitOk};
    }
    const size_t eq = arg.find('=');
    const std::string_view option = arg.substr(0, eq);
    const std::string_view name = option.substr(option.starts_with("--") ? 2 : 1);
    if (!option.starts_with("--") || !TakesAValue(name)) return Usage(err, "unknown option " + std::string(option));
    if (eq == std::string_view::npos) return Usage(err, "option --" + std::string(name) + " needs a value");
    const std::string_view value = arg.substr(eq + 1);
    const std::string bad = "bad value for --" + std::string(name) + ": '" + std::string(value) + "'";
    if (name == "format") {
      options.format = FormatFromName(Lower(value));
      if (!options.format) return Usage(err, bad);
    } else if (name == "levels") {
      if (value == "8") options.decode.levels = pictures::GreyLevels::Eight;
      else if (value == "4") options.decode.levels = pictures::GreyLevels::Four;
      else return Usage(err, bad);
    } else if (name == "mode") {
      const auto mode = Number(value, 6);
      if (!mode || !pictures::IsCgaGraphicsMode(static_cast<uint8_t>(*mode))) return Usage(err, bad);
      options.decode.screenMode = static_cast<uint8_t>(*mode);
    } else if (name == "background") {
      const auto colour = Number(value, 15);
      if (!colour) return Usage(err, bad);
      options.decode.colours.background = static_cast<uint8_t>(*colour);
    } else if (name == "palette") {
      const auto palette = Number(value, 1);
      if (!palette) return Usage(err, bad);
      options.decode.colours.palette = static_cast<uint8_t>(*palette);
    }
  }
  if (files.empty()) return Usage(err, "no input file");
  if (files.size() > 2) return Usage(err, "too many files");
  options.input = files[0];
  options.output = files.size() == 2 ? files[1] : WithPngExtension(files[0]);
  if (options.output == options.input || SameFile(options.output, options.input))
    return Usage(err, "the output would replace the input " + options.input);
  if (!options.format) {
    options.format = FormatFromPath(options.input);
    if (!options.format)
      return Usage(err, options.input + ": unknown extension '" + std::string(Extension(options.input)) +
                            "'; name the format with --format");
  }
  return {options, kExitOk};
}

// The file's bytes, or an error text: the system's reason when it has one.
std::optional<std::vector<uint8_t>> ReadInput(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = std::strerror(errno);
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMaxInputBytes) {
      error = "too large for a picture file";
      break;
    }
  }
  ::close(fd);
  if (!error.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<Format> FormatFromName(std::string_view name) {
  if (name == "fax") return Format::Fax;
  if (name == "mtv") return Format::Mtv;
  if (name == "screen") return Format::Screen;
  if (name == "gfx") return Format::Gfx;
  return std::nullopt;
}

std::optional<Format> FormatFromPath(std::string_view path) {
  const std::string ext = Lower(Extension(path));
  if (ext == ".fax") return Format::Fax;
  if (ext == ".mtv") return Format::Mtv;
  if (ext == ".pic" || ext == ".scr") return Format::Screen;
  if (ext == ".gfx") return Format::Gfx;
  return std::nullopt;
}

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const Parsed parsed = ParseArgs(argc, argv, out, err);
  if (!parsed.options) return parsed.exit;
  const Options& options = *parsed.options;

  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = ReadInput(options.input, error);
  if (!bytes) {
    err << "pic2png: " << options.input << ": " << error << "\n";
    return kExitBadFile;
  }
  const pictures::ImageResult result = pictures::DecodePictureFile(*options.format, *bytes, options.decode);
  if (result.image.pixels.empty()) {
    err << "pic2png: " << options.input << ": " << StatusText(result.status) << "\n";
    return kExitBadFile;
  }
  if (result.status != pictures::FormatStatus::Ok)
    err << "pic2png: " << options.input << ": warning: " << StatusText(result.status) << "; writing what was read\n";
  const host::display::Image rgb = host::display::picture_image(result.image);
  error = WriteReplacing(options.output, [&](const std::string& path) { return host::display::write_png(rgb, path); });
  if (!error.empty()) {
    err << "pic2png: " << error << "\n";
    return kExitBadFile;
  }
  return kExitOk;
}

}  // namespace pic2png
