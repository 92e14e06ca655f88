#pragma once

// How bytes from the input are shown to the user: in the window, on a terminal and in messages.

#include <string>
#include <string_view>

// A name's bytes as text the desktop can show: bytes that are valid UTF-8 are kept, anything else
// is read as Windows-1252, as posting software of that platform wrote it, and given as UTF-8.
// Messages show the input they quote the same way.
std::string DesktopName(std::string_view bytes);

// Text from the input as a message shows it: whole when short, else its first 64 bytes, less a
// UTF-8 character the cut would split, and "…", so that a huge field cannot make a huge message.
// The bytes are shown as names are (see DesktopName), so at most three bytes of text each.
std::string ShortenInput(std::string_view text);
// The same in single quotes, as a value is quoted.
std::string QuoteInput(std::string_view text);

// text with its control characters written as \x1b escapes: C0, DEL, and C1 (U+0080 to U+009F,
// C2 80 to C2 9F in UTF-8), so that a post's name cannot retitle or clear a terminal.
std::string TerminalText(std::string_view text);

// Where a file name's extension starts: its last ".", when that is not the name's first byte and
// what follows is short and holds no space; else the name's end.
std::size_t ExtensionStart(std::string_view name);

// name with suffix put before its extension, cut to at most limit bytes: what goes is the end of
// the part before the extension, less a UTF-8 character the cut would split, so "rose.jpg" and
// " (2)" give "rose (2).jpg". An extension that leaves no room is cut with the rest.
std::string FitFileName(std::string_view name, std::string_view suffix, std::size_t limit);
