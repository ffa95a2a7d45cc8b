// Skin page speed: a mouse move across a page of 160 elements, including the
// redraw and the hand-over to the image control, and building such a page
// from its files.
#include "skin/Skin.h"
#include "skin/SkinImage.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;
constexpr int kColumns = 16;
constexpr int kRows = 10;
constexpr int kCellW = kPageWidth / kColumns;
constexpr int kCellH = kPageHeight / kRows;

void Put(QByteArray& b, int at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray PageBmp(uint8_t shade)
{
    const int stride = (kPageWidth * 3 + 3) & ~3;
    QByteArray b(54 + stride * kPageHeight, char(shade));
    b[0] = 'B';
    b[1] = 'M';
    Put(b, 2, uint32_t(b.size()), 4);
    Put(b, 6, 0, 4);
    Put(b, 10, 54, 4);
    Put(b, 14, 40, 4);
    Put(b, 18, kPageWidth, 4);
    Put(b, 22, kPageHeight, 4);
    Put(b, 26, 1, 2);
    Put(b, 28, 24, 2);
    for (int i = 30; i < 54; ++i)
        b[i] = 0;
    return b;
}

// A page folder with five full-size looks and 160 elements in a grid.
struct PageFiles {
    QTemporaryDir dir;
    PageFiles()
    {
        const char* names[] = {"normal.bmp", "over.bmp", "down.bmp", "disable.bmp", "hide.bmp"};
        for (int i = 0; i < 5; ++i) {
            QFile f(dir.filePath(names[i]));
            f.open(QIODevice::WriteOnly);
            f.write(PageBmp(uint8_t(0x20 + 0x20 * i)));
        }
        QByteArray ini = "[SCREEN]\r\nNormal=normal.bmp\r\nOver=over.bmp\r\nDown=down.bmp\r\n"
                         "Disable=disable.bmp\r\nHide=hide.bmp\r\n[BUTTONPOS]\r\n";
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                ini += QByteArray("Key") + QByteArray::number(r * kColumns + c) + "=Key " +
                       QByteArray::number(r * kColumns + c) + ", " + QByteArray::number(c * kCellW + 2) + "," +
                       QByteArray::number(r * kCellH + 2) + "," + QByteArray::number(kCellW - 4) + "," +
                       QByteArray::number(kCellH - 4) + "\r\n";
        QFile f(dir.filePath("page.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(ini);
    }
    QString folder() const { return dir.path() + '/'; }
};

void Report(benchmark::State& state, double totalMs, double barMs)
{
    const double perIteration = totalMs / double(state.iterations());
    state.counters["ms_per_op"] = perIteration;
    state.SetLabel(perIteration < barMs ? "bar holds" : "bar FAILS");
}

// A shown page of 160 captioned elements.
struct ShownPage {
    PageFiles files;
    QWidget form;
    TSkinPtr page;
    ShownPage()
    {
        form.setWindowFlags(Qt::FramelessWindowHint);
        page = CreateSkin(files.folder(), "page.ini", &form, nullptr, [](TSkin*, TSkinButton*) {}, 0, 0, 0, 0);
        if (!page)
            return;
        for (auto& b : page->buttons)
            SetButtonText(page.get(), b->name, b->name);
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    // One real mouse move to the image control; returns its time in ms.
    double move(int x, int y)
    {
        const auto start = std::chrono::steady_clock::now();
        QMouseEvent event(QEvent::MouseMove, QPointF(x, y), QPointF(page->image->mapToGlobal(QPoint(x, y))),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page->image, &event);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

// The pointer sweeps diagonally across the page, entering and leaving
// elements; every event is handled, redrawn and flushed.
void BM_MouseMoveAcrossPage(benchmark::State& state)
{
    ShownPage shown;
    if (!shown.page) {
        state.SkipWithError("page not created");
        return;
    }
    int step = 0;
    double totalMs = 0;
    for (auto _ : state) {
        totalMs += shown.move((step * 7) % kPageWidth, (step * 3) % kPageHeight);
        ++step;
    }
    shown.page->leaveTimer.stop();
    Report(state, totalMs, 1.0);
}
BENCHMARK(BM_MouseMoveAcrossPage);

// Worst case: every move leaves one element and enters its neighbour, so two
// elements with captions are redrawn and the picture is handed over each time.
void BM_MouseMoveBetweenElements(benchmark::State& state)
{
    ShownPage shown;
    if (!shown.page) {
        state.SkipWithError("page not created");
        return;
    }
    int step = 0;
    double totalMs = 0;
    for (auto _ : state) {
        totalMs += shown.move((step & 1) ? kCellW + kCellW / 2 : kCellW / 2, kCellH / 2);
        ++step;
    }
    shown.page->leaveTimer.stop();
    Report(state, totalMs, 1.0);
}
BENCHMARK(BM_MouseMoveBetweenElements);

void BM_BuildPageFromFiles(benchmark::State& state)
{
    PageFiles files;
    QWidget form;
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TSkinPtr page = CreateSkin(files.folder(), "page.ini", &form, nullptr, nullptr, 0, 0, 0, 0);
        benchmark::DoNotOptimize(page.get());
        DestroySkin(page);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, totalMs, 30.0);
}
BENCHMARK(BM_BuildPageFromFiles)->Unit(benchmark::kMillisecond);

} // namespace
