#include "Look.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace qtui::look {

namespace {

constexpr char kCurrentLine[] = "velnorCurrentLine";
// Frames other than the current line's, in pixels: visible, and the same focused or not.
constexpr int kFrameWidth = 3;

double Luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

void DrawBorder(QPainter *painter, const QRect &r, int width, const QColor &colour)
{
    if (width <= 0)
        return;
    painter->fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
    painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
    painter->fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
    painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), colour);
}

// A solid triangle in the middle of the rectangle, half the text's height or more: Fusion's
// arrows are a few pixels whatever the print, and dim.
void DrawArrow(QPainter *painter, QStyle::PrimitiveElement element, const QRect &r, int textHeight,
               const QColor &colour)
{
    const qreal side = qMax(textHeight / 2, qMin(r.width(), r.height()) * 2 / 3);
    const QPointF c = QRectF(r).center();
    const qreal h = side / 2;
    QPolygonF arrow;
    switch (element) {
    case QStyle::PE_IndicatorArrowRight:
        arrow << QPointF(c.x() - h / 2, c.y() - h) << QPointF(c.x() + h / 2, c.y()) << QPointF(c.x() - h / 2, c.y() + h);
        break;
    case QStyle::PE_IndicatorArrowLeft:
        arrow << QPointF(c.x() + h / 2, c.y() - h) << QPointF(c.x() - h / 2, c.y()) << QPointF(c.x() + h / 2, c.y() + h);
        break;
    case QStyle::PE_IndicatorArrowDown:
        arrow << QPointF(c.x() - h, c.y() - h / 2) << QPointF(c.x() + h, c.y() - h / 2) << QPointF(c.x(), c.y() + h / 2);
        break;
    default:
        arrow << QPointF(c.x() - h, c.y() + h / 2) << QPointF(c.x() + h, c.y() + h / 2) << QPointF(c.x(), c.y() - h / 2);
        break;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(arrow);
    painter->restore();
}

// Fusion, with frames and buttons that show on black, a wide caret in its own colour and the
// current line's bright frame. Fusion alone draws its frames a shade darker than the window:
// on black, not at all.
class LookStyle : public QProxyStyle {
public:
    LookStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_TextCursorWidth:
            return CaretWidth(widget);
        case PM_DefaultFrameWidth:
            if (IsCurrentLine(widget))
                return qMax(4, widget->height() / 24);
            return kFrameWidth;
        case PM_MenuPanelWidth:
            return kFrameWidth;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_PanelLineEdit:
            painter->fillRect(option->rect, option->palette.base());
            if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option); frame && frame->lineWidth > 0)
                drawPrimitive(PE_FrameLineEdit, option, painter, widget);
            return;
        case PE_FrameLineEdit:
        case PE_Frame: {
            const int width = pixelMetric(PM_DefaultFrameWidth, option, widget);
            const bool bright = IsCurrentLine(widget) || (option->state & State_HasFocus);
            DrawBorder(painter, option->rect, width, bright ? kFrame : option->palette.text().color());
            return;
        }
        case PE_FrameMenu:
            DrawBorder(painter, option->rect, kFrameWidth, option->palette.windowText().color());
            return;
        case PE_PanelButtonCommand: {
            painter->fillRect(option->rect, option->palette.button());
            const bool focused = option->state & State_HasFocus;
            DrawBorder(painter, option->rect, focused ? 2 * kFrameWidth : kFrameWidth,
                       focused ? kFrame : option->palette.buttonText().color());
            return;
        }
        case PE_FrameFocusRect:
            return; // the bright frame shows the focus
        case PE_IndicatorCheckBox: {
            // A box in the text's colour, filled when on: Fusion's is a shade of the background.
            const QColor ink = option->palette.text().color();
            const int side = qMin(option->rect.width(), option->rect.height());
            const QRect box(option->rect.center() - QPoint(side / 2, side / 2), QSize(side, side));
            painter->fillRect(box, option->palette.base());
            DrawBorder(painter, box, qMax(2, side / 8), ink);
            if (option->state & State_On)
                painter->fillRect(box.adjusted(side / 4, side / 4, -side / 4, -side / 4), ink);
            return;
        }
        case PE_IndicatorArrowRight:
        case PE_IndicatorArrowLeft:
        case PE_IndicatorArrowDown:
        case PE_IndicatorArrowUp:
            DrawArrow(painter, element, option->rect, option->fontMetrics.height(), option->palette.buttonText().color());
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    // Fusion never shows a disabled menu item as highlighted, even where the menus let it be the
    // highlighted one: it is, in the highlight's colours with the text in grey.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *menuItem = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuItem && menuItem && (option->state & State_Selected) && !(option->state & State_Enabled)) {
            QStyleOptionMenuItem item(*menuItem);
            item.state |= State_Enabled;
            item.palette.setCurrentColorGroup(QPalette::Active);
            item.palette.setColor(QPalette::Highlight, kBlock);
            item.palette.setColor(QPalette::HighlightedText, kDisabledOnBlock);
            QProxyStyle::drawControl(element, &item, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Fusion draws a menu's check column wider with taller items than it measures them:
        // without the room, large print would be cut short ("Help In...uctions").
        if (type == CT_MenuItem)
            result.rwidth() += result.height();
        return result;
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0; // dark icons on black tell nothing
        // A disabled item of a drop-down menu can be highlighted, as on the classic desktop,
        // instead of being skipped: the item narrated is then always the one Enter acts on (on a
        // disabled one, nothing), and it is said to be unavailable. The bar still skips a
        // disabled title, which has no menu to open.
        if (hint == SH_Menu_AllowActiveAndDisabled && qobject_cast<const QMenu *>(widget))
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QDialog *>(widget))
            widget->installEventFilter(this);
        // An input box's prompt wraps rather than making the box wider than the screen.
        if (auto *label = qobject_cast<QLabel *>(widget); label && qobject_cast<QInputDialog *>(label->parentWidget()))
            label->setWordWrap(true);
    }
    using QProxyStyle::polish;

    void unpolish(QWidget *widget) override
    {
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QDialog *>(widget))
            widget->removeEventFilter(this);
        QProxyStyle::unpolish(widget);
    }
    using QProxyStyle::unpolish;

