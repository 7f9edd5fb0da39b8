#include "pc/terminal/terminfo_params.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace selfdoc {

namespace {

// Deeper than any description's strings go (they push two or three numbers).
constexpr int kStackDepth = 16;
// A string of a few dozen bytes expands to a few dozen more; this bounds a hostile one.
constexpr size_t kMaxOutput = 4096;
// A field width or precision past this is no terminal's need.
constexpr int kMaxWidth = 64;

// Arithmetic wraps as the terminal's 32-bit numbers do, without overflowing in C++.
int Wrap(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

class Expansion {
 public:
  Expansion(std::string_view cap, std::initializer_list<int> params) : cap_(cap) {
    int n = 0;
    for (int p : params) {
      if (n == 9) break;
      params_[n++] = p;
    }
  }

  std::string Run() {
    while (at_ < cap_.size() && out_.size() < kMaxOutput) {
      const char c = cap_[at_++];
      if (c != '%') {
        out_ += c;
      } else if (at_ < cap_.size()) {
        Code(cap_[at_++]);
      }
    }
    if (out_.size() > kMaxOutput) out_.resize(kMaxOutput);
    return out_;
  }

 private:
  void Push(int v) {
    if (depth_ < kStackDepth) stack_[depth_++] = v;
  }
  int Pop() { return depth_ > 0 ? stack_[--depth_] : 0; }
  bool Next(char c) {
    if (at_ < cap_.size() && cap_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void Code(char c) {
    switch (c) {
      case '%':
        out_ += '%';
        break;
      case 'c': {
        // A NUL would end the string on the terminal's side of most programs; 0200 is
        // the description's way of writing it.
        const char ch = static_cast<char>(Pop());
        out_ += ch == '\0' ? '\200' : ch;
        break;
      }
      case 'p':
        if (at_ < cap_.size() && cap_[at_] >= '1' && cap_[at_] <= '9') {
          Push(params_[cap_[at_] - '1']);
          ++at_;
        }
        break;
      case 'P':
      case 'g':
        if (at_ < cap_.size()) {
          const char name = cap_[at_];
          int* slot = nullptr;
          if (name >= 'a' && name <= 'z') slot = &dynamic_[name - 'a'];
          if (name >= 'A' && name <= 'Z') slot = &static_[name - 'A'];
          if (slot != nullptr) {
            ++at_;
            if (c == 'P') {
              *slot = Pop();
            } else {
              Push(*slot);
            }
          }
        }
        break;
      case '\'':
        // %'c': the character c.
        if (at_ + 1 < cap_.size() && cap_[at_ + 1] == '\'') {
          Push(static_cast<unsigned char>(cap_[at_]));
          at_ += 2;
        }
        break;
      case '{': {
        // %{nn}: the decimal number nn.
        int64_t v = 0;
        size_t i = at_;
        while (i < cap_.size() && cap_[i] >= '0' && cap_[i] <= '9') {
          if (v < INT32_MAX) v = v * 10 + (cap_[i] - '0');
          ++i;
        }
        if (i < cap_.size() && cap_[i] == '}') {
          Push(v > INT32_MAX ? INT32_MAX : static_cast<int>(v));
          at_ = i + 1;
        }
        break;
      }
      case 'l':
      case 's':
        // String parameters: none among numbers.
        Pop();
        if (c == 'l') Push(0);
        break;
      case 'i':
        // Rows and columns counted from one.
        params_[0] = Wrap(int64_t{params_[0]} + 1);
        params_[1] = Wrap(int64_t{params_[1]} + 1);
        break;
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '>':
      case '<':
      case 'A':
      case 'O': {
        const int64_t b = Pop(), a = Pop();
        Push(Binary(c, a, b));
        break;
      }
      case '!':
        Push(Pop() == 0);
        break;
      case '~':
        Push(~Pop());
        break;
      case '?':
      case ';':
        break;
      case 't':
        if (Pop() == 0) Skip(true);
        break;
      case 'e':
        Skip(false);
        break;
      default:
        Format();
        break;
    }
  }

  static int Binary(char op, int64_t a, int64_t b) {
    switch (op) {
      case '+':
        return Wrap(a + b);
      case '-':
        return Wrap(a - b);
      case '*':
        return Wrap(a * b);
      case '/':
        return b == 0 ? 0 : Wrap(a / b);
      case 'm':
        return b == 0 ? 0 : Wrap(a % b);
      case '&':
        return Wrap(a & b);
      case '|':
        return Wrap(a | b);
      case '^':
        return Wrap(a ^ b);
      case '=':
        return a == b;
      case '>':
        return a > b;
      case '<':
        return a < b;
      case 'A':
        return a != 0 && b != 0;
      default:
        return a != 0 || b != 0;  // 'O'
    }
  }

  // Past the branch not taken: after a false %t to just past its %e (when `to_else`) or
  // its %;, after a taken branch's %e to just past its %;. Nested %? ... %; are passed
  // over whole.
  void Skip(bool to_else) {
    int level = 0;
    while (at_ < cap_.size()) {
      if (cap_[at_++] != '%' || at_ >= cap_.size()) continue;
      const char c = cap_[at_++];
      if (c == '?') {
        ++level;
      } else if (c == ';') {
        if (level == 0) return;
        --level;
      } else if (c == 'e' && level == 0 && to_else) {
        return;
      } else if (c == '\'' && at_ + 1 < cap_.size()) {
        at_ += 2;  // a quoted character may be a '%'
      }
    }
  }

  // %[[:]flags][width[.precision]][doxXs], from just after its '%'. Anything else is a
  // code this does not know: left out.
  void Format() {
    // A plain %d is nearly every number a description writes: no format to build.
    if (cap_[at_ - 1] == 'd') {
      char text[16];
      const auto end = std::to_chars(text, text + sizeof text, Pop()).ptr;
      out_.append(text, end);
      return;
    }
    const size_t start = --at_;
    std::string printf_format = "%";
    if (Next(':')) {
      while (at_ < cap_.size() &&
             std::string_view("-+# ").find(cap_[at_]) != std::string_view::npos)
        printf_format += cap_[at_++];
    } else {
      while (at_ < cap_.size() && (cap_[at_] == '#' || cap_[at_] == ' '))
        printf_format += cap_[at_++];
    }
    if (Next('0')) printf_format += '0';
    printf_format += Number();
    if (Next('.')) printf_format += "." + Number();
    const char conversion = at_ < cap_.size() ? cap_[at_] : '\0';
    if (conversion == '\0' ||
        std::string_view("doxXs").find(conversion) == std::string_view::npos) {
      at_ = start + 1;
      return;
    }
    ++at_;
    const int value = Pop();
    if (conversion == 's') return;  // a string parameter
    printf_format += conversion;
    char text[2 * kMaxWidth + 16];
    std::snprintf(text, sizeof text, printf_format.c_str(), value);
    out_ += text;
  }

  // A field width or precision, bounded.
  std::string Number() {
    int v = 0;
    bool any = false;
    while (at_ < cap_.size() && cap_[at_] >= '0' && cap_[at_] <= '9') {
      if (v <= kMaxWidth) v = v * 10 + (cap_[at_] - '0');
      ++at_;
      any = true;
    }
    if (!any) return "";
    return std::to_string(v > kMaxWidth ? kMaxWidth : v);
  }

  std::string_view cap_;
  size_t at_ = 0;
  int params_[9] = {};
  int stack_[kStackDepth] = {};
  int depth_ = 0;
  int dynamic_[26] = {};
  int static_[26] = {};
  std::string out_;
};

}  // namespace

std::string ExpandParameters(std::string_view cap, std::initializer_list<int> params) {
  return Expansion(cap, params).Run();
}

}  // namespace selfdoc
