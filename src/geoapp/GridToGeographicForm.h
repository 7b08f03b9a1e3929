#pragma once
// The grid-to-geographic window: easting, northing and a central meridian (or a
// UTM zone's) back to latitude and longitude, with the grid convergence and the
// point scale, by Redfearn's or Krüger's series. Built from the main window's
// parts: the same font, glyph buttons, units, decimal places, datum presets and
// parameter panel, and the same commands along the bottom.

#include <optional>

#include "app/FormParts.h"
#include "app/KestraneForm.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/Zones.h"
#include "kestrane/LocaleNumber.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrane {

class IPlatformServices;
class TOstrel;

// The window's caption, also the application's title in its program.
inline constexpr const char* kGridToGeographicTitle = "Kestrane Grid to Geographic";

class TGridToGeographicForm : public TKestraneForm {
  Q_OBJECT

public:
  // The form takes its separators from `numbers` (the user's locale at start-up)
  // and reaches dialogs, the printer and other programs through `services`.
  TGridToGeographicForm(IPlatformServices& services, const TFormatSettings& numbers,
                        QWidget* parent = nullptr);

  // Components, in reading order: the left column, the right column, the
  // buttons. CalcBtn, Units1, SpinEdit1, DatumSet and the buttons along the
  // bottom are the base's.
  QFrame* Bevel1;
  QLabel* LabelEasting;
  QLineEdit* EditEasting;
  QLabel* LabelNorthing;
  QLineEdit* EditNorthing;
  QLabel* LabelZone;
  QSpinBox* SpinZone;
  QLabel* LabelCentralMeridian;
  TOstrel* OstrelCentralMeridian;
  QLabel* LabelLatitude;
  TOstrel* OstrelLatitude;
  QLabel* LabelLongitude;
  TOstrel* OstrelLongitude;
  QLabel* LabelConvergence;
  TOstrel* OstrelConvergence;
  QLabel* LabelScale;
  QLineEdit* EditScale;
  QLabel* LabelUnits;
  QLabel* LabelPods;
  QLabel* LabelDatum;
  TDatumPanel Datum;  // Panel1 with the datum's name and parameters
  QLabel* LabelMethod;
  QComboBox* MethodSet;

  // Handlers; each takes the object that raised the event and ignores it. The
  // Print, About, Help and Exit commands are the base's.
  void FormActivate(QObject* Sender) override;
  void CalcBtnClick(QObject* Sender) override;
  void Units1Change(QObject* Sender) override;
  void SpinEdit1Change(QObject* Sender) override;
  void SpinZoneChange(QObject* Sender);
  void CentralMeridianChange(QObject* Sender);
  void MethodSetChange(QObject* Sender);
  void DatumSetChange(QObject* Sender) override;

  // The last result "Calc LL" gave, until the datum, the method, the zone or the
  // central meridian changes; none at start.
  const std::optional<TGeographicCoordinates>& Result() const { return result_; }

protected:
  QString AboutText() const override;
  // The first field in reading order.
  QWidget* FirstFocus() const override;

private:
  void CreateControls();
  void BindEvents();
  // Writes the outputs from the kept result in the unit last chosen and the
  // decimal places of the angle fields; empties them when there is none.
  void ShowResult();
  // Forgets the kept result and empties the outputs.
  void ClearResult();
  // The method the method box shows.
  TProjectionMethod Method() const;
  // The point scale as its output shows it.
  QString ScaleText(long double scale) const;
  // Refuses (EOutsideProjection, naming the easting) a result that an output
  // could not show whole in some unit with some number of decimals.
  void RequireShownWhole(const TGeographicCoordinates& result, long double easting) const;

  int unit_ = 0;  // the index of the unit last chosen
  std::optional<TGeographicCoordinates> result_;
};

}  // namespace kestrane
