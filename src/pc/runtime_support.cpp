// What the programs without a C++ runtime (the web page's module, the freestanding
// check) need of it beside the memory functions.

// A pure virtual function called through a half-built object: a fault in the program,
// so it stops where it is.
extern "C" void __cxa_pure_virtual() {
  __builtin_trap();
}
