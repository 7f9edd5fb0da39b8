// The floor of the Windows console reader's start: reads one recorded first screen (2000
// cells, each a UTF-16 character and a console attribute, as CHAR_INFO holds them), writes
// it to the console in one call, and waits for a key. Built static, as the reader is.
//
//   first_screen_floor.exe FILE
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  static CHAR_INFO cells[80 * 25];
  FILE* in = _wfopen(argv[1], L"rb");
  if (in == nullptr) return 1;
  const size_t read = std::fread(cells, sizeof cells, 1, in);
  std::fclose(in);
  if (read != 1) return 1;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  SMALL_RECT area{0, 0, 79, 24};
  if (!WriteConsoleOutputW(out, cells, COORD{80, 25}, COORD{0, 0}, &area)) return 1;
  HANDLE keys = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(keys, &record, 1, &count)) return 1;
    if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return 0;
  }
}
