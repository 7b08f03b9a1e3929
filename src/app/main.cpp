// Kestrane: start-up. The application, its title, the floating-point
// environment, the main form from its stored layout, and the event loop.
#include <QLocale>

#include "app/KestraneApplication.h"
#include "app/PlatformServices.h"
#include "app/LocaleSettings.h"
#include "app/UMain1.h"
#include "kestrane/FloatEnvironment.h"

int main(int argc, char** argv) {
  kestrane::QtPlatformServices services;
  kestrane::KestraneApplication application(argc, argv, services);
  kestrane::InitFloatEnvironment();

  // Number separators come from the user's locale as the program starts.
  const kestrane::TFormatSettings numbers = kestrane::FormatSettingsFromLocale(QLocale::system());

  kestrane::TForm1 form(services, numbers);
  kestrane::Form1 = &form;
  form.show();  // centred on the screen as it is shown, frame and all (TForm1)
  const int code = application.exec();
  kestrane::Form1 = nullptr;
  return code;
}
