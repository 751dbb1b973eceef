// Cover pictures: the decode of a real 16000 x 12000 JPEG and of a few-byte
// JPEG whose header claims 65000 x 65000 pixels, at the size the Edit
// dialog's frame and a large cover page show them, against the whole-picture
// load the windows used to do on their own thread; and the longest time the
// window goes without answering while a control loads either cover.
// Target: the window answers within 100 ms throughout a load.
#include "benchfigures.h"
#include "widgets/imageex.h"
#include "widgets/picturedecode.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cstdio>

namespace {
const QSize frame(126, 107);      // the Edit dialog's cover frame
const QSize coverPage(1280, 720); // a main window's cover page, large

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A picture with detail in every block, as a photograph has.
QByteArray largeJpeg()
{
    static const QByteArray path = [] {
        const QByteArray p = QFile::encodeName(folder().path()) + "/large 16000x12000.jpg";
        QImage image(16000, 12000, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                line[3 * x] = uchar(x * 7 + y);
                line[3 * x + 1] = uchar((x ^ y) * 3);
                line[3 * x + 2] = uchar(y * 5 - x);
            }
        }
        QImageWriter writer(QFile::decodeName(p), "jpeg");
        writer.setQuality(85);
        if (!writer.write(image))
            qFatal("cannot write %s", p.constData());
        return p;
    }();
    return path;
}

// A real small JPEG whose frame header is made to claim 65000 x 65000.
QByteArray craftedJpeg()
{
    static const QByteArray path = [] {
        const QByteArray p = QFile::encodeName(folder().path()) + "/claims 65000.jpg";
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        if (!image.save(QFile::decodeName(p), "jpeg"))
            qFatal("cannot write %s", p.constData());
        QFile f(QFile::decodeName(p));
        f.open(QIODevice::ReadWrite);
        QByteArray data = f.readAll();
        const qsizetype sof = data.indexOf("\xff\xc0");
        qToBigEndian(quint16(65000), data.data() + sof + 5);
        qToBigEndian(quint16(65000), data.data() + sof + 7);
        f.seek(0);
        f.write(data);
        return p;
    }();
    return path;
}

QByteArray coverFor(int which)
{
    return which == 0 ? largeJpeg() : craftedJpeg();
}
const char* nameOf(int which)
{
    return which == 0 ? "16000x12000" : "crafted 65000x65000";
}

void DecodeAtTheFrame(benchmark::State& state)
{
    const QByteArray path = coverFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePicture(path, frame).image.constBits());
    state.SetLabel(nameOf(int(state.range(0))));
}
BENCHMARK(DecodeAtTheFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void DecodeAtTheCoverPage(benchmark::State& state)
{
    const QByteArray path = coverFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePicture(path, coverPage).image.constBits());
    state.SetLabel(nameOf(int(state.range(0))));
}
BENCHMARK(DecodeAtTheCoverPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The picture object's own load: the whole picture, reduced only to 4096 on
// a side, as the windows did on their own thread.
void WholePictureLoad(benchmark::State& state)
{
    const QByteArray path = coverFor(int(state.range(0)));
    for (auto _ : state) {
        TPicture picture;
        try {
            picture.loadFromFile(path);
        } catch (const std::exception&) {
        }
        benchmark::DoNotOptimize(picture.image().constBits());
    }
    state.SetLabel(nameOf(int(state.range(0))));
}
BENCHMARK(WholePictureLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A shown control loads the cover while a 1 ms timer ticks on the window's
// thread: the longest gap between ticks is how long the window went without
// answering.
void WindowWhileLoading(benchmark::State& state)
{
    const QByteArray path = coverFor(int(state.range(0)));
    TImageEx control;
    control.resize(frame);
    control.setStretch(true);
    control.setMaintainAspect(true);
    control.show();
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        bool done = false;
        const auto connection = QObject::connect(&control, &TImageEx::loaded, [&done] { done = true; });
        ticker.start();
        sinceTick.start();
        control.LoadFromFile(path);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        QObject::disconnect(connection);
    }
    state.counters["longest_unanswered_ms"] = longest;
    state.SetLabel(nameOf(int(state.range(0))));
}
BENCHMARK(WindowWhileLoading)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("making the covers...\n");
    largeJpeg();
    craftedJpeg();
    std::printf("target: the window answers within 100 ms while a cover loads\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
