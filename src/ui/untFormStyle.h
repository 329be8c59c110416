// The look the dialogs share: the system's font and the facade's Windows colours.
#pragma once

#include <cstdint>

class QColor;
class QFont;
class QIcon;
class QWidget;

namespace kavex {

// A Windows colour value (0x00BBGGRR) as Qt's colour.
QColor WindowsColor(std::uint32_t pColorRef);

// Segoe UI at 13 pixels when installed, else a font of close metrics (Selawik, Open Sans).
QFont SystemDialogFont();

// Tahoma at 11 pixels, or the system's dialog font family where Tahoma is not installed (the
// small windows of the add-in).
QFont TahomaFont();

// Font and background of a dialog or panel; the background fills the widget.
void ApplyDialogFont(QWidget& pWidget);
void ApplyBackground(QWidget& pWidget, std::uint32_t pColorRef);
// The search boxes' magnifier.
QIcon SearchIcon();
// The task panes' flat buttons: the timer's Start, Stop and Reset, and Clear Classification.
enum class TPaneGlyph { Start, Stop, Reset, Clear };
QIcon PaneGlyphIcon(TPaneGlyph pGlyph);

// The base of a read-only information box.
void ApplyInfoBoxColor(QWidget& pWidget, std::uint32_t pColorRef);

}  // namespace kavex
