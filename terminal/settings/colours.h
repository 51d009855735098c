#pragma once
// The four colour numbers every screen attribute of the terminal is made
// from, and the Alt-G screen that chooses them.
#include <cstddef>
#include <cstdint>

namespace settings {

struct ColourNumbers {
  int lowFore = 7, lowBack = 0, highFore = 15, highBack = 0;
};

// The attributes a screen may hold, in the order a remap replaces them.
struct AttributeSet {
  std::uint8_t normal = 0, high = 0, reverse = 0, highReverse = 0;
};

// The colour numbers behind the current AttrNormal and AttrHigh.
ColourNumbers CurrentColours();
AttributeSet CurrentAttributes();
// AttrNormal, AttrHigh, AttrReverse (= AttrStatusOn) and AttrHighReverse
// from the numbers, without blink, and the console's text attribute.
void ApplyColours(const ColourNumbers& colours);
// Replaces, in every (character, attribute) cell, an attribute of the old set
// by the new one: normal, then high, then reverse, then high reverse, each
// test seeing what the one before it left.
void RemapCells(std::uint8_t* cells, std::size_t cellCount, const AttributeSet& from, const AttributeSet& to);

// Alt-G.
void ChangeColours();

}  // namespace settings
