#include "editor/VirtualKeys.h"

#include <QString>
#include <Qt>
#include <utility>

namespace editor {

namespace {

// Qt keys and the virtual-key codes they give; where several Qt keys give one code, the
// unshifted key comes first.
const std::pair<int, int> kKeyTable[] = {
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},          {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},       {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},       {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},      {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},         {Qt::Key_Home, 36},        {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},          {Qt::Key_Right, 39},       {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},       {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},        {Qt::Key_Menu, 93},        {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // Shifted digits are the digit keys.
    {Qt::Key_ParenRight, 48},  {Qt::Key_Exclam, 49},      {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51},  {Qt::Key_Dollar, 52},      {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54}, {Qt::Key_Ampersand, 55},   {Qt::Key_Asterisk, 56},
    {Qt::Key_ParenLeft, 57},
    // The punctuation keys, plain and shifted.
    {Qt::Key_Semicolon, 186},  {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},      {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},    {Qt::Key_Slash, 191},      {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},  {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},  {Qt::Key_Backslash, 220},  {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

} // namespace

int VirtualKeyFromQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // same codes
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const auto &[qt, vk] : kKeyTable)
        if (qt == qtKey)
            return vk;
    return 0;
}

int QtKeyFromVirtualKey(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk; // same codes
    if (vk >= 112 && vk < 112 + 24)
        return Qt::Key_F1 + (vk - 112);
    for (const auto &[qt, code] : kKeyTable)
        if (code == vk)
            return qt;
    return 0;
}

int ShiftStateFromQt(int qtModifiers, int qtKey, bool press)
{
    int bits = 0;
    if (qtModifiers & Qt::ShiftModifier)
        bits |= ShiftBit;
    if (qtModifiers & Qt::ControlModifier)
        bits |= CtrlBit;
    if (qtModifiers & Qt::AltModifier)
        bits |= AltBit;
    const std::pair<int, int> own[] = {{Qt::Key_Shift, ShiftBit}, {Qt::Key_Control, CtrlBit}, {Qt::Key_Alt, AltBit}};
    for (const auto &[key, bit] : own)
        if (qtKey == key)
            bits = press ? (bits | bit) : (bits & ~bit);
    return bits;
}

} // namespace editor

namespace editor {

int VirtualKeyForCharacter(QChar c)
{
    // Qt's key values for the printable ASCII characters are their upper-case codes.
    const char16_t u = c.toUpper().unicode();
    if (u >= 0x20 && u < 0x7f)
        return VirtualKeyFromQtKey(u);
    return 0; // a character no US key types: it goes in with no key code, as a composed one
}

int ShiftForCharacter(QChar c)
{
    static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    return c.isUpper() || shifted.contains(c) ? ShiftBit : 0;
}

} // namespace editor
