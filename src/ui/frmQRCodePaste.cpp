// The paste window of the endpoint settings code.
#include "src/ui/frmQRCodePaste.h"

#include "src/ui/untFormStyle.h"
#include "ui_frmQRCodePaste.h"

namespace kavex {

// The generated form builds the child widgets first; the fixed size then keeps that layout, and
// focus starts in the memo so a paste lands there without a click.
TUIQRCodePaste::TUIQRCodePaste(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TUIQRCodePaste>()) {
  ui->setupUi(this);
  setObjectName("TUIQRCodePaste");
  setFont(TahomaFont());
  setFixedSize(476, 221);
  ui->mmoQRCode->setFocus();
}

TUIQRCodePaste::~TUIQRCodePaste() = default;

// Read from the memo whether the window closed with OK or not; QString::toStdString gives the text
// as UTF-8.
std::string TUIQRCodePaste::Text() const { return ui->mmoQRCode->toPlainText().toStdString(); }

}  // namespace kavex
