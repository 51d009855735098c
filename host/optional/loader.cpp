#include "host/optional/loader.h"

#include <dlfcn.h>

namespace host::optional {

void* Binder::symbol(const char* name) {
  void* p = ::dlsym(handle_, name);
  if (!p && missing_.empty()) missing_ = name;
  return p;
}

void* open_library(const char* soname, std::string& error) {
  // Kept open for the rest of the run: their threads and atexit handlers
  // (audio, the window system) may outlive any one user.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = ::dlerror();
    error = std::string("cannot load ") + soname + (why ? std::string(": ") + why : std::string());
  }
  return handle;
}

}  // namespace host::optional
