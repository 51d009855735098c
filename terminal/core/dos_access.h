#pragma once
// The DOS services the terminal needs for its directory, the capture file and
// the printer device, behind one small interface.
#include <string>
#include <string_view>

namespace core {

class DosAccess {
 public:
  virtual ~DosAccess() = default;
  virtual int CurrentDrive() = 0;  // 0 = A
  // Full path of the current directory of the current drive ("C:\RADIO").
  virtual std::string CurrentDirectory() = 0;
  virtual bool ChangeDirectory(std::string_view path) = 0;
  // Text files: a handle, or -1 when the file cannot be created.
  virtual int CreateTextFile(std::string_view name) = 0;
  virtual bool WriteText(int handle, std::string_view text) = 0;
  virtual bool CloseFile(int handle) = 0;
  // The printer device "LPT1", opened for text once at start.
  virtual bool OpenPrinter() = 0;
  virtual bool PrintText(std::string_view text) = 0;
};

DosAccess& Dos();
// Installs the services this program thread uses; nullptr for none.
void UseDos(DosAccess* dos);

// The run-time error stop: the report, then the program ends with the error
// number as its exit code.
[[noreturn]] void RunTimeErrorStop(int error);

}  // namespace core
