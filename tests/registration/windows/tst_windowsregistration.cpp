// The Windows backend of the file-type registration and the command-line
// rule, cross-compiled with mingw-w64 and run under Wine by
// tools/test-windows.sh. Free of Qt, like the code it tests; it ends with
// the line "N passed, N failed".
//
// The program also runs as its own child: with GLOSSMERE_TEST_MODE set to
// "register" it registers itself as the start-up does; with "report" it
// writes the first argument of its command line to GLOSSMERE_TEST_REPORT.

#include "commandline.h"
#include "commandlinecases.h"
#include "windowsregistration.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace glossmere {

namespace {

int passedCount = 0;
int failedCount = 0;

void check(bool ok, const std::string &what)
{
    if (ok) {
        ++passedCount;
        return;
    }
    ++failedCount;
    std::printf("FAIL: %s\n", what.c_str());
}

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

// The start-up's call, for the program at programPath.
bool registerGlossmere(const std::string &programPath)
{
    return WindowsRegistration::registerFileType(".fxt", "Fake GXT File", "Glossmere", programPath,
                                                 "%1", 1, "Open");
}

// ---- the registry, read back ---------------------------------------------

bool keyExists(const std::string &key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// The default value of key as stored: REG_SZ, with its terminating NUL,
// which is not part of the string returned. Empty when it is missing or
// stored otherwise.
std::optional<std::string> defaultValue(const std::string &key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::vector<BYTE> data;
    LONG result = RegQueryValueExA(handle, nullptr, nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        data.resize(size);
        result = RegQueryValueExA(handle, nullptr, nullptr, &type, data.data(), &size);
    }
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || type != REG_SZ || size == 0 || data[size - 1] != 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(data.data()), size - 1);
}

void checkValue(const std::string &key, const std::string &expected)
{
    const std::optional<std::string> value = defaultValue(key);
    check(value == expected, "HKCR\\" + key + " = " + quoted(value.value_or("<missing>")) +
                                 ", expected " + quoted(expected));
}

bool createKey(const std::string &key, DWORD options)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, options, KEY_ALL_ACCESS,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

bool setValue(const std::string &key, const std::string &value)
{
    return RegSetKeyValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                           DWORD(value.size() + 1)) == ERROR_SUCCESS;
}

// ---- this program as a child ---------------------------------------------

