#pragma once
// How Velnor looks, in one place: large bold print, yellow on black, for users with low vision.
// Every widget takes the application's palette, font and style from here: the line boxes, the
// menu bar and menus, the message and input boxes and the browser's lists alike.

#include <QColor>

class QLineEdit;
class QMenuBar;
class QMessageBox;
class QWidget;

namespace qtui::look {

inline const QColor kBackground{0x00, 0x00, 0x00};
inline const QColor kText{0xff, 0xff, 0x00};
// The lines above and below the current line: dimmer, still easily read (7.5 : 1).
inline const QColor kNeighbourText{0xa0, 0xa0, 0x00};
inline const QColor kDisabledText{0xa0, 0xa0, 0xa0};
// The painted block and a highlighted menu item or list entry.
inline const QColor kBlock{0xff, 0xff, 0xff};
inline const QColor kBlockText{0x00, 0x00, 0x00};
// A disabled menu item's text when it is the highlighted one (10 : 1 on the block's white).
inline const QColor kDisabledOnBlock{0x40, 0x40, 0x40};
// Where the user is: the current line's frame, a focused button or list.
inline const QColor kFrame{0x00, 0xff, 0xff};
// The caret: apart from the text, the block, the frame and the background (>= 3 : 1 to each).
inline const QColor kCaret{0xe0, 0x00, 0xe0};

// Text of menus and boxes is never smaller than this, in pixels (the line boxes' is larger).
constexpr int kLeastTextPixels = 24;
// ... and starts this large, in twips (30 pixels at 96 dpi), shrinking only to keep the whole
// menu bar on the screen.
constexpr int kTextTwips = 450;

// The contrast ratio of two colours, 1 to 21, as WCAG 2 defines it.
double ContrastRatio(const QColor &a, const QColor &b);

// Sets the application's style, palette and font; once, before any widget is made (a style set
// later leaves the menu bar's Alt+letter keys dead).
void ApplyToApplication();

// The largest text, down to kLeastTextPixels, bold if it can be, with which the menu bar fits
// in the width given.
void FitTextToWidth(const QMenuBar *bar, int width);

// The text size of menus and boxes now, in pixels.
int TextPixels();

// The caret's width for a box of this font: wider with larger print.
int CaretWidth(const QWidget *box);

// Marks the current line (bright frame, full-strength text) or a neighbour (dimmer text).
void ShowAsCurrentLine(QLineEdit *box);
void ShowAsNeighbourLine(QLineEdit *box);
bool IsCurrentLine(const QWidget *widget);

// A long message (a help page) wraps across most of the screen, so the box stays on it.
void WidenForReading(QMessageBox *box);

} // namespace qtui::look
