// A long version list's worth of log lines through the shell's log and its on-screen
// copy: hidden (a release build) and shown (a debugging runtime, one refresh a frame).
#include "shell/shell_log.h"
#include "shell/status_text.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/stage.h"
#include "runtime/text/text_field.h"

#include <benchmark/benchmark.h>

namespace {

// The on-screen log's field: the stage less its margins, wrapped.
std::shared_ptr<rt::TextField> logField(bool shown) {
    auto field = rt::TextField::create();
    field->setMultiline(true);
    field->setWordWrap(true);
    field->setWidth(976);
    field->setHeight(576);
    field->setVisible(shown);
    return field;
}

void logLines(benchmark::State& state, bool shown) {
    const int lines = int(state.range(0));
    rt::HeadlessStage screen(1000, 600);
    for (auto _ : state) {
        auto field = logField(shown);
        screen.stage().addChild(field);
        shell::StatusText status(field);
        shell::ShellLog log;
        log.addSecret("Ab3De6Gh9Jk2Mn5Pq8St1Vw4Yz7x0000");
        log.setStatusSink([&](const std::string& line) { status.add(line); });
        for (int i = 0; i < lines; ++i) {
            log.log("update check: this 1.0.0, server 0." + std::to_string(i) + " (linux)");
            // A frame every 16 lines: the field is laid out at most once in each.
            if (i % 16 == 15) status.refresh();
        }
        status.refresh();
        benchmark::DoNotOptimize(field->numLines());
        screen.stage().removeChild(field);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_LogLinesHidden(benchmark::State& state) {
    logLines(state, false);
}
BENCHMARK(BM_LogLinesHidden)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LogLinesShown(benchmark::State& state) {
    logLines(state, true);
}
BENCHMARK(BM_LogLinesShown)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// What the on-screen copy did before: every line appended and the whole text laid out
// again to scroll to its end, shown or not.
void BM_AppendAndLayOutEachLine(benchmark::State& state) {
    const int lines = int(state.range(0));
    for (auto _ : state) {
        auto field = logField(false);
        for (int i = 0; i < lines; ++i) {
            field->appendText("12:00:00 update check: this 1.0.0, server 0." + std::to_string(i) + " (linux)\n");
            field->scrollToLastLine();
        }
        benchmark::DoNotOptimize(field->numLines());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_AppendAndLayOutEachLine)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
