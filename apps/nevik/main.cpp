#include "host/app.h"
#include "viewer/nevik.h"

int main(int argc, char** argv) {
  host::App app({"nevik", "shows and prints received FAX pictures and screen images"});
  host::add_standard_components(app);
  return app.run(argc, argv, [] { return viewer::nevik_main(); });
}
