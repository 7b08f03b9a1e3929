// The application object: a failure that escapes an event handler reaches the
// default error box, and the event loop carries on.
#include <gtest/gtest.h>

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>
#include <string>

#include "app/FakePlatformServices.h"
#include "app/Guarded.h"
#include "app/KestraneApplication.h"
#include "kestrane/Errors.h"
#include "platform/qt/core/WidgetErrors.h"
#include "kestrane/FloatEnvironment.h"
#include "platform/qt/ExceptionReport.h"

namespace kestrane {

FakePlatformServices* gServices = nullptr;

namespace {

using Kind = FakePlatformServices::Kind;

const QEvent::Type kThrowPrinter = QEvent::Type(QEvent::User + 1);
const QEvent::Type kThrowInt = QEvent::Type(QEvent::User + 2);
const QEvent::Type kLast = QEvent::Type(QEvent::User + 3);

// An object whose event handler fails on the events it is sent.
class Failing : public QObject {
public:
  int handled = 0;
  bool lastRan = false;

  bool event(QEvent* e) override {
    if (e->type() == kThrowPrinter) {
      ++handled;
      throw EPrinter("There is no default printer currently selected");
    }
    if (e->type() == kThrowInt) {
      ++handled;
      throw 42;
    }
    if (e->type() == kLast) {
      lastRan = true;
      QCoreApplication::exit(0);
      return true;
    }
    return QObject::event(e);
  }
};

std::vector<QString> ErrorTexts() {
  std::vector<QString> texts;
  for (const auto& call : gServices->CallsOf(Kind::ShowError)) texts.push_back(call.text);
  return texts;
}

class Application : public ::testing::Test {
protected:
  void SetUp() override { gServices->calls.clear(); }
};

TEST_F(Application, CarriesOnAfterFailuresInEventHandlers) {
  Failing target;
  QCoreApplication::postEvent(&target, new QEvent(kThrowPrinter));
  QCoreApplication::postEvent(&target, new QEvent(kThrowInt));
  QCoreApplication::postEvent(&target, new QEvent(kThrowPrinter));
  QCoreApplication::postEvent(&target, new QEvent(kLast));

  EXPECT_EQ(QCoreApplication::exec(), 0);

  EXPECT_EQ(target.handled, 3);
  EXPECT_TRUE(target.lastRan) << "the loop stopped after a failure";
  const std::vector<QString> expected = {"There is no default printer currently selected.",
                                         "Unknown failure.",
                                         "There is no default printer currently selected."};
  EXPECT_EQ(ErrorTexts(), expected);
}

// A click whose (guarded) handler fails, delivered as the mouse delivers it.
TEST_F(Application, ReportsAFailingClickAndTheButtonStaysUsable) {
  QPushButton button("Print...");
  button.resize(75, 25);
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, Guarded([&] {
                     ++clicks;
                     throw EConvertError::NotANumber("x");
                   }));
  const QPointF at(button.rect().center());
  for (int i = 0; i < 2; ++i) {
    QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &press);
    QCoreApplication::sendEvent(&button, &release);
    EXPECT_FALSE(button.isDown());
  }
  EXPECT_EQ(clicks, 2);
  const std::vector<QString> expected(2, "'x' is not a valid number.");
  EXPECT_EQ(ErrorTexts(), expected);
}

TEST_F(Application, GuardedHandlersReportEveryKindOfFailure) {
  auto fails = Guarded([] { throw EPrinter("There is no default printer currently selected"); });
  auto failsOddly = Guarded([] { throw 7; });
  bool ran = false;
  auto succeeds = Guarded([&] { ran = true; });
  fails();
  failsOddly();
  succeeds();
  EXPECT_TRUE(ran);
  const std::vector<QString> expected = {"There is no default printer currently selected.",
                                         "Unknown failure."};
  EXPECT_EQ(ErrorTexts(), expected);
}

// Failures that other code hands on (rather than throws through the loop) take
// the same road.
TEST_F(Application, ReceivesReportedFailures) {
  ReportException(std::runtime_error("Disk full"));
  EXPECT_EQ(ErrorTexts(), std::vector<QString>{"Disk full."});
}

TEST(ApplicationIdentity, IsTheProgramsNameAndIcon) {
  EXPECT_EQ(QCoreApplication::applicationName(), "Kestrane");
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) {
  // Headless unless told otherwise, also when CTest lists the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kestrane::FakePlatformServices services;
  kestrane::gServices = &services;
  kestrane::KestraneApplication app(argc, argv, services);
  kestrane::InitFloatEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
