// Kestrane Grid to Geographic: start-up. The application with this window's
// title, the floating-point environment, the form and the event loop.
#include <QLocale>

#include "app/KestraneApplication.h"
#include "app/LocaleSettings.h"
#include "app/PlatformServices.h"
#include "geoapp/GridToGeographicForm.h"
#include "kestrane/FloatEnvironment.h"

int main(int argc, char** argv) {
  kestrane::QtPlatformServices services;
  kestrane::KestraneApplication application(
      argc, argv, services, QString::fromLatin1(kestrane::kGridToGeographicTitle));
  kestrane::InitFloatEnvironment();

  // Number separators come from the user's locale as the program starts.
  const kestrane::TFormatSettings numbers = kestrane::FormatSettingsFromLocale(QLocale::system());

  kestrane::TGridToGeographicForm form(services, numbers);
  form.show();
  return application.exec();
}
