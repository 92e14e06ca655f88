#pragma once

// Which language the program's texts are shown in, as the environment asks for messages.

#include <cstdlib>
#include <functional>
#include <string>

// The languages the program's texts are translated into.
inline constexpr const char* ShippedLanguages[] = {"ca", "en", "es"};

// "ca", "en" or "es" for the messages' locale (the first set of LC_ALL, LC_MESSAGES and LANG),
// or "" where it is unset, "C" or "POSIX": then the texts stay as they are written. LANGUAGE, a
// list as gettext reads it, names the preferred ones first; a language not shipped gives English.
std::string MessagesLanguage(const std::function<const char*(const char*)>& getenv =
                                 [](const char* name) { return std::getenv(name); });
