/*
 * Works out the messages' language from environment variables, read through a function the caller
 * can replace. The locale variables come first, since without a real locale LANGUAGE is not looked
 * at; then the first shipped entry of LANGUAGE wins, before the locale's own language and, last,
 * English.
 */
#include "decoding/report/Language.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// The language of a locale name such as "ca_ES.UTF-8@valencia": "ca".
std::string_view LanguageOf(std::string_view locale) {
    return locale.substr(0, locale.find_first_of("_.@"));
}

bool Shipped(std::string_view language) {
    return std::find(std::begin(ShippedLanguages), std::end(ShippedLanguages), language) !=
           std::end(ShippedLanguages);
}

} // namespace

std::string MessagesLanguage(const std::function<const char*(const char*)>& getenv) {
    const auto variable = [&getenv](const char* name) {
        const char* value = getenv(name);
        return std::string_view(value ? value : "");
    };
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = variable(name); !locale.empty())
            break;
    const std::string_view language = LanguageOf(locale);
    // gettext, too, reads no LANGUAGE for the C locale.
    if (language.empty() || language == "C" || language == "POSIX")
        return {};
    std::string_view preferred = variable("LANGUAGE");
    while (!preferred.empty()) {
        const std::string_view entry = preferred.substr(0, preferred.find(':'));
        if (Shipped(LanguageOf(entry)))
            return std::string(LanguageOf(entry));
        // The min covers the last entry, which has no colon after it: of "de:ca", "de" takes 3
        // characters off, then "ca" the 2 left, not 3.
        preferred.remove_prefix(std::min(preferred.size(), entry.size() + 1));
    }
    return Shipped(language) ? std::string(language) : "en";
}
