#include "converter/palmor.h"
#include "host/app.h"

int main(int argc, char** argv) {
  host::App app({"palmor", "converts screen images to GFX pictures and edits their colours"});
  host::add_standard_components(app);
  return app.run(argc, argv, [] { return converter::palmor_main(); });
}
