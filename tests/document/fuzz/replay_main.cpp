// Runs a libFuzzer target over saved inputs without libFuzzer, so that the
// corpus is replayed by every ordinary build as a test.
//
// Usage: fuzz_fxtreader_replay PATH...  Each PATH is an input file or a
// folder whose files (not its subfolders) are inputs. An input that fails a
// check aborts the run; the input's name is printed before it runs.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

// The input files PATH names, in a fixed order; false when it names none.
bool collect(const QString &path, QStringList &files)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        files.append(info.filePath());
        return true;
    }
    if (!info.isDir())
        return false;
    const QDir dir(path);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        files.append(dir.filePath(name));
    return !names.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER-OR-FILE...\n", argv[0]);
        return 2;
    }

    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (!collect(path, files)) {
            std::fprintf(stderr, "no input at %s\n", argv[i]);
            return 1;
        }
    }

    int failures = 0;
    int ran = 0;
    for (const QString &file : files) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(file),
                         qPrintable(in.errorString()));
            ++failures;
            continue;
        }
        const QByteArray bytes = in.readAll();
        std::printf("%s (%lld bytes)\n", qPrintable(file), static_cast<long long>(bytes.size()));
        std::fflush(stdout);
        if (LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                   static_cast<std::size_t>(bytes.size())) != 0) {
            std::fprintf(stderr, "%s: the target rejected the input\n", qPrintable(file));
            ++failures;
        }
        ++ran;
    }
    std::printf("replayed %d inputs, %d failed\n", ran, failures);
    return failures == 0 && ran > 0 ? 0 : 1;
}
