// The floor of the desktop's start: a Qt hello-world, a label in a window of
// its own, linked with Qt's widgets only.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel hello(QStringLiteral("Hello world"));
    hello.show();
    return app.exec();
}
