#include "host/app.h"
#include "terminal/core/startup.h"

int main(int argc, char** argv) {
  host::App app({"ravlin",
                 "terminal for a multi-mode TNC on a serial port",
                 {{"B", "start at once, without the logo and its tune"}}});
  host::add_standard_components(app);
  return app.run(argc, argv, [] { return core::RavlinMain(); });
}
