/*
 * Builds small book files in memory for tests. Zip packs named entries through libzip into a
 * growable buffer source and reads the finished archive back as bytes. Pdf writes a minimal PDF
 * 1.4 by hand: it numbers objects by their place in a vector, reserves the catalog and page tree
 * first, and fills them in once the page and outline object numbers are known. It then writes each
 * object while recording its byte offset for the cross-reference table and trailer. PdfText places
 * one run of text on a page, PdfOptions adds an outline, a document title and an encryption
 * dictionary, and PdfEscape protects literal strings.
 */
#pragma once
// Small books made by the tests: zips (EPUB) through libzip, and PDFs written object by object,
// with text at chosen places, an outline, and optionally a password's lock.

#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>
#include <zip.h>

namespace fixtures {

// A zip of (name, content) entries in order, the first stored and the rest deflated, as an
// EPUB's are.
inline QByteArray Zip(const std::vector<std::pair<std::string, std::string>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // An extra reference on the buffer source keeps it alive past zip_close, which releases the
    // sources it holds; after the close, the buffer holds the written archive.
    zip_source_keep(buffer);
    bool first = true;
    for (const auto &[name, content] : entries) {
        // The buffer source neither copies nor frees content, so the entries must stay alive until
        // zip_close writes the archive.
        zip_source_t *data = zip_source_buffer(zip, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        // Only the first entry is stored uncompressed, so an EPUB's mimetype entry placed first
        // stays readable as plain bytes.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), first ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        first = false;
    }
    zip_close(zip);
    QByteArray bytes;
    zip_source_open(buffer);
    char chunk[4096];
    // Reads 4096-byte chunks until zip_source_read returns 0 at the end, or -1 on an error.
    for (zip_int64_t got; (got = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<qsizetype>(got));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

struct PdfText {
    double x, y; // from the page's bottom left, in points
    double size;
    std::string text;
};

struct PdfOptions {
    std::vector<std::pair<std::string, int>> outline; // title, page (from 0)
    bool locked = false;                              // a user password nobody knows
    std::string title;
};

// Backslash-escapes parentheses and backslashes, which would otherwise end or break a PDF literal
// string: a(b) becomes a\(b\).
inline std::string PdfEscape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A PDF of Letter pages in Helvetica.
inline QByteArray Pdf(const std::vector<std::vector<PdfText>> &pages, const PdfOptions &options = {})
{
    // objects[i] is object i + 1, and add returns the new object's number. Catalog is 1, page tree
    // 2 and font 3, so with one page the content stream is 4 and the page is 5.
    std::vector<std::string> objects; // object n + 1
    auto add = [&](const std::string &body) {
        objects.push_back(body);
        return static_cast<int>(objects.size());
    };
    const int catalog = add(""), pagesObj = add(""), font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::vector<int> pageObjs;
    for (const auto &page : pages) {
        std::string content;
        for (const PdfText &t : page)
            content += "BT /F1 " + std::to_string(t.size) + " Tf " + std::to_string(t.x) + " " + std::to_string(t.y) +
                       " Td (" + PdfEscape(t.text) + ") Tj ET\n";
        // /Length counts every byte of content, including the final newline of each text line.
        const int stream = add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        pageObjs.push_back(add("<< /Type /Page /Parent " + std::to_string(pagesObj) +
                               " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) +
                               " 0 R >> >> /Contents " + std::to_string(stream) + " 0 R >>"));
    }
    std::string kids;
    for (int p : pageObjs)
        kids += std::to_string(p) + " 0 R ";
    // The page tree is filled in only now, once every page's object number is known.
    objects[pagesObj - 1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageObjs.size()) + " >>";
    std::string outlines;
    if (!options.outline.empty()) {
        const int root = add("");
        // The outline items will take consecutive numbers right after the root, so Prev and Next
        // can be written before they exist: with root 7 and two items, the items are 8 and 9.
        const int firstItem = static_cast<int>(objects.size()) + 1;
        const int n = static_cast<int>(options.outline.size());
        for (int i = 0; i < n; ++i) {
            const auto &[title, page] = options.outline[static_cast<size_t>(i)];
            // page is an index from 0 into pageObjs, so it must be below the number of pages.
            std::string item = "<< /Title (" + PdfEscape(title) + ") /Parent " + std::to_string(root) + " 0 R /Dest [" +
                               std::to_string(pageObjs[static_cast<size_t>(page)]) + " 0 R /XYZ 0 792 0]";
            if (i > 0)
                item += " /Prev " + std::to_string(firstItem + i - 1) + " 0 R";
            if (i + 1 < n)
                item += " /Next " + std::to_string(firstItem + i + 1) + " 0 R";
            add(item + " >>");
        }
        // The root is filled in after its items so that First, Last and Count can name them.
        objects[root - 1] = "<< /Type /Outlines /First " + std::to_string(firstItem) + " 0 R /Last " +
                            std::to_string(firstItem + n - 1) + " 0 R /Count " + std::to_string(n) + " >>";
        outlines = " /Outlines " + std::to_string(root) + " 0 R";
    }
    objects[catalog - 1] = "<< /Type /Catalog /Pages " + std::to_string(pagesObj) + " 0 R" + outlines + " >>";
    // 0 means absent, since object numbers start at 1.
    int info = 0, encrypt = 0;
    if (!options.title.empty())
        info = add("<< /Title (" + PdfEscape(options.title) + ") >>");
    if (options.locked) // keys that no empty password opens
        encrypt = add("<< /Filter /Standard /V 1 /R 2 /O <" + std::string(64, 'A') + "> /U <" + std::string(64, 'B') +
                      "> /P -4 >>");

    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before each object is written, because the xref table gives where
        // each "n 0 obj" begins.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // The table starts at object 0, whose free entry comes first, so it has one more entry than
    // there are objects.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[21];
        // Each entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a
        // space, n, a space and a newline. The 21-byte buffer also holds the terminating NUL.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + std::to_string(catalog) + " 0 R";
    if (info)
        out += " /Info " + std::to_string(info) + " 0 R";
    if (encrypt)
        out += " /Encrypt " + std::to_string(encrypt) + " 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>]";
    // startxref gives the byte offset of the xref keyword, where a reader starts parsing.
    out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return QByteArray::fromStdString(out);
}

} // namespace fixtures
