#include "apps/pckeys/pckeys.h"

#include <cstdio>

#include "pc/console.h"
#include "pc/keys.h"
#include "pc/machine.h"

namespace pckeys {

namespace {

namespace scan = pc::scan;

constexpr std::uint8_t kTitleAttr = 0x1F, kHelpAttr = 0x07, kHeadAttr = 0x0E;

struct Named {
  std::uint8_t scan;
  const char* name;
};

// Extended keys (ASCII 0) other than the function keys and Alt-letters.
constexpr Named kExtended[] = {
    {0x01, "Alt-Esc"},     {0x03, "Ctrl-@"},       {0x0E, "Alt-Backspace"}, {0x0F, "Shift-Tab"},
    {0x1A, "Alt-["},       {0x1B, "Alt-]"},        {0x1C, "Alt-Enter"},     {0x27, "Alt-;"},
    {0x28, "Alt-'"},       {0x29, "Alt-`"},        {0x2B, "Alt-\\"},        {0x33, "Alt-,"},
    {0x34, "Alt-."},       {0x35, "Alt-/"},        {0x47, "Home"},          {0x48, "Up"},
    {0x49, "PgUp"},        {0x4B, "Left"},         {0x4D, "Right"},         {0x4F, "End"},
    {0x50, "Down"},        {0x51, "PgDn"},         {0x52, "Ins"},           {0x53, "Del"},
    {0x73, "Ctrl-Left"},   {0x74, "Ctrl-Right"},   {0x75, "Ctrl-End"},      {0x76, "Ctrl-PgDn"},
    {0x77, "Ctrl-Home"},   {0x82, "Alt--"},        {0x83, "Alt-="},         {0x84, "Ctrl-PgUp"},
    {0x85, "F11"},         {0x86, "F12"},          {0x87, "Shift-F11"},     {0x88, "Shift-F12"},
    {0x89, "Ctrl-F11"},    {0x8A, "Ctrl-F12"},     {0x8B, "Alt-F11"},       {0x8C, "Alt-F12"},
    {0x8D, "Ctrl-Up"},     {0x91, "Ctrl-Down"},    {0x92, "Ctrl-Ins"},      {0x93, "Ctrl-Del"},
    {0x97, "Alt-Home"},    {0x98, "Alt-Up"},       {0x99, "Alt-PgUp"},      {0x9B, "Alt-Left"},
    {0x9D, "Alt-Right"},   {0x9F, "Alt-End"},      {0xA0, "Alt-Down"},      {0xA1, "Alt-PgDn"},
    {0xA2, "Alt-Ins"},     {0xA3, "Alt-Del"},      {0xA5, "Alt-Tab"},
};

// The letter keys by scan code, for Alt with a letter.
struct LetterRow {
  std::uint8_t first;
  const char* letters;
};
constexpr LetterRow kLetters[] = {{0x10, "QWERTYUIOP"}, {0x1E, "ASDFGHJKL"}, {0x2C, "ZXCVBNM"}};

std::string extended_name(std::uint8_t code) {
  char buf[24];
  const struct {
    std::uint8_t first;
    const char* prefix;
  } fn[] = {{scan::kF1, "F"}, {scan::kShiftF1, "Shift-F"}, {scan::kCtrlF1, "Ctrl-F"}, {scan::kAltF1, "Alt-F"}};
  for (const auto& f : fn) {
    if (code >= f.first && code < f.first + 10) {
      std::snprintf(buf, sizeof buf, "%s%d", f.prefix, code - f.first + 1);
      return buf;
    }
  }
  if (code >= scan::kAlt1 && code < scan::kAlt1 + 10) {
    std::snprintf(buf, sizeof buf, "Alt-%d", (code - scan::kAlt1 + 1) % 10);
    return buf;
  }
  for (const LetterRow& row : kLetters) {
    for (int i = 0; row.letters[i]; ++i) {
      if (code == row.first + i) return std::string("Alt-") + row.letters[i];
    }
  }
  for (const Named& n : kExtended) {
    if (n.scan == code) return n.name;
  }
  return "extended key";
}

std::string character_name(pc::Key key) {
  const std::uint8_t c = key.ascii;
  switch (c) {
    case 0x1B: return "Esc";
    case '\r': return key.scan == scan::kEnter ? "Enter" : "Ctrl-M";
    case '\b': return key.scan == scan::kBackspace ? "Backspace" : "Ctrl-H";
    case '\t': return key.scan == scan::kTab ? "Tab" : "Ctrl-I";
    case '\n': return "Ctrl-J";
    case ' ': return "Space";
    case 0x1C: return "Ctrl-\\";
    case 0x1D: return "Ctrl-]";
    case 0x1E: return "Ctrl-^";
    case 0x1F: return "Ctrl-_";
    default: break;
  }
  if (c >= 1 && c <= 26) return std::string("Ctrl-") + static_cast<char>('A' + c - 1);
  // Printable, and the code page's own characters from 80h: shown as they are.
  return std::string("'") + static_cast<char>(c) + "'";
}

// Writes text into video memory, as the program's screen code would.
void put_text(int row, int col, const std::string& text, std::uint8_t attr, int width = 0) {
  pc::Machine& pc = pc::this_pc();
  const std::uint32_t base = pc.video().text_base() + static_cast<std::uint32_t>(((row - 1) * 80 + (col - 1)) * 2);
  const int n = width > 0 ? width : static_cast<int>(text.size());
  for (int i = 0; i < n && col + i <= 80; ++i) {
    const char c = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
    pc.memory().write8(base + 2 * i, static_cast<std::uint8_t>(c));
    pc.memory().write8(base + 2 * i + 1, attr);
  }
}

}  // namespace

std::string key_name(pc::Key key) { return key.ascii == 0 ? extended_name(key.scan) : character_name(key); }

std::string key_line(pc::Key key) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "  %02Xh     %02Xh    %s", key.ascii, key.scan, key_name(key).c_str());
  return buf;
}

int pckeys_main() {
  pc::Machine& pc = pc::this_pc();
  pc::CrtConsole& crt = pc.crt();
  crt.set_text_attr(0x07);
  crt.window(1, 1, 80, 25);
  crt.clrscr();
  put_text(1, 1, " PCKEYS - the ASCII and scan code the PC receives for each key", kTitleAttr, 80);
  put_text(2, 1, " Press keys to see them. Ctrl-] q ends the program; Ctrl-] gives the keys a", kHelpAttr);
  put_text(3, 1, " terminal cannot send: 1-9 0 - = for F1-F12, s c a and one of those, m letter.", kHelpAttr);
  put_text(5, 1, "  ASCII   Scan   Key", kHeadAttr);
  crt.window(1, 6, 80, 25);
  for (;;) {
    const pc::Key key = pc.key_read();
    crt.writeln(key_line(key));
  }
}

}  // namespace pckeys
