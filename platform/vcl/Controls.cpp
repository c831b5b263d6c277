// Form-level notifications, accelerators and virtual-key codes.
#include "Controls.h"

#include "Forms.h"

#include <QKeyEvent>

// Translates Qt key events into Windows virtual-key codes, matches typed characters against
// caption accelerators, and carries form-level notifications down a widget tree. The walk goes
// depth first from the given parent until a handler answers true. Dialog keys and characters
// report that answer to the caller; the focus notification drops it. Apart from constant lookup
// tables, nothing is kept between calls.
TCustomForm *GetParentForm(const QWidget *Control)
{
    if (!Control)
        return nullptr;
    return qobject_cast<TCustomForm *>(Control->window());
}

bool CanFocus(const QWidget *Control)
{
    const TCustomForm *form = GetParentForm(Control);
    if (!form)
        return false;
    if (Control == form)
        return true;
    // Both tests are relative to the form, so a control can pass while the form itself is still
    // hidden or disabled.
    return Control->isVisibleTo(form) && Control->isEnabledTo(form);
}

namespace {

// Finds the first single "&" with a character after it: "Cut && &Paste" skips the pair and gives
// P. A trailing "&" counts for nothing, and a null QChar means no accelerator.
QChar HotkeyOf(const QString &Caption)
{
    for (int i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != u'&')
            continue;
        if (Caption[i + 1] == u'&') {
            ++i;  // "&&" is a literal ampersand
            continue;
        }
        return Caption[i + 1];
    }
    return QChar();
}

bool IsLatinLetter(QChar C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

// X11 key codes are evdev codes + 8; the table gives the virtual key of the
// physical key, whatever layout is active.
quint16 FromX11KeyCode(quint32 Code)
{
    // evdev numbers the Q key 16, so X11 reports 24 and the entry gives 'Q'. A key not listed
    // gives 0, which sends VirtualKeyOf on to Qt's key code.
    static const struct
    {
        quint8 Code;
        quint16 Vk;
    } table[] = {
        {9, VK_ESCAPE},   {22, 0x08}, {23, VK_TAB}, {36, VK_RETURN}, {104, VK_RETURN}, {65, VK_SPACE}, {118, VK_INSERT},
        {119, VK_DELETE}, {10, '1'},  {11, '2'},    {12, '3'},       {13, '4'},        {14, '5'},      {15, '6'},
        {16, '7'},        {17, '8'},  {18, '9'},    {19, '0'},       {24, 'Q'},        {25, 'W'},      {26, 'E'},
        {27, 'R'},        {28, 'T'},  {29, 'Y'},    {30, 'U'},       {31, 'I'},        {32, 'O'},      {33, 'P'},
        {38, 'A'},        {39, 'S'},  {40, 'D'},    {41, 'F'},       {42, 'G'},        {43, 'H'},      {44, 'J'},
        {45, 'K'},        {46, 'L'},  {52, 'Z'},    {53, 'X'},       {54, 'C'},        {55, 'V'},      {56, 'B'},
        {57, 'N'},        {58, 'M'},  {34, 0xDB},   {35, 0xDD},      {47, 0xBA},       {48, 0xDE},     {49, 0xC0},
        {59, 0xBC},       {60, 0xBE},
    };
    for (const auto &entry : table)
        if (entry.Code == Code)
            return entry.Vk;
    return 0;
}

// The keys that type the Cyrillic letters on the Ukrainian layout.
quint16 FromUkrainianLetter(char32_t Upper)
{
    static const struct
    {
        char32_t Letter;
        quint16 Vk;
    } table[] = {
        {U'Й', 'Q'},  {U'Ц', 'W'},  {U'У', 'E'},  {U'К', 'R'},  {U'Е', 'T'},  {U'Н', 'Y'}, {U'Г', 'U'},
        {U'Ш', 'I'},  {U'Щ', 'O'},  {U'З', 'P'},  {U'Х', 0xDB}, {U'Ї', 0xDD}, {U'Ф', 'A'}, {U'І', 'S'},
        {U'В', 'D'},  {U'А', 'F'},  {U'П', 'G'},  {U'Р', 'H'},  {U'О', 'J'},  {U'Л', 'K'}, {U'Д', 'L'},
        {U'Ж', 0xBA}, {U'Є', 0xDE}, {U'Я', 'Z'},  {U'Ч', 'X'},  {U'С', 'C'},  {U'М', 'V'}, {U'И', 'B'},
        {U'Т', 'N'},  {U'Ь', 'M'},  {U'Б', 0xBC}, {U'Ю', 0xBE}, {U'Ґ', 0xC0},
    };
    for (const auto &entry : table)
        if (entry.Letter == Upper)
            return entry.Vk;
    return 0;
}

// Asks a handler before its children; one that answers false still has its own children asked.
template <typename Send>
bool Broadcast(QWidget *Parent, const Send &send)
{
    if (!Parent)
        return false;
    const QObjectList children = Parent->children();
    for (QObject *child : children) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        // Child windows, such as a form whose parent is this one, are left out with everything on
        // them.
        if (widget->isWindow())
            continue;
        // The handler class is no QObject, so qobject_cast could not find it beside QWidget.
        if (auto *handler = dynamic_cast<TDialogMessageHandler *>(widget)) {
            if (send(handler))
                return true;
        }
        if (Broadcast(widget, send))
            return true;
    }
    return false;
}

}  // namespace

bool IsAccel(QChar Char, const QString &Caption)
{
    const QChar hotkey = HotkeyOf(Caption);
    // Without this, a null Char would match a caption that has no accelerator.
    if (hotkey.isNull())
        return false;
    if (hotkey == Char)
        return true;
    return IsLatinLetter(hotkey) && IsLatinLetter(Char) && hotkey.toLower() == Char.toLower();
}

quint16 VirtualKeyOf(const QKeyEvent *Event)
{
    // The physical key goes first so that it keeps its code under any layout; an event without a
    // scan code, or with one outside the table, falls through.
    if (const quint32 code = Event->nativeScanCode())
        if (const quint16 vk = FromX11KeyCode(code))
            return vk;
    const int key = Event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return quint16(key);
    // The function keys run on from 0x70, so F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return quint16(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    default: break;
    }
    // Qt's key code for a Cyrillic letter is its Unicode value: 0x424 is Ф and gives 'A'. The
    // table holds capitals only, hence toUpper.
    if (key >= 0x400 && key <= 0x4FF)
        return FromUkrainianLetter(QChar(key).toUpper().unicode());
    return 0;
}

bool BroadcastDialogKey(QWidget *Parent, quint16 Key, Qt::KeyboardModifiers Shift)
{
    return Broadcast(Parent, [&](TDialogMessageHandler *h) { return h->CMDialogKey(Key, Shift); });
}

bool BroadcastDialogChar(QWidget *Parent, QChar Char, Qt::KeyboardModifiers Shift)
{
    return Broadcast(Parent, [&](TDialogMessageHandler *h) { return h->CMDialogChar(Char, Shift); });
}

// A true answer ends the walk here too, so a handler must answer false if the controls after it
// are to hear of the change.
void BroadcastFocusChanged(QWidget *Parent, QWidget *Focused)
{
    Broadcast(Parent, [&](TDialogMessageHandler *h) { return h->CMFocusChanged(Focused); });
}
