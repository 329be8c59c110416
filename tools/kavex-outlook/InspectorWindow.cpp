// The inspector windows of the stand-in mail client and what their buttons do to the item.
#include "tools/kavex-outlook/InspectorWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "platform/outlook/Inspector.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/ui/PromptService.h"
#include "tools/kavex-outlook/ItemText.h"

namespace kavex::outlookhost {

namespace outlook = platform::outlook;
namespace ui = platform::ui;

namespace {

// This is the earliest date the date editors allow. They show it as "None", and EditedDate reads
// it back as kNoDate.
const QDateTime kNoDateShown(QDate(1900, 1, 1), QTime(0, 0));

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A modal error box with the exception's text. The window stays open.
void ShowError(const std::exception& error) {
  ui::MessageDlg(error.what(), ui::PromptKind::Error, ui::Buttons::OK);
}

// An editor left at its minimum means no date. Any other value is converted from the editor's date
// and time.
double EditedDate(const QDateTimeEdit* edit) {
  return edit->dateTime() == kNoDateShown ? outlook::kNoDate : FromQDateTime(edit->dateTime());
}

}  // namespace

// The window is top-level and deletes itself when closed, which is why the explorer holds it
// through a QPointer. The task-pane container goes first in the column, followed by the fields.
TInspectorWindow::TInspectorWindow(std::shared_ptr<outlook::Inspector> inspector,
                                   std::shared_ptr<outlook::OutlookItem> item)
    : QWidget(nullptr, Qt::Window), FInspector(std::move(inspector)), FItem(std::move(item)) {
  setObjectName(QStringLiteral("Inspector"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(760, 620);
  FColumn = new QVBoxLayout(this);
  // The add-ins' task panes dock on top of the item's own controls.
  FContainer = new QWidget(this);
  FContainer->setObjectName(QStringLiteral("TaskPaneContainer"));
  auto* paneColumn = new QVBoxLayout(FContainer);
  paneColumn->setContentsMargins(0, 0, 0, 0);
  FColumn->addWidget(FContainer);
  FFields = new QFormLayout;
  FColumn->addLayout(FFields);

  if (auto mail = std::dynamic_pointer_cast<outlook::MailItem>(FItem)) {
    BuildMail(*mail);
  } else if (auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(FItem)) {
    BuildAppointment(*appointment);
  } else if (auto task = std::dynamic_pointer_cast<outlook::TaskItem>(FItem)) {
    BuildTask(*task);
  }
  // Edit tracking is connected only after the fields have their initial text, so filling them in
  // does not count as an edit.
  TrackEdits();
  UpdateTitle();
}

TInspectorWindow::~TInspectorWindow() = default;

QLineEdit* TInspectorWindow::AddLine(const char* objectName, const QString& label,
                                     const QString& text) {
  // Fields are read-only unless the item is being composed. The Build* methods set FCompose before
  // calling this.
  auto* edit = new QLineEdit(text, this);
  edit->setObjectName(QLatin1String(objectName));
  edit->setReadOnly(!FCompose);
  FFields->addRow(label, edit);
  return edit;
}

QDateTimeEdit* TInspectorWindow::AddDate(const char* objectName, const QString& label,
                                         double value) {
  auto* edit = new QDateTimeEdit(this);
  edit->setObjectName(QLatin1String(objectName));
  edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
  edit->setCalendarPopup(true);
  edit->setMinimumDateTime(kNoDateShown);
  edit->setSpecialValueText(QStringLiteral("None"));
  // A value ToQDateTime cannot turn into a valid date is shown at the minimum, which appears as
  // "None".
  const QDateTime when = ToQDateTime(value);
  edit->setDateTime(when.isValid() ? when : kNoDateShown);
  FFields->addRow(label, edit);
  return edit;
}

void TInspectorWindow::AddBody(const std::string& text) {
  FBody = new QPlainTextEdit(Text(text), this);
  FBody->setObjectName(QStringLiteral("memBody"));
  FBody->setReadOnly(!FCompose);
  // The stretch factor of 1 gives the body the height left over by the other rows.
  FColumn->addWidget(FBody, 1);
}

void TInspectorWindow::AddButton(const char* objectName, const QString& caption,
                                 void (TInspectorWindow::*slot)()) {
  auto* row = new QHBoxLayout;
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QLatin1String(objectName));
  connect(button, &QPushButton::clicked, this, slot);
  row->addWidget(button);
  row->addStretch(1);
  // The row is inserted at index 1, just after the task-pane container and before the fields.
  FColumn->insertLayout(1, row);
}

void TInspectorWindow::BuildMail(outlook::MailItem& mail) {
  FKind = QStringLiteral("Message");
  // As the forms manager tells them apart: a mail not yet sent is composed.
  FCompose = !mail.Sent();
  if (FCompose) {
    AddButton("btnSend", QStringLiteral("Send"), &TInspectorWindow::Send);
  } else {
    // The sender is shown as "Name <address>", or as the name alone when there is no address.
    const QString from = mail.SenderEmailAddress().empty()
                             ? Text(mail.SenderName())
                             : Text(mail.SenderName() + " <" + mail.SenderEmailAddress() + ">");
    AddLine("edtFrom", QStringLiteral("From:"), from);
    AddLine("edtReceived", QStringLiteral("Received:"), DateText(mail.ReceivedTime()));
  }
  FTo = AddLine("edtTo", QStringLiteral("To:"), Text(mail.To()));
  FCc = AddLine("edtCc", QStringLiteral("Cc:"), Text(mail.CC()));
  FSubject = AddLine("edtSubject", QStringLiteral("Subject:"), Text(mail.Subject()));
  AddBody(mail.Body());
}

void TInspectorWindow::BuildAppointment(outlook::AppointmentItem& appointment) {
  FKind = QStringLiteral("Appointment");
  FCompose = true;
  // In a Qt caption "&&" shows a single ampersand. Appointments and tasks can always be edited.
  AddButton("btnSaveClose", QStringLiteral("Save && Close"), &TInspectorWindow::SaveAndClose);
  FSubject = AddLine("edtSubject", QStringLiteral("Subject:"), Text(appointment.Subject()));
  FLocation = AddLine("edtLocation", QStringLiteral("Location:"), Text(appointment.Location()));
  FStart = AddDate("dtStart", QStringLiteral("Start time:"), appointment.Start());
  FEnd = AddDate("dtEnd", QStringLiteral("End time:"), appointment.End());
  AddBody(appointment.Body());
}

void TInspectorWindow::BuildTask(outlook::TaskItem& task) {
  FKind = QStringLiteral("Task");
  FCompose = true;
  AddButton("btnSaveClose", QStringLiteral("Save && Close"), &TInspectorWindow::SaveAndClose);
  FSubject = AddLine("edtSubject", QStringLiteral("Subject:"), Text(task.Subject()));
  // FStart and FEnd hold the task's start and due dates here. ApplyFields reads them back for
  // tasks in the same way.
  FStart = AddDate("dtStartDate", QStringLiteral("Start date:"), task.StartDate());
  FEnd = AddDate("dtDueDate", QStringLiteral("Due date:"), task.DueDate());
  FComplete = new QCheckBox(QStringLiteral("Complete"), this);
  FComplete->setObjectName(QStringLiteral("chkComplete"));
  FComplete->setChecked(task.Complete());
  FFields->addRow(QString(), FComplete);
  AddBody(task.Body());
}

// A received mail never records edits. Each edit marks the window as edited and writes the fields
// into the item straight away, so the item holds what is on screen. Line edits use textEdited,
// which fires only for the user's typing.
void TInspectorWindow::TrackEdits() {
  if (!FCompose) return;
  const auto edited = [this] {
    FEdited = true;
    ApplyFieldsQuietly();
  };
  for (QLineEdit* edit : {FTo, FCc, FSubject, FLocation}) {
    if (edit != nullptr) connect(edit, &QLineEdit::textEdited, this, edited);
  }
  for (QDateTimeEdit* edit : {FStart, FEnd}) {
    if (edit != nullptr) connect(edit, &QDateTimeEdit::dateTimeChanged, this, edited);
  }
  if (FComplete != nullptr) connect(FComplete, &QCheckBox::toggled, this, edited);
  if (FBody != nullptr) connect(FBody, &QPlainTextEdit::textChanged, this, edited);
  // The title follows every change to the subject, including changes made in code.
  if (FSubject != nullptr) {
    connect(FSubject, &QLineEdit::textChanged, this, &TInspectorWindow::UpdateTitle);
  }
}

// For example, the subject "Lunch" on an appointment gives "Lunch - Appointment", and an empty
// subject gives "Untitled - Appointment".
void TInspectorWindow::UpdateTitle() {
  const QString subject = FSubject != nullptr ? FSubject->text() : QString();
  setWindowTitle((subject.isEmpty() ? QStringLiteral("Untitled") : subject) +
                 QStringLiteral(" - ") + FKind);
}

void TInspectorWindow::ApplyFields() {
  if (!FCompose) return;
  if (FSubject != nullptr) FItem->SetSubject(FSubject->text().toStdString());
  if (FBody != nullptr) FItem->SetBody(FBody->toPlainText().toStdString());
  if (auto mail = std::dynamic_pointer_cast<outlook::MailItem>(FItem)) {
    // For a mail, To and Cc always exist when composing, because BuildMail creates them.
    mail->SetTo(FTo->text().toStdString());
    mail->SetCC(FCc->text().toStdString());
  } else if (auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(FItem)) {
    appointment->SetLocation(FLocation->text().toStdString());
    appointment->SetStart(EditedDate(FStart));
    appointment->SetEnd(EditedDate(FEnd));
  } else if (auto task = std::dynamic_pointer_cast<outlook::TaskItem>(FItem)) {
    task->SetStartDate(EditedDate(FStart));
    task->SetDueDate(EditedDate(FEnd));
    task->SetComplete(FComplete->isChecked());
  }
}

// Errors are swallowed so that typing never raises an error box.
void TInspectorWindow::ApplyFieldsQuietly() noexcept {
  try {
    ApplyFields();
  } catch (const std::exception&) {
    // Half-typed text; Send and Save apply the fields again and tell the user.
  }
}

void TInspectorWindow::Send() {
  auto mail = std::dynamic_pointer_cast<outlook::MailItem>(FItem);
  if (!mail) return;
  try {
    ApplyFields();
    // Send raises ItemSend, then closes the inspector (and so this window) unless cancelled.
    FClosing = true;
    mail->Send();
  } catch (const std::exception& error) {
    FClosing = false;
    ShowError(error);
    return;
  }
  // FClosed is set only if the inspector's close arrived during Send.
  if (FClosed) {
    close();
  } else {
    FClosing = false;  // a handler cancelled the send: the mail stays open
  }
}

// If the fields cannot be applied, the inspector stays open. close() runs only after the inspector
// closed, so closeEvent finds FClosed set and does not prompt.
void TInspectorWindow::SaveAndClose() {
  try {
    ApplyFields();
  } catch (const std::exception& error) {
    ShowError(error);
    return;
  }
  if (CloseInspector(outlook::olSave)) close();
}

// Returns true at once if the inspector is already closed. FClosing keeps the InspectorClose
// notification raised by Close from closing the window again. On failure the error is shown and
// false is returned.
bool TInspectorWindow::CloseInspector(int saveMode) {
  if (FClosed) return true;
  FClosing = true;
  try {
    FInspector->Close(saveMode);
  } catch (const std::exception& error) {
    FClosing = false;
    ShowError(error);
    return false;
  }
  FClosed = true;
  return true;
}

// When the inspector is closed from elsewhere, such as by an add-in, the window closes itself.
// During its own close, the caller closes the window instead.
void TInspectorWindow::InspectorClosed() {
  FClosed = true;
  if (!FClosing) close();
}

// FClosed is set whatever CloseInspector returns, so closeEvent accepts without a prompt. A
// failure is still shown to the user.
void TInspectorWindow::CloseDiscarding() {
  CloseInspector(outlook::olDiscard);
  FClosed = true;
  close();
}

// A close by the user prompts only after an edit. Yes applies the fields and saves, No discards,
// and Cancel or a dismissed prompt keeps the window open. If the inspector fails to close, the
// window also stays.
void TInspectorWindow::closeEvent(QCloseEvent* event) {
  if (FClosed) {
    event->accept();
    return;
  }
  int saveMode = outlook::olDiscard;
  if (FEdited) {
    const ui::ModalResult answer = ui::MessageDlg(
        "Do you want to save changes?", ui::PromptKind::Confirmation, ui::Buttons::YesNoCancel);
    if (answer == ui::ModalResult::Cancel || answer == ui::ModalResult::None) {
      event->ignore();
      return;
    }
    if (answer == ui::ModalResult::Yes) {
      try {
        ApplyFields();
      } catch (const std::exception& error) {
        ShowError(error);
        event->ignore();
        return;
      }
      saveMode = outlook::olSave;
    }
  }
  if (!CloseInspector(saveMode)) {
    event->ignore();
    return;
  }
  event->accept();
}

void TInspectorWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Outlook raises InspectorActivate each time the user brings an item's window to the front.
  if (event->type() != QEvent::ActivationChange || !isActiveWindow() || FClosed || FClosing) {
    return;
  }
  // Display raised the first activation already.
  if (!FActivatedOnce) {
    FActivatedOnce = true;
    return;
  }
  // A failing Activate is reported, and the window stays active.
  try {
    FInspector->Activate();
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

}  // namespace kavex::outlookhost
