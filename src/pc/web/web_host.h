// What the page around the module does for the PC: the calls the module imports. Waiting
// for a key, polling and sleeping return to the browser's event loop (the module is
// rewritten so that these calls can suspend it and the page can resume it later).
#pragma once

#include <cstdint>

#define SELFDOC_PAGE_IMPORT(name) __attribute__((import_module("env"), import_name(#name)))

extern "C" {
// Shows the screen and suspends until a key is in the keyboard buffer.
SELFDOC_PAGE_IMPORT(selfdoc_wait_key) void selfdoc_wait_key();
// Lets keys typed meanwhile reach the buffer; shows the screen when that is due.
SELFDOC_PAGE_IMPORT(selfdoc_poll_keys) void selfdoc_poll_keys();
// Shows the screen and suspends for `ms` milliseconds; keys typed meanwhile wait.
SELFDOC_PAGE_IMPORT(selfdoc_sleep) void selfdoc_sleep(uint32_t ms);
SELFDOC_PAGE_IMPORT(selfdoc_bell) void selfdoc_bell();
// A new download named `name`: its number (0 or more), or minus a DOS error code.
SELFDOC_PAGE_IMPORT(selfdoc_file_create)
int32_t selfdoc_file_create(const uint8_t* name, uint32_t length);
// Adds bytes to a download; 0 or a DOS error code.
SELFDOC_PAGE_IMPORT(selfdoc_file_write)
uint32_t selfdoc_file_write(int32_t file, const uint8_t* bytes, uint32_t count);
// Offers the finished download; 0 or a DOS error code.
SELFDOC_PAGE_IMPORT(selfdoc_file_close) uint32_t selfdoc_file_close(int32_t file);
// The printer on LPT1: a print run opens it, sends its bytes and closes it; the page
// shows the pages of a finished run in the browser's print dialog, and drops a
// cancelled one.
SELFDOC_PAGE_IMPORT(selfdoc_printer_open) void selfdoc_printer_open();
SELFDOC_PAGE_IMPORT(selfdoc_printer_write)
void selfdoc_printer_write(const uint8_t* bytes, uint32_t count);
SELFDOC_PAGE_IMPORT(selfdoc_printer_close) void selfdoc_printer_close(uint32_t cancelled);
// Ends the run: the page shows the last screen and that the reader has ended. Never
// returns into the module.
[[noreturn]] SELFDOC_PAGE_IMPORT(selfdoc_exit) void selfdoc_exit(uint32_t code);
}
