#pragma once

namespace glossmere {

// Command lines as Windows hands them to a program, and the first argument
// the program takes from each. Shared by the native test and the one that
// runs under Wine, so that both check the same rule.
struct CommandLineCase
{
    const char *name;
    const char *commandLine;
    const char *firstArgument;
};

inline constexpr CommandLineCase commandLineCases[] = {
    {"plain", "glossmere.exe mymod.fxt", "mymod.fxt"},
    {"quoted program and file with blanks",
     "\"C:\\Program Files\\Glossmere\\glossmere.exe\" \"C:\\My Mods\\a b.fxt\"",
     "C:\\My Mods\\a b.fxt"},
    {"no argument", "glossmere.exe", ""},
    {"empty command line", "", ""},
    {"trailing blanks only", "glossmere.exe   ", ""},
    {"tab and control characters separate",
     "glossmere.exe\t\x01\x1f"
     "a.fxt",
     "a.fxt"},
    {"runs of blanks", "glossmere.exe     a.fxt    b.fxt", "a.fxt"},
    {"only the first of two", "glossmere.exe a.fxt b.fxt", "a.fxt"},
    {"empty quotes are no argument", "glossmere.exe \"\" a.fxt", "a.fxt"},
    {"several empty quote pairs", "glossmere.exe \"\"\"\" \"\" a.fxt", "a.fxt"},
    {"empty quotes alone", "glossmere.exe \"\"", ""},
    {"empty quotes before the program", "\"\" glossmere.exe a.fxt", "a.fxt"},
    {"empty quotes glued to the argument", "glossmere.exe \"\"a.fxt", "a.fxt"},
    {"empty quotes inside are removed", "glossmere.exe a\"\"b.fxt", "ab.fxt"},
    {"quotes in the middle", "glossmere.exe C:\\My\" Mods\"\\a.fxt", "C:\\My Mods\\a.fxt"},
    {"quoted part glued to the program", "\"C:\\a b\\glossmere.exe\"x a.fxt", "a.fxt"},
    {"unclosed quote runs to the end", "glossmere.exe \"C:\\a b.fxt", "C:\\a b.fxt"},
    {"control characters inside quotes stay", "glossmere.exe \"a\tb.fxt\"", "a\tb.fxt"},
    {"backslash before a quote is ordinary", "glossmere.exe \"C:\\dir\\\" a.fxt", "C:\\dir\\"},
    {"letters of the code page are no separators", "glossmere.exe caf\xe9\xa0\xff.fxt",
     "caf\xe9\xa0\xff.fxt"},
};

} // namespace glossmere
