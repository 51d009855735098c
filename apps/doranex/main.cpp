#include "host/app.h"
#include "xfer/shell/main_screen.h"

int main(int argc, char** argv) {
  host::App app({"doranex", "split-screen transfer program for a packet connection through a TNC"});
  host::add_standard_components(app);
  return app.run(argc, argv, [] { return xfer::doranex_main(); });
}
