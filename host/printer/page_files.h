#pragma once
// The printed pages as files in one directory: page-0001.png, page-0002.png
// ... (black and white, at the raster's resolution) and pages.pdf, which
// holds all of them at their paper size (through cairo). A PNG appears only
// when complete (written beside it, then renamed); the PDF is complete once
// finish() has returned.
#include <memory>
#include <string>

#include "host/printer/page_raster.h"
#include "host/printer/paper.h"

namespace host::printer {

class PageFiles {
 public:
  PageFiles(std::string dir, Paper paper);
  ~PageFiles();
  PageFiles(const PageFiles&) = delete;
  PageFiles& operator=(const PageFiles&) = delete;

  // Writes the next page; an error text when a file could not be written.
  std::string add(const PageRaster& page);
  // Completes the PDF; an error text on failure.
  std::string finish();

  int pages() const { return pages_; }
  const std::string& dir() const { return dir_; }
  static std::string png_name(int page);  // 1-based
  static constexpr const char* kPdfName = "pages.pdf";

 private:
  struct Pdf;
  std::string dir_;
  Paper paper_;
  int pages_ = 0;
  std::unique_ptr<Pdf> pdf_;
};

// Writes a page as a 1-bit PNG that says its resolution; an error text on failure.
std::string write_page_png(const PageRaster& page, int dpi, const std::string& path);

}  // namespace host::printer
