// Program entry of the door-card station.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovarin Kapı Kart Bas"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tovarin Kapı Kart Bas"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
