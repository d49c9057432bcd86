// Takes and measures screenshots for the end-to-end look checks: text rows (ink height, the
// colours behind and of the text, their contrast), the framed boxes of a window and a caret.
//
//   velnor_look_probe shot FILE.png                  the whole screen of $DISPLAY
//   velnor_look_probe text FILE.png X Y W H          one "row" line per row of text in the rectangle
//   velnor_look_probe boxes FILE.png X Y W H         one "box" line per framed box, with its text
//   velnor_look_probe caret A.png B.png X Y W H      the caret in A: what differs from B
//   velnor_look_probe contrast RRGGBB RRGGBB         the contrast ratio of two colours (WCAG 2)
//
// Contrast follows WCAG 2 (relative luminance of sRGB), written here afresh rather than taken
// from the program, so that the check does not share the program's mistakes.

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double Channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QRgb c) { return 0.2126 * Channel(qRed(c)) + 0.7152 * Channel(qGreen(c)) + 0.0722 * Channel(qBlue(c)); }

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

QString Hex(QRgb c) { return QString::asprintf("%02x%02x%02x", qRed(c), qGreen(c), qBlue(c)); }

QRgb Pixel(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xffffff; }

// The most frequent colour in the rectangle, leaving out those in `except`.
QRgb Commonest(const QImage &image, const QRect &r, const std::vector<QRgb> &except = {}, int *count = nullptr)
{
    QHash<QRgb, int> seen;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++seen[Pixel(image, x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (std::find(except.begin(), except.end(), it.key()) != except.end())
            continue;
        if (it.value() > most)
            best = it.key(), most = it.value();
    }
    if (count)
        *count = most;
    return best;
}

struct Row {
    int top, ink;
    QRgb background, text;
};

// Rows of text: runs of pixel rows with anything but the rectangle's background. Frames are
// left out: columns busy nearly all the way down, and rows of one colour all the way across
// (also a highlight bar's rows above and below its text, so that the text is measured). A run
// a few pixels high is a rule (an underline, a frame's edge), not text. In each run, the
// commonest colour is what the text stands on (a highlighted item's bar, or the background),
// the next commonest the text; the ink runs from the first to the last pixel row nearer the
// text's colour than halfway.
std::vector<Row> TextRows(const QImage &image, const QRect &r)
{
    const QRgb background = Commonest(image, r);
    std::vector<int> columns;
    for (int x = r.left(); x <= r.right(); ++x) {
        int busy = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            busy += Pixel(image, x, y) != background;
        if (busy < r.height() * 9 / 10)
            columns.push_back(x);
    }
    auto busy = [&](int row) {
        QHash<QRgb, int> seen;
        bool any = false;
        for (int x : columns) {
            const QRgb c = Pixel(image, x, row);
            any = any || c != background;
            ++seen[c];
        }
        if (!any)
            return false;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.key() != background && it.value() + 1 >= static_cast<int>(columns.size()))
                return false; // an edge, or a bar with nothing on this row
        return true;
    };
    std::vector<Row> rows;
    int y = r.top();
    while (y <= r.bottom()) {
        if (!busy(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y <= r.bottom() && busy(y))
            ++y;
        QHash<QRgb, int> seen;
        for (int row = top; row < y; ++row)
            for (int x : columns)
                ++seen[Pixel(image, x, row)];
        QRgb behind = 0, text = 0;
        int most = -1, next = -1;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            if (it.value() > most) {
                text = behind, next = most;
                behind = it.key(), most = it.value();
            } else if (it.value() > next) {
                text = it.key(), next = it.value();
            }
        }
        if (next <= 0)
            continue;
        const int half = Distance(text, behind) / 2;
        int first = -1, last = -1;
        for (int row = top; row < y; ++row)
            for (int x : columns)
                if (Distance(Pixel(image, x, row), text) < half) {
                    if (first < 0)
                        first = row;
                    last = row;
                    break;
                }
        if (first >= 0)
            rows.push_back({top, last - first + 1, behind, text});
    }
    return rows;
}

void PrintRows(const std::vector<Row> &rows, const char *indent)
{
    for (const Row &row : rows)
        std::printf("%s%s top=%d ink=%d background=%s text=%s contrast=%.2f\n", indent, row.ink < 6 ? "rule" : "row", row.top, row.ink,
                    qPrintable(Hex(row.background)), qPrintable(Hex(row.text)), Contrast(row.background, row.text));
}

// A horizontal edge: pixel rows where one colour, not the background, runs over most of the
// rectangle's width.
struct Edge {
    int top, thickness, left, right;
    QRgb colour;
};

