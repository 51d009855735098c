/*
 * Checks how a typed DOS name becomes the name of its GFX file, both as a returned string and
 * changed in place in a buffer.
 */
#include "converter/file_names.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GfxName, ExtensionAfterTheFirstDot) {
  struct Case {
    const char* typed;
    const char* gfx;
  };
  // The first dot counts even inside a directory name, so what follows it is lost.
  const Case cases[] = {
      {"OLDPIC.PIC", "OLDPIC.GFX"}, {"OLDPIC", "OLDPIC.GFX"},       {"", ".GFX"},
      {"A.B.C", "A.GFX"},           {"OLDPIC.", "OLDPIC.GFX"},      {"PICS.DIR\\OLD", "PICS.GFX"},
  };
  for (const Case& c : cases) EXPECT_EQ(converter::gfx_name(c.typed), c.gfx) << c.typed;
}

TEST(GfxName, AFullFieldKeepsItsExtensionInTheBuffer) {
  char name[converter::kNameBufferSize];
  // With ".GFX" and the closing zero this needs 25 characters of the buffer.
  std::strcpy(name, "ABCDEFGHIJKLMNOPQRST");  // 20 characters, no dot
  converter::change_extension_to_gfx(name);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRST.GFX");
}

}  // namespace
