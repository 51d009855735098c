#include "terminal/core/dos_access.h"

#include <cstdio>

#include "pc/console.h"
#include "pc/machine.h"

namespace core {

namespace {

// A PC without disk services: one fixed drive, no files, no printer.
class NoDos final : public DosAccess {
 public:
  int CurrentDrive() override { return 2; }
  std::string CurrentDirectory() override { return dir_; }
  bool ChangeDirectory(std::string_view path) override {
    dir_ = std::string(path);
    return true;
  }
  int CreateTextFile(std::string_view) override { return -1; }
  bool WriteText(int, std::string_view) override { return false; }
  bool CloseFile(int) override { return false; }
  bool OpenPrinter() override { return false; }
  bool PrintText(std::string_view) override { return false; }

 private:
  std::string dir_ = "C:\\";
};

thread_local NoDos no_dos;
thread_local DosAccess* dos = nullptr;

}  // namespace

DosAccess& Dos() { return dos ? *dos : no_dos; }

void UseDos(DosAccess* services) { dos = services; }

void RunTimeErrorStop(int error) {
  char text[48];
  std::snprintf(text, sizeof text, "Runtime error %d at 0000:0000.", error);
  pc::this_pc().crt().writeln(text);
  pc::this_pc().exit(error);
}

}  // namespace core
