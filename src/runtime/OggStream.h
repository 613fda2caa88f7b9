#pragma once
// A check of the music file's Ogg framing. The mixer decodes a file that was cut
// short without complaint, as far as its whole pages go: the music just ends
// early. Whether the file was cut shows in its pages: every Ogg stream ends with
// a page that carries the end-of-stream flag, and a cut file ends without it,
// or with an incomplete page.
//
// Main thread, at start-up.

// False when `path` is an Ogg file whose last whole page does not end the
// stream (the file was cut short, or a page is damaged); true for a whole Ogg
// stream, and for a file that is not Ogg or cannot be read.
bool oggStreamEnds(const char* path);
