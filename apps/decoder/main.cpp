#include "decoder/decoder.h"
#include "host/app.h"

int main(int argc, char** argv) {
  host::App app({"decoder", "shows one received SSTV picture file: decoder [FILE] (default uni8.mtv)"});
  host::add_standard_components(app);
  return app.run(argc, argv, [] { return decoder::decoder_main(); });
}
