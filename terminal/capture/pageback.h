#pragma once
// The pageback viewer (F9): the receive history, twenty lines a page, from
// the newest page back to the oldest.
namespace capture {

void Pageback();

}  // namespace capture