protected:
    // Qt draws a line box's caret by inverting what is under it: yellow text would turn it
    // blue and the white block black. Over Qt's caret goes one in the caret's own colour,
    // steady, where Qt put its own (its rectangle reaches 5 pixels left of the caret).
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return QProxyStyle::eventFilter(watched, event);
        // A box stands on the window behind it (black on black) with a frame of its own.
        if (auto *dialog = qobject_cast<QDialog *>(watched)) {
            QPainter painter(dialog);
            DrawBorder(&painter, dialog->rect(), kFrameWidth, dialog->palette().windowText().color());
            return false;
        }
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit || !edit->hasFocus() || edit->isReadOnly())
            return false;
        static_cast<QObject *>(edit)->event(event);
        const QRect around = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QPainter painter(edit);
        painter.fillRect(QRect(around.x() + 5, around.y(), CaretWidth(edit), around.height() - 1), kCaret);
        return true;
    }
};

QPalette LookPalette()
{
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? kDisabledText : kText;
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                               QPalette::Button, QPalette::ToolTipBase, QPalette::Light,
                                               QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
            palette.setColor(group, role, kBackground);
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                               QPalette::ToolTipText, QPalette::BrightText, QPalette::PlaceholderText})
            palette.setColor(group, role, text);
        palette.setColor(group, QPalette::Highlight, kBlock);
        palette.setColor(group, QPalette::HighlightedText, kBlockText);
        palette.setColor(group, QPalette::Link, kFrame);
    }
    return palette;
}

void SetTextPixels(int pixels, bool bold = true)
{
    QFont font = QApplication::font();
    font.setBold(bold);
    font.setPixelSize(pixels);
    QApplication::setFont(font);
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

void ApplyToApplication()
{
    QApplication::setStyle(new LookStyle);
    QApplication::setPalette(LookPalette());
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    SetTextPixels(qMax(kLeastTextPixels, static_cast<int>(std::lround(kTextTwips * dpi / 1440.0))));
}

void FitTextToWidth(const QMenuBar *bar, int width)
{
    // Smaller bold print first, then plain print from the start size (narrower on a small screen).
    const int start = TextPixels();
    for (const bool bold : {true, false})
        for (int pixels = start; pixels >= kLeastTextPixels; --pixels) {
            SetTextPixels(pixels, bold);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
            if (bar->sizeHint().width() <= width)
                return;
        }
}

int TextPixels() { return QApplication::font().pixelSize(); }

int CaretWidth(const QWidget *box)
{
    const int pixels = box ? QFontInfo(box->font()).pixelSize() : kLeastTextPixels;
    return qMax(4, pixels / 12);
}

void ShowAsCurrentLine(QLineEdit *box)
{
    box->setProperty(kCurrentLine, true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, kText);
    box->setPalette(palette);
}

void ShowAsNeighbourLine(QLineEdit *box)
{
    box->setProperty(kCurrentLine, false);
    QPalette palette = box->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, kNeighbourText);
    box->setPalette(palette);
}

bool IsCurrentLine(const QWidget *widget) { return widget && widget->property(kCurrentLine).toBool(); }

void WidenForReading(QMessageBox *box)
{
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QScreen *screen = box->parentWidget() ? box->parentWidget()->screen() : box->screen();
    const int most = screen->availableGeometry().width() * 8 / 10;
    // The text's own width, its indent and margins, and a character to spare for rounding.
    const QFontMetrics metrics(label->font());
    const QMargins margins = label->contentsMargins();
    const int whole = metrics.horizontalAdvance(box->text()) + qMax(0, label->indent()) + margins.left() +
                      margins.right() + metrics.averageCharWidth();
    label->setMinimumWidth(qMin(most, whole));
}

} // namespace qtui::look
