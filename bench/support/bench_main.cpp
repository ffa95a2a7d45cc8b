// Benchmark entry: a QApplication on the offscreen platform, then Google Benchmark.
// A benchmark may prepare the process before the application exists (choose
// another platform, start a server) by defining PrepareBenchProcess.
#include "util/ProcessState.h"

#include <QApplication>
#include <benchmark/benchmark.h>

void PrepareBenchProcess() __attribute__((weak));

int main(int argc, char** argv)
{
    if (PrepareBenchProcess)
        PrepareBenchProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KeepLargeBlocksInOwnMappings(); // as the program does
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
