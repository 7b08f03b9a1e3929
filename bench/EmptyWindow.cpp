// The yardstick of the start-up benchmark: an empty Qt Widgets window of the main
// window's client size, with nothing in it. Its title is the first argument; a
// second argument "--label" puts one label in it, which brings up the font
// system that any window with text pays for.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Empty"));
  window.setFixedSize(352, 347);
  if (argc > 2 && std::strcmp(argv[2], "--label") == 0)
    (new QLabel(QStringLiteral("Latitude"), &window))->move(24, 16);
  window.show();
  return app.exec();
}
