// Writing the sample workshop, as the first start does: its fixed quotes and a year of history.
#include "quote/SampleWorkshop.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void SampleWorkshopCreate(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(SampleWorkshop::fileName());
    for (auto _ : state) {
        QString error;
        if (!SampleWorkshop::Create(path, &error))
            state.SkipWithError(qPrintable(error));
    }
}

} // namespace

BENCHMARK(SampleWorkshopCreate)->Name("SampleWorkshop/create")->Unit(benchmark::kMillisecond);