std::string environment(const char *name)
{
    char buffer[4096];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

// Starts program with commandLine as a child in mode and waits for it;
// its exit code, or -1.
int runChild(const std::string &program, std::string commandLine, const char *mode)
{
    SetEnvironmentVariableA("GLOSSMERE_TEST_MODE", mode);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessA(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr,
                       nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA("GLOSSMERE_TEST_MODE", nullptr);
    if (!started)
        return -1;
    WaitForSingleObject(process.hProcess, 60 * 1000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

std::string readReport(const std::string &path)
{
    std::string content;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        const std::size_t size = std::fread(buffer, 1, sizeof buffer, file);
        content.assign(buffer, size);
        std::fclose(file);
    }
    DeleteFileA(path.c_str());
    return content;
}

int childMain(const std::string &mode)
{
    if (mode == "register")
        return registerGlossmere(WindowsRegistration::programPath()) ? 0 : 1;
    FILE *file = std::fopen(environment("GLOSSMERE_TEST_REPORT").c_str(), "wb");
    if (!file)
        return 2;
    const std::string first = WindowsRegistration::firstArgument();
    std::fwrite(first.data(), 1, first.size(), file);
    std::fclose(file);
    return 0;
}

// ---- tests ---------------------------------------------------------------

void commandLineRule()
{
    for (const CommandLineCase &c : commandLineCases)
        check(CommandLine::firstArgument(c.commandLine) == c.firstArgument,
              std::string("command line: ") + c.name);
}

// The rule applied to the command line the process really gets.
void commandLineOfAStartedProgram(const std::string &self, const std::string &report)
{
    for (const CommandLineCase &c : commandLineCases) {
        if (*c.commandLine == '\0')
            continue; // Windows puts the program's name in an empty command line
        const int code = runChild(self, c.commandLine, "report");
        const std::string first = readReport(report);
        check(code == 0 && first == c.firstArgument,
              std::string("started with: ") + c.name + " -> " + quoted(first));
    }
}

void programPathIsTheRunningProgram(const std::string &self)
{
    check(self.size() > 7 && self[1] == ':' && self[2] == '\\', "program path is full: " + self);
    check(self.substr(self.size() - 4) == ".exe", "program path names the program: " + self);
    check(GetFileAttributesA(self.c_str()) != INVALID_FILE_ATTRIBUTES, "program path exists");
}

// The four default values, in full, overwriting another program's
// registration of the extension; a second start writes the same again.
void writesTheFourValues(const std::string &self)
{
    check(setValue(".fxt", "Other.Document"), "another program's registration set up");
    for (int start = 1; start <= 2; ++start) {
        check(registerGlossmere(self), "registration returns true, start " + std::to_string(start));
        checkValue(".fxt", "Fake GXT File");
        checkValue("Fake GXT File", "Glossmere");
        checkValue("Fake GXT File\\DefaultIcon", self + ",1");
        checkValue("Fake GXT File\\Shell\\Open\\Command", quoted(self) + " " + quoted("%1"));
    }
}

struct FailureCase
{
    const char *name;
    const char *stableKey;   // created first, non-volatile; or empty
    const char *volatileKey; // a volatile key takes no non-volatile key below it
    const char *extension;
    const char *typeName;
    int writtenSteps;
};

// The first failing write ends the routine with false; the values written
// before it stay, the later ones are not written.
void firstFailureEndsIt()
{
    const FailureCase cases[] = {
        {"first write fails", "", "Glossmere Volatile A", "Glossmere Volatile A\\.tsta",
         "Test Type A", 0},
        {"second write fails", "", "Glossmere Volatile B", ".tstb", "Glossmere Volatile B\\Type",
         1},
        {"third write fails", "", "Test Type C", ".tstc", "Test Type C", 2},
        {"fourth write fails", "Test Type D", "Test Type D\\Shell", ".tstd", "Test Type D", 3},
    };
    for (const FailureCase &c : cases) {
        const std::string type = c.typeName;
        const std::string keys[] = {c.extension, type, type + "\\DefaultIcon",
                                    type + "\\Shell\\Test\\Command"};
        check((!*c.stableKey || createKey(c.stableKey, REG_OPTION_NON_VOLATILE)) &&
                  createKey(c.volatileKey, REG_OPTION_VOLATILE),
              std::string(c.name) + ": set up");
        const bool result = WindowsRegistration::registerFileType(c.extension, type, "Described",
                                                                  "C:\\g.exe", "%1", 1, "Test");
        check(!result, std::string(c.name) + ": returns false");
        for (int step = 0; step < 4; ++step) {
            const bool written = defaultValue(keys[step]).has_value();
            check(written == (step < c.writtenSteps), std::string(c.name) + ": step " +
                                                          std::to_string(step + 1) +
                                                          (written ? " written" : " not written"));
        }
    }
}

void emptyProgramPathWritesNothing()
{
    check(!WindowsRegistration::registerFileType(".tste", "Test Type E", "Described", "", "%1", 1,
                                                 "Open"),
          "empty program path returns false");
    check(!keyExists(".tste") && !keyExists("Test Type E"), "empty program path writes nothing");
}

// The program moved to a folder with blanks (GLOSSMERE_TEST_MOVED_PROGRAM)
// registers its new path at its start; Explorer's open then runs the registered command with the
// file for %1, and the program takes that file as its first argument.
void explorerOpensTheMovedProgram(const std::string &self, const std::string &report)
{
    std::string moved = environment("GLOSSMERE_TEST_MOVED_PROGRAM");
    if (moved.empty())
        moved = "C:\\Glossmere Moved 1.0\\glossmere test.exe";
    CreateDirectoryA(moved.substr(0, moved.rfind('\\')).c_str(), nullptr);
    check(CopyFileA(self.c_str(), moved.c_str(), FALSE) != 0, "program copied to " + moved);
    check(runChild(moved, quoted(moved), "register") == 0, "moved program registers itself");
    checkValue("Fake GXT File\\DefaultIcon", moved + ",1");
    const std::optional<std::string> command = defaultValue("Fake GXT File\\Shell\\Open\\Command");
    checkValue("Fake GXT File\\Shell\\Open\\Command", quoted(moved) + " " + quoted("%1"));

    const std::string document = "C:\\My Mods\\first mod.fxt";
    std::string line = command.value_or("");
    const std::size_t placeholder = line.find("%1");
    if (placeholder != std::string::npos)
        line.replace(placeholder, 2, document);
    check(runChild("", line, "report") == 0, "registered command runs: " + line);
    check(readReport(report) == document, "the program gets the file as its first argument");
}

int testMain()
{
    const std::string mode = environment("GLOSSMERE_TEST_MODE");
    if (!mode.empty())
        return childMain(mode);

    const std::string self = WindowsRegistration::programPath();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string report = std::string(temp) + "glossmere-test-report.txt";
    SetEnvironmentVariableA("GLOSSMERE_TEST_REPORT", report.c_str());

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
