#pragma once
// Plain text on paper: no layout of our own, the printer object breaks the pages.

#include <QString>

class QPrinter;

namespace qtui {

// Prints text (lines ended by CR LF) as one job on printer.
void PrintPlainText(QPrinter &printer, const QString &text);
// The system's default printer; false, with nothing printed, when there is none.
bool PrintOnDefaultPrinter(const QString &text);
// The same text into a PDF file.
bool PrintToPdf(const QString &path, const QString &text);

} // namespace qtui
