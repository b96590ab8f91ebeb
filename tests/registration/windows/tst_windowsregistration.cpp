// The Windows backend of the file-type registration and the command-line
// rule, in the Windows build of the tests (run under Wine by
// tools/test-windows.sh). Free of Qt, like the code it tests; it ends with
// the line "N passed, N failed".
//
// The program also runs as its own child: with GLOSSMERE_TEST_MODE set to
// "register" it registers itself as the start-up does; with "report" it
// writes the first argument of its command line to GLOSSMERE_TEST_REPORT.
// With "long path" it is a copy in a folder whose path is longer than
// MAX_PATH, started so by the build's test run (Wine starts no such
// program as a child), and tests what it registers from there.

#include "commandline.h"
#include "commandlinecases.h"
#include "windowsregistration.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glossmere {

namespace {

int passedCount = 0;
int failedCount = 0;

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

void check(bool ok, const std::wstring &what)
{
    if (ok) {
        ++passedCount;
        return;
    }
    ++failedCount;
    std::printf("FAIL: %s\n", utf8(what).c_str());
}

std::wstring quoted(const std::wstring &text)
{
    return L"\"" + text + L"\"";
}

// The start-up's call, for the program at programPath.
bool registerGlossmere(const std::wstring &programPath)
{
    return WindowsRegistration::registerFileType(L".fxt", L"Fake GXT File", L"Glossmere",
                                                 programPath, L"%1", 1, L"Open");
}

// ---- the registry, read back ---------------------------------------------

// Where a key is looked at: the user's classes, where the program writes,
// and HKEY_CLASSES_ROOT, the view the shell opens files by.
struct View
{
    HKEY root;
    std::wstring prefix;
    const wchar_t *name;
};
const View userClasses{HKEY_CURRENT_USER, std::wstring(WindowsRegistration::userClassesKey) + L"\\",
                       L"HKCU\\Software\\Classes\\"};
const View classesRoot{HKEY_CLASSES_ROOT, L"", L"HKCR\\"};

bool keyExists(const View &view, const std::wstring &key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(view.root, (view.prefix + key).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// The default value of key as stored: REG_SZ, with its terminating NUL,
// which is not part of the string returned. Empty when it is missing or
// stored otherwise.
std::optional<std::wstring> defaultValue(const View &view, const std::wstring &key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(view.root, (view.prefix + key).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::vector<BYTE> data;
    LONG result = RegQueryValueExW(handle, nullptr, nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        data.resize(size);
        result = RegQueryValueExW(handle, nullptr, nullptr, &type, data.data(), &size);
    }
    RegCloseKey(handle);
    const std::size_t units = size / sizeof(wchar_t);
    if (result != ERROR_SUCCESS || type != REG_SZ || size % sizeof(wchar_t) != 0 || units == 0)
        return std::nullopt;
    const auto *text = reinterpret_cast<const wchar_t *>(data.data());
    if (text[units - 1] != L'\0')
        return std::nullopt;
    return std::wstring(text, units - 1);
}

void checkValue(const View &view, const std::wstring &key, const std::wstring &expected)
{
    const std::optional<std::wstring> value = defaultValue(view, key);
    check(value == expected, view.name + key + L" = " + quoted(value.value_or(L"<missing>")) +
                                 L", expected " + quoted(expected));
}

// The value where the program writes it and as the shell sees it.
void checkRegistered(const std::wstring &key, const std::wstring &expected)
{
    checkValue(userClasses, key, expected);
    checkValue(classesRoot, key, expected);
}

bool createKey(const std::wstring &key, DWORD options)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (userClasses.prefix + key).c_str(), 0, nullptr, options,
                        KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

bool setValue(const std::wstring &key, const std::wstring &value)
{
    return RegSetKeyValueW(HKEY_CURRENT_USER, (userClasses.prefix + key).c_str(), nullptr, REG_SZ,
                           value.c_str(),
                           DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// ---- this program as a child ---------------------------------------------

std::wstring environment(const wchar_t *name)
{
    wchar_t buffer[4096];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
    return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring();
}

// Starts program with commandLine as a child in mode and waits for it;
// its exit code, or -1.
int runChild(const std::wstring &program, std::wstring commandLine, const wchar_t *mode)
{
    SetEnvironmentVariableW(L"GLOSSMERE_TEST_MODE", mode);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr,
                       nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(L"GLOSSMERE_TEST_MODE", nullptr);
    if (!started)
        return -1;
    WaitForSingleObject(process.hProcess, 60 * 1000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

// The report is UTF-16 as the child wrote it.
std::wstring readReport(const std::wstring &path)
{
    std::wstring content;
    if (FILE *file = _wfopen(path.c_str(), L"rb")) {
        wchar_t buffer[4096];
        const std::size_t units = std::fread(buffer, sizeof(wchar_t), 4096, file);
        content.assign(buffer, units);
        std::fclose(file);
    }
    DeleteFileW(path.c_str());
    return content;
}

int childMain(const std::wstring &mode)
{
    if (mode == L"register")
        return registerGlossmere(WindowsRegistration::programPath()) ? 0 : 1;
    FILE *file = _wfopen(environment(L"GLOSSMERE_TEST_REPORT").c_str(), L"wb");
    if (!file)
        return 2;
    const std::wstring first = WindowsRegistration::firstArgument();
    std::fwrite(first.data(), sizeof(wchar_t), first.size(), file);
    std::fclose(file);
    return 0;
}

std::wstring widened(const char *text)
{
    std::wstring out;
    for (const char *c = text; *c; ++c)
        out.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return out;
}

// ---- tests ---------------------------------------------------------------

void commandLineRule()
{
    for (const CommandLineCase &c : commandLineCases)
        check(CommandLine::firstArgument(c.commandLine) == c.firstArgument,
              L"command line: " + widened(c.name));
}

// The rule applied to the command line the process really gets, in UTF-16.
void commandLineOfAStartedProgram(const std::wstring &self, const std::wstring &report)
{
    std::vector<std::pair<std::wstring, std::wstring>> lines;
    for (const CommandLineCase &c : commandLineCases) {
        if (*c.commandLine == '\0')
            continue; // Windows puts the program's name in an empty command line
        lines.emplace_back(widened(c.commandLine), widened(c.firstArgument));
    }
    // Outside every ANSI code page: a Western system has no Cyrillic and
    // no Greek, the ANSI functions give "?" for them.
    lines.emplace_back(
        L"g.exe \"C:\\\u041C\u043E\u0434\u044B \u03B1\\\u0442\u0435\u043A\u0441\u0442.fxt\"",
        L"C:\\\u041C\u043E\u0434\u044B \u03B1\\\u0442\u0435\u043A\u0441\u0442.fxt");
    for (const auto &[line, expected] : lines) {
        const int code = runChild(self, line, L"report");
        const std::wstring first = readReport(report);
        check(code == 0 && first == expected, L"started with: " + line + L" -> " + quoted(first));
    }
}

void programPathIsTheRunningProgram(const std::wstring &self)
{
    check(self.size() > 7 && self[1] == L':' && self[2] == L'\\', L"program path is full: " + self);
    check(self.substr(self.size() - 4) == L".exe", L"program path names the program: " + self);
    check(GetFileAttributesW(self.c_str()) != INVALID_FILE_ATTRIBUTES, L"program path exists");
}

// The four default values, in full, in the user's classes and as the shell
// sees them, overwriting another program's registration of the extension;
// a second start writes the same again.
void writesTheFourValues(const std::wstring &self)
{
    check(setValue(L".fxt", L"Other.Document"), L"another program's registration set up");
    for (int start = 1; start <= 2; ++start) {
        check(registerGlossmere(self),
              L"registration returns true, start " + std::to_wstring(start));
        checkRegistered(L".fxt", L"Fake GXT File");
        checkRegistered(L"Fake GXT File", L"Glossmere");
        checkRegistered(L"Fake GXT File\\DefaultIcon", self + L",1");
        checkRegistered(L"Fake GXT File\\Shell\\Open\\Command",
                        quoted(self) + L" " + quoted(L"%1"));
    }
}

struct FailureCase
{
    const wchar_t *name;
    const wchar_t *stableKey;   // created first, non-volatile; or empty
    const wchar_t *volatileKey; // a volatile key takes no non-volatile key below it
    const wchar_t *extension;
    const wchar_t *typeName;
    int writtenSteps;
};

// The first failing write ends the routine with false; the values written
// before it stay, the later ones are not written.
void firstFailureEndsIt()
{
    const FailureCase cases[] = {
        {L"first write fails", L"", L"Glossmere Volatile A", L"Glossmere Volatile A\\.tsta",
         L"Test Type A", 0},
        {L"second write fails", L"", L"Glossmere Volatile B", L".tstb",
         L"Glossmere Volatile B\\Type", 1},
        {L"third write fails", L"", L"Test Type C", L".tstc", L"Test Type C", 2},
        {L"fourth write fails", L"Test Type D", L"Test Type D\\Shell", L".tstd", L"Test Type D", 3},
    };
    for (const FailureCase &c : cases) {
        const std::wstring type = c.typeName;
        const std::wstring keys[] = {c.extension, type, type + L"\\DefaultIcon",
                                     type + L"\\Shell\\Test\\Command"};
        check((!*c.stableKey || createKey(c.stableKey, REG_OPTION_NON_VOLATILE)) &&
                  createKey(c.volatileKey, REG_OPTION_VOLATILE),
              std::wstring(c.name) + L": set up");
        const bool result = WindowsRegistration::registerFileType(c.extension, type, L"Described",
                                                                  L"C:\\g.exe", L"%1", 1, L"Test");
        check(!result, std::wstring(c.name) + L": returns false");
        for (int step = 0; step < 4; ++step) {
            const bool written = defaultValue(userClasses, keys[step]).has_value();
            check(written == (step < c.writtenSteps),
                  std::wstring(c.name) + L": step " + std::to_wstring(step + 1) +
                      (written ? L" written" : L" not written"));
        }
    }
}

void emptyProgramPathWritesNothing()
{
    check(!WindowsRegistration::registerFileType(L".tste", L"Test Type E", L"Described", L"", L"%1",
                                                 1, L"Open"),
          L"empty program path returns false");
    check(!keyExists(userClasses, L".tste") && !keyExists(userClasses, L"Test Type E"),
          L"empty program path writes nothing");
}

// The program moved to a folder with blanks and letters outside the ANSI
// code page (GLOSSMERE_TEST_MOVED_PROGRAM) registers its new path at its
// start; Explorer's open then runs the registered command with the file for
// %1, and the program takes that file as its first argument.
void explorerOpensTheMovedProgram(const std::wstring &self, const std::wstring &report)
{
    std::wstring moved = environment(L"GLOSSMERE_TEST_MOVED_PROGRAM");
    if (moved.empty())
        moved = L"C:\\Glossmere \u041F\u0435\u0440\u0435\u043D\u0435\u0441\u0435\u043D\u043E "
                L"1.0\\glossmere test.exe";
    CreateDirectoryW(moved.substr(0, moved.rfind(L'\\')).c_str(), nullptr);
    check(CopyFileW(self.c_str(), moved.c_str(), FALSE) != 0, L"program copied to " + moved);
    check(runChild(moved, quoted(moved), L"register") == 0, L"moved program registers itself");
    checkRegistered(L"Fake GXT File\\DefaultIcon", moved + L",1");
    const std::optional<std::wstring> command =
        defaultValue(classesRoot, L"Fake GXT File\\Shell\\Open\\Command");
    checkRegistered(L"Fake GXT File\\Shell\\Open\\Command", quoted(moved) + L" " + quoted(L"%1"));

    const std::wstring document = L"C:\\My Mods\\\u03A0\u03C1\u03CE\u03C4\u03BF mod.fxt";
    std::wstring line = command.value_or(L"");
    const std::size_t placeholder = line.find(L"%1");
    if (placeholder != std::wstring::npos)
        line.replace(placeholder, 2, document);
    check(runChild(L"", line, L"report") == 0, L"registered command runs: " + line);
    check(readReport(report) == document, L"the program gets the file as its first argument");
}

// A program whose path is longer than MAX_PATH registers that path in
// full, the icon and the command of its own file type.
void longProgramPathIsRegisteredInFull(const std::wstring &self)
{
    const std::wstring name = L"\\tst_windowsregistration.exe";
    check(self.size() > MAX_PATH, L"program path is longer than MAX_PATH: " + self);
    check(self.size() > name.size() &&
              self.compare(self.size() - name.size(), name.size(), name) == 0,
          L"program path ends in the program's name: " + self);
    const std::wstring longForm = self.rfind(L"\\\\?\\", 0) == 0 ? self : L"\\\\?\\" + self;
    check(GetFileAttributesW(longForm.c_str()) != INVALID_FILE_ATTRIBUTES, L"program path exists");
    check(WindowsRegistration::registerFileType(L".tstlong", L"Test Long Type", L"Described", self,
                                                L"%1", 1, L"Open"),
          L"registration returns true");
    checkRegistered(L".tstlong", L"Test Long Type");
    checkRegistered(L"Test Long Type\\DefaultIcon", self + L",1");
    checkRegistered(L"Test Long Type\\Shell\\Open\\Command", quoted(self) + L" " + quoted(L"%1"));
}

int testMain()
{
    const std::wstring mode = environment(L"GLOSSMERE_TEST_MODE");
    if (mode == L"long path") {
        longProgramPathIsRegisteredInFull(WindowsRegistration::programPath());
        std::printf("%d passed, %d failed\n", passedCount, failedCount);
        return failedCount == 0 ? 0 : 1;
    }
    if (!mode.empty())
        return childMain(mode);

    const std::wstring self = WindowsRegistration::programPath();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring report = std::wstring(temp) + L"glossmere-test-report.txt";
    SetEnvironmentVariableW(L"GLOSSMERE_TEST_REPORT", report.c_str());

    commandLineRule();
    commandLineOfAStartedProgram(self, report);
    programPathIsTheRunningProgram(self);
    writesTheFourValues(self);
    firstFailureEndsIt();
    emptyProgramPathWritesNothing();
    explorerOpensTheMovedProgram(self, report);

    std::printf("%d passed, %d failed\n", passedCount, failedCount);
    return failedCount == 0 ? 0 : 1;
}

} // namespace

} // namespace glossmere

int main()
{
    return glossmere::testMain();
}
