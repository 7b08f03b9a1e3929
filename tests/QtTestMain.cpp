// Entry of the widget tests: a QApplication (headless under QT_QPA_PLATFORM=offscreen)
// and the program's floating-point environment, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/FloatEnvironment.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kestrane::InitFloatEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
