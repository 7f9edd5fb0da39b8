// The memory functions that compilers call even in freestanding code, for the programs
// that link no C library: the DOS reader, the web page's module, the freestanding check;
// and memchr, which the reader's logic asks for by its builtin name. On the 386 (the DOS
// reader, whose data all lies in the one segment that DS and ES both hold) they are the
// string instructions, which the processor runs at a cycle or two a byte.
#include <cstddef>

extern "C" {

#if defined(__i386__)

// Four bytes a step, then the rest.
void* memcpy(void* dest, const void* src, size_t n) {
  void* d = dest;
  size_t words = n >> 2;
  asm volatile("rep movsl" : "+D"(d), "+S"(src), "+c"(words) : : "memory");
  n &= 3;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dest;
}
void* memmove(void* dest, const void* src, size_t n) {
  if (dest <= src || static_cast<const char*>(src) + n <= static_cast<char*>(dest)) {
    return memcpy(dest, src, n);
  }
  // Overlapping with the source below: backwards, from the last byte.
  void* d = static_cast<char*>(dest) + n - 1;
  const void* s = static_cast<const char*>(src) + n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return dest;
}
void* memset(void* dest, int value, size_t n) {
  void* d = dest;
  size_t words = n >> 2;
  const unsigned int fill = 0x01010101u * static_cast<unsigned char>(value);
  asm volatile("rep stosl" : "+D"(d), "+c"(words) : "a"(fill) : "memory");
  n &= 3;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(fill) : "memory");
  return dest;
}
void* memchr(const void* s, int value, size_t n) {
  if (n == 0) return nullptr;
  const void* p = s;
  bool found;
  asm volatile("repne scasb" : "+D"(p), "+c"(n), "=@ccz"(found) : "a"(value) : "memory");
  return found ? const_cast<char*>(static_cast<const char*>(p) - 1) : nullptr;
}

#else

void* memcpy(void* dest, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  while (n-- > 0) *d++ = *s++;
  return dest;
}
void* memmove(void* dest, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  if (d < s) {
    while (n-- > 0) *d++ = *s++;
  } else {
    while (n-- > 0) d[n] = s[n];
  }
  return dest;
}
void* memset(void* dest, int value, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  while (n-- > 0) *d++ = static_cast<unsigned char>(value);
  return dest;
}
void* memchr(const void* s, int value, size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (; n > 0; --n, ++p) {
    if (*p == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

#endif

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; n > 0; --n, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
