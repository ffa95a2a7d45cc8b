// Runs a fuzz target's entry over every file of its corpus once, so the
// normal suite keeps each reader fed with the inputs fuzzing has found.
#include "FuzzSupport.h"

#include <QDirIterator>
#include <cstdio>

int main(int argc, char** argv)
{
    int files = 0;
    for (int a = 1; a < argc; ++a) {
        QDirIterator it(QString::fromLocal8Bit(argv[a]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++files;
        }
    }
    std::printf("%d inputs\n", files);
    QDir(fuzz::ScratchFolder()).removeRecursively();
    return files > 0 ? 0 : 1;
}
