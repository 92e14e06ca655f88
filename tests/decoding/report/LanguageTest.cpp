#include "decoding/report/Language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(MessagesLanguage, FollowsTheEnvironmentAsGettextReadsIt) {
    const struct {
        std::map<std::string, std::string> environment;
        std::string language;
    } cases[] = {
        // No locale, or the C one: the texts as they are written.
        {{}, ""},
        {{{"LANG", "C"}}, ""},
        {{{"LANG", "POSIX"}}, ""},
        {{{"LANG", "C.UTF-8"}}, ""},
        {{{"LC_ALL", "C.utf8"}}, ""},
        // The locale's own language, where it is shipped; English where it is not.
        {{{"LANG", "es_ES.UTF-8"}}, "es"},
        {{{"LANG", "ca_ES@valencia"}}, "ca"},
        {{{"LANG", "ca"}}, "ca"},
        {{{"LANG", "en_GB.UTF-8"}}, "en"},
        {{{"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANG", "cat_ES"}}, "en"},
        // LC_ALL over LC_MESSAGES over LANG; an empty one counts as unset.
        {{{"LC_ALL", "es_ES.UTF-8"}, {"LC_MESSAGES", "en_US"}, {"LANG", "ca_ES"}}, "es"},
        {{{"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "ca_ES.UTF-8"}}, "es"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ca_ES.UTF-8"}}, "ca"},
        {{{"LC_ALL", "C"}, {"LANG", "es_ES.UTF-8"}}, ""},
        {{{"LC_ALL", ""}, {"LANG", ""}}, ""},
        // LANGUAGE first: its first entry that is shipped, empty entries skipped.
        {{{"LANGUAGE", "es:fr"}, {"LANG", "de_DE.UTF-8"}}, "es"},
        {{{"LANGUAGE", "fr:ca"}, {"LANG", "de_DE.UTF-8"}}, "ca"},
        {{{"LANGUAGE", "fr_FR:ca_ES.UTF-8@valencia:es"}, {"LANG", "de_DE"}}, "ca"},
        {{{"LANGUAGE", "::es_MX:"}, {"LANG", "ca_ES.UTF-8"}}, "es"},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "es_ES.UTF-8"}}, "es"},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "it_IT.UTF-8"}}, "en"},
        {{{"LANGUAGE", ""}, {"LANG", "es_ES.UTF-8"}}, "es"},
        {{{"LANGUAGE", "en"}, {"LC_MESSAGES", "es_ES.UTF-8"}}, "en"},
        // gettext reads no LANGUAGE for the C locale, nor without a locale.
        {{{"LANGUAGE", "es"}, {"LANG", "C"}}, ""},
        {{{"LANGUAGE", "es"}, {"LC_ALL", "C.UTF-8"}, {"LANG", "ca_ES"}}, ""},
        {{{"LANGUAGE", "es"}}, ""},
    };
    for (const auto& test : cases) {
        const auto getenv = [&test](const char* name) -> const char* {
            const auto found = test.environment.find(name);
            return found == test.environment.end() ? nullptr : found->second.c_str();
        };
        std::string shown;
        for (const auto& [name, value] : test.environment)
            shown += name + "=" + value + " ";
        EXPECT_EQ(MessagesLanguage(getenv), test.language) << shown;
    }
}

TEST(MessagesLanguage, ReadsTheProcessEnvironmentByDefault) {
    // The test's own environment is put back as it was, whatever it held.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::map<std::string, std::string> saved;
    for (const char* name : names)
        if (const char* value = std::getenv(name))
            saved[name] = value;
    for (const char* name : names)
        unsetenv(name);
    setenv("LANGUAGE", "fr:es", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    const std::string language = MessagesLanguage();
    for (const char* name : names) {
        unsetenv(name);
        if (saved.count(name))
            setenv(name, saved[name].c_str(), 1);
    }
    EXPECT_EQ(language, "es");
}
