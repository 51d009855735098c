#include "host/printer/page_files.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/optional/cairo.h"
#include "host/printer/dot_matrix.h"

namespace host::printer {

namespace {

constexpr double kPointsPerInch = 72.0;

// cairo's 1-bit surfaces keep the leftmost pixel in the lowest bit.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int r = 0;
    for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1) << (7 - i);
    table[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(r);
  }
  return table;
}();

}  // namespace

struct PageFiles::Pdf {
  explicit Pdf(const optional::CairoApi& api) : cairo(api) {}
  ~Pdf() {
    if (cr) cairo.cairo_destroy(cr);
    if (surface) cairo.cairo_surface_destroy(surface);
  }
  std::string error(cairo_status_t status) const { return cairo.cairo_status_to_string(status); }

  const optional::CairoApi& cairo;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
};

namespace {

// libpng reports its errors by longjmp: nothing here lives across it but
// the two structures, which are set before.
bool encode_png(std::FILE* file, const PageRaster& page, int dpi) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width()), static_cast<png_uint_32>(page.height()), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto per_metre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_set_invert_mono(png);  // 1 is ink here, black in the file
  for (int y = 0; y < page.height(); ++y) png_write_row(png, const_cast<png_bytep>(page.row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string write_page_png(const PageRaster& page, int dpi, const std::string& path) {
  const std::string partial = path + ".part";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return partial + ": " + std::strerror(errno);
  const bool ok = encode_png(file, page, dpi);
  const bool written = std::fflush(file) == 0;
  std::string error = !ok ? "cannot encode the page" : !written ? std::strerror(errno) : "";
  std::fclose(file);
  if (error.empty() && std::rename(partial.c_str(), path.c_str()) != 0) error = std::strerror(errno);
  if (error.empty()) return {};
  std::remove(partial.c_str());
  return path + ": " + error;
}

PageFiles::PageFiles(std::string dir, Paper paper) : dir_(std::move(dir)), paper_(paper) {}

PageFiles::~PageFiles() { finish(); }

std::string PageFiles::png_name(int page) {
  char name[32];
  std::snprintf(name, sizeof name, "page-%04d.png", page);
  return name;
}

std::string PageFiles::add(const PageRaster& page) {
  ++pages_;
  if (std::string err = write_page_png(page, kPageDpi, dir_ + "/" + png_name(pages_)); !err.empty()) return err;

  if (!pdf_) {
    std::string why;
    const optional::CairoApi* api = optional::cairo_api(&why);
    if (!api) return dir_ + "/" + kPdfName + ": " + why;
    pdf_ = std::make_unique<Pdf>(*api);
    pdf_->surface = api->cairo_pdf_surface_create((dir_ + "/" + kPdfName).c_str(), paper_.width_inches * kPointsPerInch,
                                                  paper_.height_inches * kPointsPerInch);
    pdf_->cr = api->cairo_create(pdf_->surface);
  }
  const optional::CairoApi& c = pdf_->cairo;
  if (const cairo_status_t s = c.cairo_surface_status(pdf_->surface); s != CAIRO_STATUS_SUCCESS) {
    return dir_ + "/" + kPdfName + ": " + pdf_->error(s);
  }
  // The page as an ink mask, painted black on the white sheet.
  cairo_surface_t* mask = c.cairo_image_surface_create(CAIRO_FORMAT_A1, page.width(), page.height());
  if (c.cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    c.cairo_surface_destroy(mask);
    return "not enough memory for a page";
  }
  c.cairo_surface_flush(mask);
  unsigned char* data = c.cairo_image_surface_get_data(mask);
  const int stride = c.cairo_image_surface_get_stride(mask);
  for (int y = 0; y < page.height(); ++y) {
    const std::uint8_t* from = page.row(y);
    unsigned char* to = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int b = 0; b < page.stride(); ++b) to[b] = kReversed[from[b]];
  }
  c.cairo_surface_mark_dirty(mask);
  cairo_t* cr = pdf_->cr;
  c.cairo_save(cr);
  c.cairo_scale(cr, kPointsPerInch / kPageDpi, kPointsPerInch / kPageDpi);
  c.cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_pattern_t* pattern = c.cairo_pattern_create_for_surface(mask);
  c.cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  c.cairo_mask(cr, pattern);
  c.cairo_pattern_destroy(pattern);
  c.cairo_restore(cr);
  c.cairo_show_page(cr);
  c.cairo_surface_destroy(mask);
  if (const cairo_status_t s = c.cairo_status(cr); s != CAIRO_STATUS_SUCCESS) return dir_ + "/" + kPdfName + ": " + pdf_->error(s);
  return {};
}

std::string PageFiles::finish() {
  if (!pdf_) return {};
  pdf_->cairo.cairo_surface_finish(pdf_->surface);
  const cairo_status_t s = pdf_->cairo.cairo_surface_status(pdf_->surface);
  const std::string error = s == CAIRO_STATUS_SUCCESS ? std::string() : dir_ + "/" + kPdfName + ": " + pdf_->error(s);
  pdf_.reset();
  return error;
}

}  // namespace host::printer
