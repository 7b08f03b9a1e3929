// The yardstick of the start-up benchmark: an empty Qt Widgets window of the main
// window's client size, with nothing in it. Its title is the first argument.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Empty"));
  window.setFixedSize(352, 347);
  window.show();
  return app.exec();
}