std::vector<Edge> Edges(const QImage &image, const QRect &r, QRgb background)
{
    std::vector<Edge> edges;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int runStart = r.left(), bestStart = 0, bestLength = 0;
        for (int x = r.left() + 1; x <= r.right() + 1; ++x)
            if (x > r.right() || Pixel(image, x, y) != Pixel(image, runStart, y)) {
                if (x - runStart > bestLength && Pixel(image, runStart, y) != background)
                    bestStart = runStart, bestLength = x - runStart;
                runStart = x;
            }
        if (bestLength < r.width() * 6 / 10)
            continue;
        const QRgb colour = Pixel(image, bestStart, y);
        if (!edges.empty() && edges.back().top + edges.back().thickness == y && edges.back().colour == colour)
            ++edges.back().thickness;
        else
            edges.push_back({y, 1, bestStart, bestStart + bestLength - 1, colour});
    }
    return edges;
}

int Shot(const char *file)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(file)))
        return 1;
    return 0;
}

int Boxes(const QImage &image, const QRect &r)
{
    const QRgb background = Commonest(image, r);
    const std::vector<Edge> edges = Edges(image, r, background);
    // A box is a top edge and the next edge of the same colour below it.
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const Edge &top = edges[i], &bottom = edges[i + 1];
        if (top.colour != bottom.colour)
            continue;
        const int inset = top.thickness + 2;
        const QRect inside(top.left + inset, top.top + inset, top.right - top.left + 1 - 2 * inset,
                           bottom.top - top.top - inset - 2);
        std::printf("box top=%d bottom=%d frame=%s thickness=%d frame_contrast=%.2f\n", top.top,
                    bottom.top + bottom.thickness - 1, qPrintable(Hex(top.colour)), top.thickness,
                    Contrast(top.colour, background));
        if (inside.isValid())
            PrintRows(TextRows(image, inside), "  ");
        ++i;
    }
    return 0;
}

int Caret(const QImage &a, const QImage &b, const QRect &r)
{
    // The columns where the two differ, in runs; the first run is the caret in A.
    std::vector<int> columns;
    int top = r.bottom(), bottom = r.top();
    for (int x = r.left(); x <= r.right(); ++x) {
        bool differs = false;
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Pixel(a, x, y) != Pixel(b, x, y)) {
                differs = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (differs)
            columns.push_back(x);
    }
    if (columns.empty()) {
        std::printf("caret none\n");
        return 1;
    }
    size_t run = 1;
    while (run < columns.size() && columns[run] == columns[run - 1] + 1)
        ++run;
    QHash<QRgb, int> seen;
    for (size_t i = 0; i < run; ++i)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Pixel(a, columns[i], y) != Pixel(b, columns[i], y))
                ++seen[Pixel(a, columns[i], y)];
    QRgb colour = 0;
    int most = -1;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > most)
            colour = it.key(), most = it.value();
    std::printf("caret left=%d width=%d height=%d colour=%s\n", columns[0], static_cast<int>(run), bottom - top + 1,
                qPrintable(Hex(colour)));
    return 0;
}

QRect RectFrom(char **argv) { return QRect(atoi(argv[0]), atoi(argv[1]), atoi(argv[2]), atoi(argv[3])); }

QImage Load(const char *file)
{
    QImage image(QString::fromLocal8Bit(file));
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", file);
        std::exit(2);
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    const QString command = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (command == QLatin1String("shot") && argc == 3) {
        QGuiApplication app(argc, argv);
        return Shot(argv[2]);
    }
    if (command == QLatin1String("contrast") && argc == 4) {
        std::printf("%.2f\n", Contrast(QString::fromLatin1(argv[2]).toUInt(nullptr, 16),
                                       QString::fromLatin1(argv[3]).toUInt(nullptr, 16)));
        return 0;
    }
    if (command == QLatin1String("text") && argc == 7) {
        const QImage image = Load(argv[2]);
        PrintRows(TextRows(image, RectFrom(argv + 3).intersected(image.rect())), "");
        return 0;
    }
    if (command == QLatin1String("boxes") && argc == 7) {
        const QImage image = Load(argv[2]);
        return Boxes(image, RectFrom(argv + 3).intersected(image.rect()));
    }
    if (command == QLatin1String("caret") && argc == 8) {
        const QImage a = Load(argv[2]), b = Load(argv[3]);
        return Caret(a, b, RectFrom(argv + 4).intersected(a.rect()));
    }
    std::fprintf(stderr, "usage: see the top of LookProbe.cpp\n");
    return 2;
}
