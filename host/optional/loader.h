#pragma once
// Optional libraries, opened at their first use (dlopen) rather than linked:
// a run in a terminal that never plays a tone, opens the picture window,
// renders a page or speaks Telnet neither maps nor relocates them, which is
// most of what the programs would otherwise load.
//
// Each library lists the functions the host calls in an X-macro and gets a
// struct of pointers with the same names, typed from the library's own
// header, so calls read as they would linked: api->SDL_Init(...).
//
//   #define HOST_SIXEL_FUNCTIONS(X) X(sixel_encode) X(sixel_output_new)
//   HOST_OPTIONAL_API(SixelApi, sixel_api, HOST_SIXEL_FUNCTIONS)                   (header)
//   HOST_OPTIONAL_OPENER(SixelApi, sixel_api, "libsixel.so.1", HOST_SIXEL_FUNCTIONS)  (source)
#include <string>

namespace host::optional {

// Resolves one library's functions; what it could not find is remembered.
class Binder {
 public:
  explicit Binder(void* handle) : handle_(handle) {}
  template <typename Function>
  void operator()(Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(symbol(name));
  }
  const std::string& missing() const { return missing_; }

 private:
  void* symbol(const char* name);

  void* handle_;
  std::string missing_;
};

// dlopen with the reason in error on failure; null then.
void* open_library(const char* soname, std::string& error);

// Opens soname once per process and binds Api's pointers with bind(binder,
// api): the same Api for every later call, or null (with the reason in
// *error, when given) when the library or one of its functions is missing.
template <typename Api, typename Bind>
const Api* load(const char* soname, std::string* error, Bind bind) {
  struct Loaded {
    Api api{};
    bool ok = false;
    std::string error;
  };
  static const Loaded loaded = [&] {
    Loaded l;
    void* handle = open_library(soname, l.error);
    if (!handle) return l;
    Binder binder(handle);
    bind(binder, l.api);
    if (!binder.missing().empty()) {
      l.error = std::string(soname) + " lacks " + binder.missing();
      return l;
    }
    l.ok = true;
    return l;
  }();
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace host::optional

// A member of an Api struct: a pointer typed as the library's declaration.
#define HOST_OPTIONAL_POINTER(fn) decltype(&::fn) fn = nullptr;
// Inside the bind function given to load(): resolves that member.
#define HOST_OPTIONAL_BIND(fn) bind(api.fn, #fn);

// In namespace host::optional: the struct of a library's functions, and
// opener(), which opens it at the first call (null when the library is not
// installed, with the reason in *error).
#define HOST_OPTIONAL_API(Api, opener, FUNCTIONS) \
  struct Api {                                   \
    FUNCTIONS(HOST_OPTIONAL_POINTER)             \
  };                                             \
  const Api* opener(std::string* error = nullptr);
#define HOST_OPTIONAL_OPENER(Api, opener, soname, FUNCTIONS)                                                      \
  const Api* opener(std::string* error) {                                                                         \
    return load<Api>(soname, error, [](Binder& bind, Api& api) { FUNCTIONS(HOST_OPTIONAL_BIND) }); \
  }
