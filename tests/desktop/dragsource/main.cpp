// merlo-dragsource FILE...: a window that, when pressed, drags its arguments
// as local file addresses, the way a file manager does. For the desktop checks:
// it prints "taken" when the window under the pointer answers that it takes
// the drop, and then "dropped" or "refused" at the end of the drag.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray uris) : uris_(std::move(uris))
    {
        setWindowTitle(QStringLiteral("drag source"));
        setGeometry(0, 0, 120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), uris_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, drag, [](Qt::DropAction action) {
            if (action == Qt::CopyAction) {
                std::printf("taken\n");
                std::fflush(stdout);
            }
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", done == Qt::CopyAction ? "dropped" : "refused");
        std::fflush(stdout);
    }

private:
    QByteArray uris_;
};

} // namespace

int main(int argc, char** argv)
{
    QByteArray uris;
    for (int i = 1; i < argc; ++i)
        uris += QByteArray(argv[i]).startsWith('/') ? "file://" + QByteArray(argv[i]).toPercentEncoding("/") + "\r\n"
                                                    : QByteArray(argv[i]) + "\r\n";
    QApplication app(argc, argv);
    DragSource source(uris);
    source.show();
    return app.exec();
}
