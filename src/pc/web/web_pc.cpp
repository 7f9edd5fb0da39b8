#include "pc/web/web_pc.h"

#include "pc/web/web_host.h"

namespace selfdoc {

namespace {

uint8_t memory[Machine::kMemorySize];

}  // namespace

WebPc::WebPc(Adapter adapter) : Machine(adapter, memory, *this) {
  SetPrinter(&printer_);
}

void WebPc::WaitForKey() {
  selfdoc_wait_key();
}

void WebPc::PollKeys() {
  selfdoc_poll_keys();
}

void WebPc::Sleep(uint16_t ms) {
  selfdoc_sleep(ms);
}

void WebPc::Bell() {
  selfdoc_bell();
}

// ---- The printer: the browser's print dialog ----------------------------------------------

uint16_t PagePrinter::Open() {
  selfdoc_printer_open();
  return 0;
}

uint16_t PagePrinter::Write(const uint8_t* bytes, size_t count) {
  selfdoc_printer_write(bytes, static_cast<uint32_t>(count));
  return 0;
}

uint16_t PagePrinter::Close() {
  selfdoc_printer_close(0);
  return 0;
}

uint16_t PagePrinter::Cancel() {
  selfdoc_printer_close(1);  // nothing of a cancelled run is printed
  return 0;
}

// ---- Files: downloads -------------------------------------------------------------------

uint16_t WebPc::Open(const String& name, HostFile& file) {
  (void)name;
  (void)file;
  // The page has no files to read.
  return kErrorFileNotFound;
}

uint16_t WebPc::Create(const String& name, HostFile& file) {
  const int32_t download = selfdoc_file_create(name.Chars, name.Length);
  if (download < 0) return static_cast<uint16_t>(-download);
  file = download;
  return 0;
}

bool WebPc::Exists(const String& name) {
  (void)name;
  // A download never replaces a file: the browser names a new one.
  return false;
}

uint16_t WebPc::Write(HostFile file, const uint8_t* bytes, uint16_t count, uint16_t& written) {
  written = 0;
  const uint16_t error = static_cast<uint16_t>(selfdoc_file_write(file, bytes, count));
  if (error == 0) written = count;
  return error;
}

uint16_t WebPc::Close(HostFile file) {
  return static_cast<uint16_t>(selfdoc_file_close(file));
}

uint16_t WebPc::WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  // Standard output is the console: the screen.
  for (uint16_t i = 0; i < count; ++i) ConsoleOutput(bytes[i]);
  return 0;
}

void WebPc::EndProgram(uint8_t code) {
  selfdoc_exit(code);
}

}  // namespace selfdoc
