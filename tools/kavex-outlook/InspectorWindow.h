// An item's window in the stand-in mail client: a mail (compose or read), appointment or task.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/outlook/OutlookFwd.h"

class QLineEdit;
class QPlainTextEdit;
class QDateTimeEdit;
class QCheckBox;
class QFormLayout;
class QVBoxLayout;

namespace kavex::outlookhost {

// The window of one inspector. Its top holds the container where the add-ins' task panes dock;
// below are the item's fields. Closing the window closes the inspector (asking first whether to
// keep edits), which raises the application's InspectorClose.
class TInspectorWindow : public QWidget {
  Q_OBJECT

 public:
  TInspectorWindow(std::shared_ptr<platform::outlook::Inspector> inspector,
                   std::shared_ptr<platform::outlook::OutlookItem> item);
  ~TInspectorWindow() override;

  const std::shared_ptr<platform::outlook::Inspector>& InspectorObj() const { return FInspector; }
  QWidget* TaskPaneContainer() const { return FContainer; }
  bool Composing() const { return FCompose; }

  // The inspector closed (by this window, by Send, or by the host): the window goes too.
  void InspectorClosed();
  // Closes the inspector without saving and without asking (the host is shutting down).
  void CloseDiscarding();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildMail(platform::outlook::MailItem& mail);
  void BuildAppointment(platform::outlook::AppointmentItem& appointment);
  void BuildTask(platform::outlook::TaskItem& task);
  QLineEdit* AddLine(const char* objectName, const QString& label, const QString& text);
  QDateTimeEdit* AddDate(const char* objectName, const QString& label, double value);
  void AddBody(const std::string& text);
  void AddButton(const char* objectName, const QString& caption, void (TInspectorWindow::*slot)());
  void TrackEdits();
  void UpdateTitle();
  // Writes the edited fields into the item (not saved yet).
  void ApplyFields();
  // As the user types: Outlook's item holds what its window shows, so an add-in that reads or
  // sends the open item sees the typed text.
  void ApplyFieldsQuietly() noexcept;
  void Send();
  void SaveAndClose();
  // Closes the inspector with an OlInspectorClose mode; false (and the user told) when it failed.
  bool CloseInspector(int saveMode);

  std::shared_ptr<platform::outlook::Inspector> FInspector;
  std::shared_ptr<platform::outlook::OutlookItem> FItem;
  QString FKind;
  bool FCompose = false;
  bool FEdited = false;
  bool FClosing = false;
  bool FClosed = false;
  bool FActivatedOnce = false;
  QWidget* FContainer = nullptr;
  QVBoxLayout* FColumn = nullptr;
  QFormLayout* FFields = nullptr;
  QLineEdit* FTo = nullptr;
  QLineEdit* FCc = nullptr;
  QLineEdit* FSubject = nullptr;
  QLineEdit* FLocation = nullptr;
  QDateTimeEdit* FStart = nullptr;
  QDateTimeEdit* FEnd = nullptr;
  QCheckBox* FComplete = nullptr;
  QPlainTextEdit* FBody = nullptr;
};

}  // namespace kavex::outlookhost
