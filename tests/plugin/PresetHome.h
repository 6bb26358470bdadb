#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace dune::test
{
/** HOME and XDG_DATA_HOME in a new temporary folder for as long as it lives, so a test that
    saves presets can never write into a real user's preset folder; both come back afterwards. */
class ScopedPresetHome
{
public:
    ScopedPresetHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("dune-preset-home", {}, false))
    {
        folder.createDirectory();
        swap ("HOME", folder.getFullPathName(), oldHome);
        swap ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName(), oldDataHome);
    }

    ~ScopedPresetHome()
    {
        put ("HOME", oldHome);
        put ("XDG_DATA_HOME", oldDataHome);
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    const juce::File folder;

private:
    struct Saved
    {
        bool wasSet = false;
        std::string value;
    };

    static void swap (const char* name, const juce::String& value, Saved& old)
    {
        if (const char* current = std::getenv (name))
            old = { true, current };

        set (name, value.toRawUTF8());
    }

    static void set (const char* name, const char* value)
    {
       #if JUCE_WINDOWS
        ::_putenv_s (name, value);
       #else
        ::setenv (name, value, 1);
       #endif
    }

    static void put (const char* name, const Saved& old)
    {
        if (old.wasSet)
            set (name, old.value.c_str());
        else
           #if JUCE_WINDOWS
            ::_putenv_s (name, "");
           #else
            ::unsetenv (name);
           #endif
    }

    Saved oldHome, oldDataHome;
};
} // namespace dune::test
