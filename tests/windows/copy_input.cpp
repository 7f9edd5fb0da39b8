// A printer command for the tests under Wine: copies its standard input into the file
// that its argument names, as "cat > FILE" does for the terminal reader. Wine's own
// commands do not read a pipe.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    DWORD written = 0;
    if (!WriteFile(out, buffer, got, &written, nullptr) || written != got) return 1;
  }
  return CloseHandle(out) ? 0 : 1;
}
