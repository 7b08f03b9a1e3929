// Entry of the widget tests: a QApplication (headless under QT_QPA_PLATFORM=offscreen)
// and the program's floating-point environment, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/FloatEnvironment.h"

int main(int argc, char** argv) {
  // Test discovery runs the program outside CTest's environment: stay headless there too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrane::InitFloatEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
