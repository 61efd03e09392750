#include "platform/console_window.h"

#ifdef _WIN32
#include <conio.h>
#include <windows.h>
#endif

namespace vantrel {

void hold_own_console_window(TextStream& out) {
#ifdef _WIN32
  DWORD mode = 0, processes[2];
  // A console shared with cmd.exe or PowerShell stays open; a redirected stream means that
  // another program reads or writes it.
  if (GetConsoleProcessList(processes, 2) != 1 ||
      !GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ||
      !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return;
  }
  out << "\nPress a key to close this window.";
  out.flush();
  _getch();
#else
  (void)out;
#endif
}

}  // namespace vantrel
