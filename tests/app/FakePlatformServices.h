#pragma once
// A stand-in for the desktop in tests of the window's handlers: it records every
// call in order, answers each confirmation with the answer it was given (Yes
// unless told otherwise), and can be told to fail printing with a given message.

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/PlatformServices.h"
#include "kestrane/Errors.h"
#include "platform/qt/core/WidgetErrors.h"

namespace kestrane {

class FakePlatformServices : public IPlatformServices {
public:
  enum class Kind { Confirm, ShowMessage, ShowInformation, PrintForm, OpenDocument, ShowError };

  struct Call {
    Kind kind;
    QWidget* parent = nullptr;  // Confirm, Show*; the form for PrintForm
    QString caption;            // ShowInformation
    QString text;  // the question, the message, the failure's message, the document
  };

  // Answers for the coming confirmations, first first; once used up, `confirmAnswer`.
  std::deque<TModalResult> confirmAnswers;
  TModalResult confirmAnswer = mrYes;
  // When set, PrintForm throws EPrinter with this message (and records the call first).
  std::optional<std::string> printFailure;
  std::vector<Call> calls;

  TModalResult Confirm(QWidget* parent, const QString& question) override {
    calls.push_back({Kind::Confirm, parent, {}, question});
    if (confirmAnswers.empty()) return confirmAnswer;
    const TModalResult answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
  }
  void ShowMessage(QWidget* parent, const QString& text) override {
    calls.push_back({Kind::ShowMessage, parent, {}, text});
  }
  void ShowInformation(QWidget* parent, const QString& caption, const QString& text) override {
    calls.push_back({Kind::ShowInformation, parent, caption, text});
  }
  void PrintForm(QWidget* form) override {
    calls.push_back({Kind::PrintForm, form, {}, {}});
    if (printFailure) throw EPrinter(*printFailure);
  }
  void OpenDocument(QWidget* parent, const QString& path) override {
    calls.push_back({Kind::OpenDocument, parent, {}, path});
  }
  // Records the message as the error box would show it (with its full stop).
  void ShowError(QWidget* parent, const std::exception& failure) override {
    calls.push_back(
        {Kind::ShowError, parent, {}, ErrorBoxText(QString::fromLatin1(failure.what()))});
  }

  // The calls of one kind, in order.
  std::vector<Call> CallsOf(Kind kind) const {
    std::vector<Call> found;
    for (const Call& call : calls)
      if (call.kind == kind) found.push_back(call);
    return found;
  }
};

}  // namespace kestrane
