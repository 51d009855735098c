#include "apps/pckeys/pckeys.h"
#include "host/app.h"

int main(int argc, char** argv) {
  host::App app({"pckeys", "shows the ASCII and scan code the PC receives for each key"});
  host::add_standard_components(app);
  return app.run(argc, argv, [] { return pckeys::pckeys_main(); });
}
