#include "tnc/png_folder.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "tnc/text.h"

namespace tnc {

namespace {
// Larger pictures are refused rather than decoded into hundreds of megabytes.
constexpr std::uint64_t kMaxPixels = 16u * 1024 * 1024;
}  // namespace

std::optional<GreyImage> load_png_grey(const std::string& path, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  const auto fail = [&](const std::string& why) -> std::optional<GreyImage> {
    if (error != nullptr) *error = path + ": " + why;
    png_image_free(&png);
    return std::nullopt;
  };
  if (!png_image_begin_read_from_file(&png, path.c_str())) return fail(png.message);
  if (static_cast<std::uint64_t>(png.width) * png.height > kMaxPixels) return fail("picture too large");
  png.format = PNG_FORMAT_GRAY;
  GreyImage image = make_grey_image(static_cast<int>(png.width), static_cast<int>(png.height), 255);
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr)) return fail(png.message);
  return image;
}

PngFolderSource::PngFolderSource(std::string folder) : folder_(std::move(folder)) {}

std::vector<std::string> PngFolderSource::list() const {
  std::vector<std::string> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (to_upper(path.extension().string()) == ".PNG" && it->is_regular_file(ec)) {
      files.push_back(path.string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

GreyImage PngFolderSource::next(PictureKind kind) {
  // The folder is listed again each time, so pictures put there later are sent too.
  const std::vector<std::string> files = list();
  for (std::size_t tried = 0; tried < files.size(); ++tried) {
    const std::string& path = files[next_index_++ % files.size()];
    if (auto image = load_png_grey(path, &last_error_)) return *image;
  }
  return charts_.next(kind);
}

}  // namespace tnc
