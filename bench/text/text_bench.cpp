// Measuring text: a 20-character single-line field, fonts already loaded.
#include "runtime/text/text_engine.h"
#include "runtime/text/html.h"
#include "runtime/text/text_field.h"

#include <string>

#include <benchmark/benchmark.h>

namespace {

rt::CharFormat sans13() {
    rt::CharFormat f;
    f.font = "_sans";
    f.size = 13;
    f.color = 0xCCCCCC;
    return f;
}

// A new text each time, so every iteration lays out again.
void BM_MeasureNewText20(benchmark::State& state) {
    rt::text::TextEngine e;
    e.setDefaultFormat(sans13());
    const char* texts[] = {"Player level 12 gold", "Harita yükleniyor...", "Connecting to server",
                           "abcdefghijklmnopqrst"};
    e.setText(texts[0]);
    benchmark::DoNotOptimize(e.textWidth()); // the first: loads the font
    size_t i = 0;
    for (auto _ : state) {
        e.setText(texts[++i % 4]);
        benchmark::DoNotOptimize(e.textWidth());
        benchmark::DoNotOptimize(e.textHeight());
    }
}
BENCHMARK(BM_MeasureNewText20);

// The same text read again: served from the kept layout.
void BM_MeasureUnchanged20(benchmark::State& state) {
    rt::text::TextEngine e;
    e.setDefaultFormat(sans13());
    e.setText("Player level 12 gold");
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.textWidth());
        benchmark::DoNotOptimize(e.lineMetrics(0));
    }
}
BENCHMARK(BM_MeasureUnchanged20);

// A fresh field each time, as a layout helper that sets a temporary field up does.
void BM_MeasureFreshEngine20(benchmark::State& state) {
    for (auto _ : state) {
        rt::text::TextEngine e;
        e.setDefaultFormat(sans13());
        e.setText("Player level 12 gold");
        benchmark::DoNotOptimize(e.textWidth());
    }
}
BENCHMARK(BM_MeasureFreshEngine20);

// Through the display object, with auto size on (as a label that fits its text).
void BM_TextFieldAutoSize20(benchmark::State& state) {
    auto tf = rt::TextField::create();
    auto f = rt::TextFormat::create();
    f->font = "_sans";
    f->size = 13;
    tf->setDefaultTextFormat(f);
    tf->setAutoSize("left");
    const char* texts[] = {"Player level 12 gold", "Harita y\xC3\xBCkleniyor...", "Connecting to server"};
    tf->setText(texts[0]);
    size_t i = 0;
    for (auto _ : state) {
        tf->setText(texts[++i % 3]);
        benchmark::DoNotOptimize(tf->textWidth());
        benchmark::DoNotOptimize(tf->fieldHeight());
    }
}
BENCHMARK(BM_TextFieldAutoSize20);

// Texts a site can send at their worst: a 1 MB label whose one long face every nested
// tag once copied, and a 1 MB refusal of short lines (Pango's work per paragraph grows
// with its place in the layout). Both must stay well under 100 ms.
void BM_ParseHtml1MBLabel(benchmark::State& state) {
    std::string label = "<font face='" + std::string(40000, 'A') + "'>";
    while (label.size() < (1u << 20))
        label += "<b>x<i>y</i></b>";
    for (auto _ : state)
        benchmark::DoNotOptimize(rt::text::parseHtml(label, sans13()).runs.size());
}
BENCHMARK(BM_ParseHtml1MBLabel)->Unit(benchmark::kMillisecond);

void BM_LayOut1MBOfShortLines(benchmark::State& state) {
    std::string text;
    while (text.size() < (1u << 20))
        text += "ab\n";
    rt::text::TextEngine e;
    e.setDefaultFormat(sans13());
    e.setSize(400, 300);
    e.setWordWrap(true);
    for (auto _ : state) {
        e.setText(text);
        benchmark::DoNotOptimize(e.textHeight());
    }
}
BENCHMARK(BM_LayOut1MBOfShortLines)->Unit(benchmark::kMillisecond);

void BM_LayOut1MBHtmlLabel(benchmark::State& state) {
    std::string label;
    while (label.size() < (1u << 20))
        label += "<font color='#ff0000'>word</font> <b>bold</b><br/>";
    rt::text::TextEngine e;
    e.setDefaultFormat(sans13());
    for (auto _ : state) {
        e.setHtml(label);
        benchmark::DoNotOptimize(e.textWidth());
        benchmark::DoNotOptimize(e.html().size());
    }
}
BENCHMARK(BM_LayOut1MBHtmlLabel)->Unit(benchmark::kMillisecond);

} // namespace
