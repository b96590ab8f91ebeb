#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glossmere"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Glossmere"));
    window.resize(426, 291);
    window.show();
    return app.exec();
}
