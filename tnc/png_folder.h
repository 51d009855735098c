// Pictures from PNG files in a folder, in name order, over and over; the
// built-in test charts when the folder holds none that can be read. Reads
// the files (libpng); not part of the time-driven core.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tnc/grey_image.h"
#include "tnc/picture_source.h"
#include "tnc/test_charts.h"

namespace tnc {

// A PNG file as grey levels (colour is turned to grey, transparency laid
// on white). Nothing, with `error` set, when it cannot be read.
std::optional<GreyImage> load_png_grey(const std::string& path, std::string* error = nullptr);

class PngFolderSource final : public PictureSource {
 public:
  explicit PngFolderSource(std::string folder);

  GreyImage next(PictureKind kind) override;

  // The PNG files the folder holds now, in the order they are sent.
  std::vector<std::string> list() const;
  // The last file that could not be read, with the reason; empty if none.
  const std::string& last_error() const { return last_error_; }

 private:
  std::string folder_;
  std::size_t next_index_ = 0;
  std::string last_error_;
  ChartSource charts_;
};

}  // namespace tnc
