/*
 * Prints plain text through a QTextDocument, which lays it out and breaks the pages. One wrapper
 * sends it to the system's default printer, the other to a PDF file.
 */
#include "Printing.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace qtui {

void PrintPlainText(QPrinter &printer, const QString &text)
{
    QString plain = text;
    // Lines arrive ended by CR LF, and each pair becomes one LF before the document gets the text.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QTextDocument document;
    document.setPlainText(plain);
    document.print(&printer);
}

bool PrintOnDefaultPrinter(const QString &text)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info);
    // A default printer can be named and still fail to open; then nothing is printed.
    if (!printer.isValid())
        return false;
    PrintPlainText(printer, text);
    return true;
}

bool PrintToPdf(const QString &path, const QString &text)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PrintPlainText(printer, text);
    return true;
}

} // namespace qtui
