// The Outlook form base: caption and the inspector it belongs to.
#include "platform/addinhost/qt/OlForm.h"

#include "platform/outlook/Inspector.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/ui/CrashReporter.h"

namespace kavex::platform::addinhost {

TadxOlForm::TadxOlForm(QWidget* parent) : QWidget(parent) {}

TadxOlForm::~TadxOlForm() = default;

void TadxOlForm::SetCaption(const std::string& caption) {
  // Like the ribbon setters, it emits nothing when the caption is unchanged.
  if (caption == FCaption) return;
  FCaption = caption;
  emit CaptionChanged(QString::fromStdString(caption));
}

void TadxOlForm::RunHandler(const std::function<void()>& handler) noexcept {
  // When the forms manager has set FDispatch, the handler runs through it. Otherwise errors are
  // caught here, since an exception leaving this noexcept function would end the program.
  if (FDispatch) {
    FDispatch(handler);
    return;
  }
  try {
    handler();
  } catch (...) {
    ui::ReportUnhandledError(std::current_exception());
  }
}

}  // namespace kavex::platform::addinhost
