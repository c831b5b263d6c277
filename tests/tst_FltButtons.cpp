// Tests of the flat push button, its base and the frame drawing routines.
#include "FltButtons.h"

#include "Forms.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VclTest.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>

namespace {

// A colour of its own for every system colour, so pixels tell which one was drawn.
const QColor cFace(200, 200, 200), cHighlight(255, 255, 0), cShadow(0, 0, 255), c3DLight(0, 255, 255),
    c3DDkShadow(128, 0, 0), cBtnText(0, 128, 0), cGrayText(255, 0, 255), cWindow(250, 250, 250), cWindowText(20, 20, 20);

// Maps the colours to the palette roles the drawing code reads them from. Window and Button are
// both cFace, so a test that must tell those two apart has to change one of them, as background
// does.
QPalette TestPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, cFace);
    p.setColor(QPalette::Button, cFace);
    p.setColor(QPalette::Light, cHighlight);
    p.setColor(QPalette::Dark, cShadow);
    p.setColor(QPalette::Midlight, c3DLight);
    p.setColor(QPalette::Shadow, c3DDkShadow);
    p.setColor(QPalette::ButtonText, cBtnText);
    p.setColor(QPalette::Text, cWindowText);
    // Has to follow the line above: setColor without a group sets the role for all groups and
    // would overwrite the disabled colour.
    p.setColor(QPalette::Disabled, QPalette::Text, cGrayText);
    p.setColor(QPalette::Base, cWindow);
    p.setColor(QPalette::WindowText, cWindowText);
    return p;
}

// Turns a letter from an expected ring into its colour. 'F' has no case of its own and lands in
// the default, as would a mistyped letter, so a wrong letter reads as "nothing drawn".
QColor Named(char C)
{
    switch (C) {
    case 'H': return cHighlight;
    case 'S': return cShadow;
    case 'L': return c3DLight;
    case 'D': return c3DDkShadow;
    case 'T': return cBtnText;
    default: return cFace;
    }
}

// Gives the "#rrggbb" form that QColor::name gives for the wanted colour, so both sides of a
// message look alike.
QString Hex(QRgb C)
{
    return QColor(C).name();
}

// Checks the picture of DrawFrameLines on R: TopLeft on the left column and top
// row, BottomRight on the right column and bottom row (which win the corners).
// Returns the first wrong pixel, or an empty text.
QString CheckFrame(const QImage &Img, const TRect &R, const QColor &TopLeft, const QColor &BottomRight)
{
    // Returns an empty text for a match. The masks drop the top byte, so alpha plays no part in
    // the comparison.
    auto at = [&](int x, int y, const QColor &want) -> QString {
        const QRgb got = Img.pixel(x, y);
        if ((got & 0xFFFFFF) != (want.rgb() & 0xFFFFFF))
            return QStringLiteral("(%1,%2) is %3, not %4").arg(x).arg(y).arg(Hex(got), want.name());
        return {};
    };
    // The left column stops at Bottom - 2 and the top row at Right - 2, because the two corners
    // there belong to BottomRight. For {0, 0, 75, 25} that means y 0 to 23 and x 0 to 73; the
    // right column x = 74 and the bottom row y = 24 are then checked in full.
    for (int y = R.Top; y <= R.Bottom - 2; ++y)
        if (QString e = at(R.Left, y, TopLeft); !e.isEmpty())
            return e;
    for (int x = R.Left; x <= R.Right - 2; ++x)
        if (QString e = at(x, R.Top, TopLeft); !e.isEmpty())
            return e;
    for (int y = R.Top; y <= R.Bottom - 1; ++y)
        if (QString e = at(R.Right - 1, y, BottomRight); !e.isEmpty())
            return e;
    for (int x = R.Left; x <= R.Right - 1; ++x)
        if (QString e = at(x, R.Bottom - 1, BottomRight); !e.isEmpty())
            return e;
    return {};
}

// Right and Bottom lie one past the last pixel, so ring 1 of a 75 x 25 picture is {1, 1, 74, 24}.
// Ring 0 is the outermost.
TRect Ring(int W, int H, int N)
{
    return {N, N, W - N, H - N};
}

// Ring N in two colours named by letters ("HS"; "FF" for nothing drawn).
QString CheckRing(const QImage &Img, int N, const QString &Colors)
{
    // The first letter is for the left and top sides, the second for the right and bottom. Colors
    // must have at least two letters.
    const QString e = CheckFrame(Img, Ring(Img.width(), Img.height(), N), Named(Colors[0].toLatin1()),
                                 Named(Colors[1].toLatin1()));
    // An empty text stands for success, so callers compare with QString() and a failure prints the
    // ring and the first wrong pixel.
    return e.isEmpty() ? e : QStringLiteral("ring %1: %2").arg(N).arg(e);
}

// Used on the ring just inside a frame, to show that the drawing stopped where it should.
bool RingIsFace(const QImage &Img, int N)
{
    return CheckFrame(Img, Ring(Img.width(), Img.height(), N), cFace, cFace).isEmpty();
}

// A canvas on an image filled with the face colour.
struct TImageCanvas
{
    // The order of these members matters: they are initialised from top to bottom, the painter
    // opens on the finished image and the canvas works on the painter.
    QImage Img = Filled();
    QPainter Painter{&Img};
    TCanvas Canvas{Painter, TestPalette()};
    static QImage Filled()
    {
        QImage img(75, 25, QImage::Format_RGB32);
        img.fill(cFace);
        return img;
    }
    // Ends the painter before the image is read, so all drawing on Canvas must be done by then.
    QImage Done()
    {
        Painter.end();
        return Img;
    }
};

// Delivers the event straight to W before returning, and P may lie outside the widget. An event
// sent this way is not spontaneous, so it skips what Qt does for real platform input;
// mouseDownFocus uses QTest::mousePress for that reason.
void SendMouse(QWidget *W, QEvent::Type Type, Qt::MouseButton Button, QPoint P, Qt::MouseButtons Held = Qt::NoButton)
{
    QMouseEvent e(Type, QPointF(P), QPointF(W->mapToGlobal(P)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

// Tells the widget of an enter without moving the real pointer, so a test's hover state does not
// depend on where the mouse happens to be.
void SendEnter(QWidget *W)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(W->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(W, &e);
}

void SendLeave(QWidget *W)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(W, &e);
}

// Goes to W directly, whichever widget has the focus; Press further down sends to the focused
// widget instead.
void SendKeyEvent(QWidget *W, QEvent::Type Type, int Key, Qt::KeyboardModifiers Mods, bool AutoRepeat = false)
{
    QKeyEvent e(Type, Key, Mods, Key == Qt::Key_Space ? QStringLiteral(" ") : QString(), AutoRepeat);
    QApplication::sendEvent(W, &e);
}

// Logs the press-state calls of the base: "P1" for PressStateChanged with FDown
// True, "C0" for PerformClick with FDown False.
class TProbeButton : public TFlatCustomButton
{
public:
    using TFlatCustomButton::TFlatCustomButton;
    // Entries stand in call order, each with the value FDown had at that moment. Overriding
    // PerformClick also keeps the base's version, which raises EAbstractError, from running during
    // a click.
    QStringList Log;
    void PerformClick() override { Log << QStringLiteral("C%1").arg(int(FDown)); }
    void PressStateChanged() override { Log << QStringLiteral("P%1").arg(int(FDown)); }
};

// Counts the paints of a flat button.
class TPaintCounter : public TFlatButton
{
public:
    using TFlatButton::TFlatButton;
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        // Counts before painting, so a paint is counted even if drawing goes wrong.
        ++Paints;
        TFlatButton::paintEvent(Event);
    }
};

// A shown form with an edit, two flat buttons (A: Default, "&Alpha"; B: "&Beta")
// and a standard button; every click is logged by name.
struct TDialogForm
{
    // The widgets below are children of Form, which deletes them, so the raw pointers are good for
    // as long as the struct lives.
    TForm Form;
    QLineEdit *edtName = new QLineEdit(&Form);
    TFlatButton *btnA = new TFlatButton(&Form);
    TFlatButton *btnB = new TFlatButton(&Form);
    TButton *btnStd = new TButton(&Form);
    QStringList Clicks;

    TDialogForm()
    {
        // The children take the palette over from the form, so the button pictures come out in the
        // test colours.
        Form.setPalette(TestPalette());
        Form.resize(320, 100);
        edtName->setObjectName(QStringLiteral("edtName"));
        edtName->setGeometry(10, 10, 100, 22);
        btnA->setObjectName(QStringLiteral("btnA"));
        btnA->SetCaption(QStringLiteral("&Alpha"));
        btnA->SetDefault(true);
        btnA->move(10, 50);
        btnB->setObjectName(QStringLiteral("btnB"));
        btnB->SetCaption(QStringLiteral("&Beta"));
        btnB->move(90, 50);
        btnStd->setObjectName(QStringLiteral("btnStd"));
        btnStd->setText(QStringLiteral("Std"));
        btnStd->setGeometry(170, 50, 75, 25);
        // The handlers hold this, so the struct has to stay where it was built. Tests may replace
        // a handler, and that button's clicks then no longer appear in Clicks.
        btnA->OnClick = [this](QObject *) { Clicks << QStringLiteral("A"); };
        btnB->OnClick = [this](QObject *) { Clicks << QStringLiteral("B"); };
        btnStd->OnClick = [this](QObject *) { Clicks << QStringLiteral("Std"); };
    }

    // Ends with the focus in the edit, so a test starts with no button focused and with A, the
    // Default one, active. False means that the window or the focus did not come in time.
    bool Show()
    {
        Form.show();
        if (!QTest::qWaitForWindowExposed(&Form))
            return false;
        Form.activateWindow();
        QApplication::setActiveWindow(&Form);
        return Focus(edtName);
    }

    // The focus may arrive only after the window is activated, so this waits for it, up to 2
    // seconds, and reports false if it does not come.
    bool Focus(QWidget *W)
    {
        W->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([W] { return W->hasFocus(); }, 2000);
    }

    // Finds a widget by object name, so data rows can name it as text. An unknown name gives null.
    QWidget *Named(const QString &Name) { return Form.findChild<QWidget *>(Name); }
};

}  // namespace

// Tests from the inside out: the frame routines on a bare image, then the base's press, hover and
// caption rules on single buttons, then the push button on a real form with focus, keys and modal
// results. Pictures are checked ring by ring against the palette of TestPalette, and events are
// logged so that their order can be compared.
class tst_FltButtons : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // Frame drawing routines
    void frameLines();
    void buttonBorder_data();
    void buttonBorder();
    void frame3D_data();
    void frame3D();
    void styledFrame_data();
    void styledFrame();

    // Base
    void newBase();
    void abstractPerformClick();
    void pressTracking_data();
    void pressTracking();
    void pressOnDisabledControl();
    void mouseDownFocus_data();
    void mouseDownFocus();
    void mouseUpBeforeClick();
    void hoverFlagBeforeHandler();
    void hoverFollowsTrackedPress();
    void captionFollowsName();
    void captionOffset_data();
    void captionOffset();
    void disabledCaptionEmbossed();

    // Flat push button
    void newButton();
    void captionRect();
    void picture_data();
    void picture();
    void background_data();
    void background();
    void repaintTiming_data();
    void repaintTiming();
    void dialogKeys_data();
    void dialogKeys();
    void unreachableButtonIgnored_data();
    void unreachableButtonIgnored();
    void accelDoesNotPress();
    void space_data();
    void space();
    void spaceHeld();
    void spaceUpWithoutDown();
    void modalResultBeforeOnClick_data();
    void modalResultBeforeOnClick();
    void enterEndsModalForm();
    void defaultSetterBroadcasts();
    void clickingWhileClickRuns();
};

// Runs after a test has returned, when the forms and buttons it kept on the stack are already
// destroyed.
void tst_FltButtons::cleanup()
{
    VCL_VERIFY_NOTHING_LEFT();
}

// ---- Frame drawing routines ----

void tst_FltButtons::frameLines()
{
    // The frame is one pixel wide, so the returned rectangle is one pixel smaller on each side,
    // and ring 1 must still be untouched.
    TImageCanvas c;
    const TRect r = DrawFrameLines(c.Canvas, {0, 0, 75, 25}, cHighlight, cShadow, AllSides);
    const QImage img = c.Done();
    QCOMPARE(r, (TRect{1, 1, 74, 24}));
    QCOMPARE(CheckRing(img, 0, "HS"), QString());
    QVERIFY(RingIsFace(img, 1));
}

// Outer ring first: a raised border takes four colours in two rings, a pressed one has a single
// colour for each ring.
void tst_FltButtons::buttonBorder_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("ring0");
    QTest::addColumn<QString>("ring1");
    QTest::newRow("raised") << false << "HD"
                            << "LS";
    QTest::newRow("pressed") << true << "TT"
                             << "SS";
}

void tst_FltButtons::buttonBorder()
{
    QFETCH(bool, down);
    QFETCH(QString, ring0);
    QFETCH(QString, ring1);
    TImageCanvas c;
    const TRect r = DrawButtonBorder(c.Canvas, {0, 0, 75, 25}, down);
    const QImage img = c.Done();
    // Two rings are used up, so 75 x 25 leaves {2, 2, 73, 23} for the content.
    QCOMPARE(r, (TRect{2, 2, 73, 23}));
    QCOMPARE(CheckRing(img, 0, ring0), QString());
    QCOMPARE(CheckRing(img, 1, ring1), QString());
    QVERIFY(RingIsFace(img, 2));

    // The sides set is not read.
    TImageCanvas e;
    // An empty sides set would draw nothing if it were used. The rectangle and the whole picture
    // must equal those of the plain call instead.
    QCOMPARE(DrawButtonBorderEx(e.Canvas, {0, 0, 75, 25}, down, 0), r);
    QCOMPARE(e.Done(), img);
}

// Widths of 0 and -1 both draw nothing and return the rectangle unchanged.
void tst_FltButtons::frame3D_data()
{
    QTest::addColumn<int>("frameWidth");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("3") << 3;
}

void tst_FltButtons::frame3D()
{
    QFETCH(int, frameWidth);
    TImageCanvas c;
    // Set to something other than 1 so that the reset shows. The expected 1 applies to the rows
    // that draw nothing as well.
    c.Canvas.PenWidth = 3;
    const TRect r = DrawFrame3D(c.Canvas, {0, 0, 75, 25}, cHighlight, cShadow, frameWidth, AllSides);
    QCOMPARE(c.Canvas.PenWidth, 1);
    const QImage img = c.Done();
    // A negative width counts as 0 here, so -1 expects the full {0, 0, 75, 25}, while 3 expects
    // {3, 3, 72, 22}.
    const int n = qMax(frameWidth, 0);
    QCOMPARE(r, Ring(75, 25, n));
    for (int i = 0; i < n; ++i)
        QCOMPARE(CheckRing(img, i, "HS"), QString());
    QVERIFY(RingIsFace(img, n));
}

// 7 and 10 are the neighbours of the drawn styles 8 and 9, and 0 and 2 those of style 1. 255 is
// the largest value the quint8 parameter can take.
void tst_FltButtons::styledFrame_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("drawn");
    for (int style : {0, 2, 7, 10, 255})
        QTest::addRow("%d", style) << style << false;
    for (int style : {1, 8, 9})
        QTest::addRow("%d", style) << style << true;
}

void tst_FltButtons::styledFrame()
{
    QFETCH(int, style);
    QFETCH(bool, drawn);
    TImageCanvas c;
    const TRect r = DrawStyledFrame(c.Canvas, {0, 0, 75, 25}, quint8(style));
    const QImage img = c.Done();
    // A drawn style takes one pixel on each side. The others must return the rectangle as it came
    // and leave ring 0 in the face colour.
    QCOMPARE(r, Ring(75, 25, drawn ? 1 : 0));
    QCOMPARE(CheckRing(img, 0, drawn ? "HS" : "FF"), QString());
    QVERIFY(RingIsFace(img, 1));

    TImageCanvas e;
    // As with the button border, an empty sides set must make no difference.
    QCOMPARE(DrawStyledFrameEx(e.Canvas, {0, 0, 75, 25}, quint8(style), 0), r);
    QCOMPARE(e.Done(), img);
}

// ---- Base ----

void tst_FltButtons::newBase()
{
    TFlatCustomButton b;
    QCOMPARE(b.size(), QSize(115, 17));
    // TabFocus leaves mouse clicks out, so Qt does not move the focus on a press; the control does
    // that itself, as mouseDownFocus checks.
    QCOMPARE(b.focusPolicy(), Qt::TabFocus);
    QVERIFY(!b.Tracking());
    QVERIFY(!b.MouseInControl());
    QVERIFY(!b.Down());
}

// The base has no click of its own, so a class built on it has to override PerformClick.
void tst_FltButtons::abstractPerformClick()
{
    TFlatCustomButton b;
    QVERIFY_THROWS_EXCEPTION(EAbstractError, b.PerformClick());
}

// Script steps: "dL x y" press, "uR x y" release, "2L x y" double-click press,
// "m x y" move (the control is 115 x 17).
void tst_FltButtons::pressTracking_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("tracking");
    // The release clears FDown before the click and reports the change after it, hence C0 ahead of
    // the last P0.
    QTest::newRow("press, release inside") << "dL 5 5; uL 5 5"
                                           << "P1 C0 P0" << false;
    QTest::newRow("out and back") << "dL 5 5; m 200 5; m 5 5; uL 5 5"
                                  << "P1 P0 P1 C0 P0" << false;
    // The first P0 comes from leaving the control and the second from the release, which reports
    // even though the button is already up. No click is logged.
    QTest::newRow("release outside") << "dL 5 5; m 200 5; uL 200 5"
                                     << "P1 P0 P0" << false;
    // A move reports only when it crosses the edge. The second move inside and the second one
    // outside add nothing, and the press is still tracked at the end.
    QTest::newRow("same side moves") << "dL 5 5; m 6 6; m 200 5; m 300 5"
                                     << "P1 P0" << true;
    // The control spans x 0 to 114 and y 0 to 16, so 115 and 17 are the first positions outside.
    // No move comes before the release, so the release must judge its own position.
    QTest::newRow("release at X=W") << "dL 5 5; uL 115 5"
                                    << "P1 P0" << false;
    QTest::newRow("release at Y=H") << "dL 5 5; uL 5 17"
                                    << "P1 P0" << false;
    QTest::newRow("release at W-1,H-1") << "dL 5 5; uL 114 16"
                                        << "P1 C0 P0" << false;
    QTest::newRow("move to W-1,H-1") << "dL 5 5; m 114 16"
                                     << "P1" << true;
    QTest::newRow("move to X=W") << "dL 5 5; m 115 16"
                                 << "P1 P0" << true;
    QTest::newRow("move to Y=H") << "dL 5 5; m 114 17"
                                 << "P1 P0" << true;
    QTest::newRow("move to negative") << "dL 5 5; m -1 5"
                                      << "P1 P0" << true;
    QTest::newRow("right press") << "dR 5 5; uR 5 5"
                                 << "" << false;
    QTest::newRow("middle press") << "dM 5 5; m 200 5; uM 5 5"
                                  << "" << false;
    QTest::newRow("moves without press") << "m 5 5; m 200 5; uL 5 5"
                                         << "" << false;
    // Qt sends the second press of a double click as an event of its own, and it has to start a
    // full press like the first.
    QTest::newRow("double click") << "dL 5 5; uL 5 5; 2L 5 5; uL 5 5"
                                  << "P1 C0 P0 P1 C0 P0" << false;
    // While a left press is tracked, a release of another button ends it, here with a click. The
    // left release that follows finds nothing to end.
    QTest::newRow("right release ends press") << "dL 5 5; dR 5 5; uR 5 5; uL 5 5"
                                              << "P1 C0 P0" << false;
    QTest::newRow("right release outside") << "dL 5 5; dR 5 5; uR 200 5; uL 5 5"
                                           << "P1 P0" << false;
}

// Plays the script on a button that is not shown, by sending it the events directly. Steps are
// split at ';' and then at blanks, so "uL 200 5" becomes the kind 'u', the button 'L' and the
// point (200, 5).
void tst_FltButtons::pressTracking()
{
    QFETCH(QString, script);
    QFETCH(QString, log);
    QFETCH(bool, tracking);
    TProbeButton b;
    int mouseUps = 0;
    b.OnMouseUp = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++mouseUps; };
    int expectedUps = 0;
    for (const QString &step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = step.trimmed().split(u' ');
        const QPoint p(f[1].toInt(), f[2].toInt());
        const QChar kind = f[0][0];
        if (kind == u'm') {
            SendMouse(&b, QEvent::MouseMove, Qt::NoButton, p);
            // A move has no button letter, so it must leave the loop before f[0][1] is read.
            continue;
        }
        const QChar which = f[0][1];
        const Qt::MouseButton button = which == u'L' ? Qt::LeftButton : which == u'R' ? Qt::RightButton : Qt::MiddleButton;
        if (kind == u'd')
            SendMouse(&b, QEvent::MouseButtonPress, button, p, button);
        else if (kind == u'2')
            SendMouse(&b, QEvent::MouseButtonDblClick, button, p, button);
        else {
            SendMouse(&b, QEvent::MouseButtonRelease, button, p);
            ++expectedUps;
        }
    }
    QCOMPARE(b.Log.join(u' '), log);
    QCOMPARE(b.Tracking(), tracking);
    // OnMouseUp has to fire at all releases, including those of buttons that start no press.
    QCOMPARE(mouseUps, expectedUps);
}

// Calls MouseDown and MouseUp directly, because Qt would not deliver the mouse to a disabled
// widget. The handler still runs, but no press starts.
void tst_FltButtons::pressOnDisabledControl()
{
    TProbeButton b;
    int downs = 0;
    b.OnMouseDown = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
    b.setEnabled(false);
    b.MouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);
    b.MouseUp(Qt::LeftButton, Qt::NoModifier, 5, 5);
    QCOMPARE(downs, 1);
    QVERIFY(b.Log.isEmpty());
    QVERIFY(!b.Tracking());
}

void tst_FltButtons::mouseDownFocus_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("right") << Qt::RightButton << false;
    QTest::newRow("middle") << Qt::MiddleButton << false;
}

void tst_FltButtons::mouseDownFocus()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);
    TDialogForm f;
    QVERIFY(f.Show());
    // Starts as true, so a handler that is not called fails the check below as well.
    bool focusedInHandler = true;
    f.btnB->OnMouseDown = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        focusedInHandler = f.btnB->hasFocus();
    };
    // Spontaneous events, as the platform delivers them: Qt's own focus-on-press must not act.
    QTest::mousePress(f.btnB, button, Qt::NoModifier, QPoint(5, 5));
    // The control takes the focus after OnMouseDown has returned, so the handler still sees it
    // elsewhere.
    QVERIFY(!focusedInHandler);
    // Focus, tracking and the pressed look go together: a left press brings all three, another
    // button none of them.
    QCOMPARE(f.btnB->hasFocus(), moves);
    QCOMPARE(f.btnB->Tracking(), moves);
    QCOMPARE(f.btnB->Down(), moves);
    QTest::mouseRelease(f.btnB, button, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(f.Clicks, moves ? QStringList{"B"} : QStringList());
}

// The user's OnMouseUp must have run by the time the click starts, so a click handler can rely on
// what it did.
void tst_FltButtons::mouseUpBeforeClick()
{
    TFlatButton b;
    QStringList order;
    b.OnMouseUp = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { order << QStringLiteral("up"); };
    b.OnClick = [&](QObject *) { order << QStringLiteral("click"); };
    SendMouse(&b, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5), Qt::LeftButton);
    SendMouse(&b, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    QCOMPARE(order, (QStringList{"up", "click"}));
}

void tst_FltButtons::hoverFlagBeforeHandler()
{
    TFlatButton b;
    QList<bool> seen;
    // First without handlers, to show that the flag does not depend on one being set.
    SendEnter(&b);
    QVERIFY(b.MouseInControl());
    SendLeave(&b);
    QVERIFY(!b.MouseInControl());

    b.OnMouseEnter = [&](QObject *Sender) {
        QVERIFY(Sender == &b);
        seen << b.MouseInControl();
    };
    b.OnMouseLeave = [&](QObject *Sender) {
        QVERIFY(Sender == &b);
        seen << b.MouseInControl();
    };
    SendEnter(&b);
    SendLeave(&b);
    // Inside the handlers the flag already has its new value: true on entering, false on leaving.
    QCOMPARE(seen, (QList<bool>{true, false}));
}

// Qt tells a widget no enter or leave while a mouse button is held on it; the
// button that tracks a press is told at each crossing all the same, and the
// platform's leave after a release outside is not told a second time.
void tst_FltButtons::hoverFollowsTrackedPress()
{
    TFlatButton b;
    QStringList log;
    b.OnMouseEnter = [&](QObject *) { log << QStringLiteral("enter"); };
    b.OnMouseLeave = [&](QObject *) { log << QStringLiteral("leave"); };
    SendEnter(&b);
    SendMouse(&b, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5), Qt::LeftButton);
    // 200 lies beyond the width of 75, so this move is a crossing out and must be told as a leave.
    SendMouse(&b, QEvent::MouseMove, Qt::NoButton, QPoint(200, 5), Qt::LeftButton);
    QVERIFY(!b.MouseInControl());
    SendMouse(&b, QEvent::MouseMove, Qt::NoButton, QPoint(6, 5), Qt::LeftButton);
    QVERIFY(b.MouseInControl());
    // The height is 25, so y = 25 is just outside. This gives the second leave; neither the
    // release nor the platform's leave after it may add a third.
    SendMouse(&b, QEvent::MouseMove, Qt::NoButton, QPoint(6, 25), Qt::LeftButton);
    SendMouse(&b, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(6, 25));
    SendLeave(&b);
    QCOMPARE(log, (QStringList{"enter", "leave", "enter", "leave"}));
    QVERIFY(!b.MouseInControl());
}

// The caption follows the object name through both changes, until a caption of its own is set.
// From then on a new name must leave it alone.
void tst_FltButtons::captionFollowsName()
{
    TFlatButton b;
    b.setObjectName(QStringLiteral("btnOne"));
    QCOMPARE(b.Caption(), QStringLiteral("btnOne"));
    b.setObjectName(QStringLiteral("btnTwo"));
    QCOMPARE(b.Caption(), QStringLiteral("btnTwo"));
    b.SetCaption(QStringLiteral("Гаразд"));
    b.setObjectName(QStringLiteral("btnThree"));
    QCOMPARE(b.Caption(), QStringLiteral("Гаразд"));
}

namespace {
// Runs Draw on a fresh face-coloured image with the button's palette and font. The canvas lives
// only for the call. Two results can be compared whole because the start is the same.
QImage DrawnCaption(TFlatButton &B, const std::function<void(TCanvas &)> &Draw)
{
    QImage img(80, 60, QImage::Format_RGB32);
    img.fill(cFace);
    QPainter p(&img);
    TCanvas c(p, B.palette());
    c.Font = B.font();
    Draw(c);
    p.end();
    return img;
}
}  // namespace

// The rectangle is the caption's own height plus Spare pixels (the 15 px
// rectangle with a 10 px or a 20 px caption is Spare 5 or -5).
void tst_FltButtons::captionOffset_data()
{
    QTest::addColumn<int>("spare");
    QTest::addColumn<int>("offset");
    // The offset is half the spare height cut toward zero: 5 / 2 gives 2 and -5 / 2 gives -2,
    // where rounding down would give -3. For -1 it is 0.
    QTest::newRow("5 px spare") << 5 << 2;
    QTest::newRow("5 px short, truncated toward zero") << -5 << -2;
    QTest::newRow("1 px short") << -1 << 0;
}

void tst_FltButtons::captionOffset()
{
    QFETCH(int, spare);
    QFETCH(int, offset);
    TFlatButton b;
    b.setPalette(TestPalette());
    QFont font = DesktopFont(11);
    // Without smoothing, pixels come out in the plain font colour, which keeps whole-picture
    // comparison sharp.
    font.setStyleStrategy(QFont::NoAntialias);
    b.setFont(font);
    b.SetCaption(QStringLiteral("Xg"));
    const unsigned flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EXPANDTABS;
    // Measured at a width of 60, the width of the rectangle below (10 to 70), so that the text
    // wraps alike in both.
    const int height = CalcTextRect(font, b.Caption(), {0, 0, 60, 0}, DT_CALCRECT | DT_WORDBREAK).Height();
    // The row with -5 takes five pixels off this height, and the rectangle must still have some
    // left.
    QVERIFY(height > 5);
    const TRect rect{10, 20, 70, 20 + height + spare};
    const QImage drawn = DrawnCaption(b, [&](TCanvas &c) { b.DrawCaption(c, rect, flags); });
    // Draws the expected picture by hand, with the top moved down and the bottom moved up by off.
    // A negative off makes the rectangle taller.
    auto placed = [&](int off) {
        return DrawnCaption(b, [&](TCanvas &c) {
            c.FontColor = cWindowText;
            TRect r{rect.Left, rect.Top + off, rect.Right, rect.Bottom - off};
            c.DrawText(b.Caption(), r, flags);
        });
    };
    QCOMPARE(drawn, placed(offset));
    // One pixel less must look different; otherwise the match above would prove nothing about the
    // offset.
    QVERIFY(drawn != placed(offset - 1));
}

// Draws one caption enabled and disabled and compares where the colours lie. Disabled text is a
// gray copy in the normal place with a light copy one pixel to the right and below.
void tst_FltButtons::disabledCaptionEmbossed()
{
    TFlatButton b;
    b.setPalette(TestPalette());
    QFont font = DesktopFont(16);
    // Smoothed edges would mix colours, and the exact colour search below would miss them.
    font.setStyleStrategy(QFont::NoAntialias);
    b.setFont(font);
    b.SetCaption(QStringLiteral("HI"));
    const TRect rect{5, 5, 75, 55};
    const unsigned flags = DT_CENTER | DT_VCENTER | DT_WORDBREAK;

    // The bounds of the pixels in a colour.
    auto bounds = [](const QImage &img, const QColor &c) {
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == (c.rgb() & 0xFFFFFF))
                    r |= QRect(x, y, 1, 1);
        return r;
    };

    const QImage enabled = DrawnCaption(b, [&](TCanvas &c) { b.DrawCaption(c, rect, flags); });
    QVERIFY(!bounds(enabled, cWindowText).isEmpty());
    QVERIFY(bounds(enabled, cHighlight).isEmpty());

    b.setEnabled(false);
    const QImage disabled = DrawnCaption(b, [&](TCanvas &c) { b.DrawCaption(c, rect, flags); });
    const QRect gray = bounds(disabled, cGrayText);
    const QRect light = bounds(disabled, cHighlight);
    QVERIFY(bounds(disabled, cWindowText).isEmpty());
    // Disabling must not move the text: gray covers the same bounds as the enabled colour did.
    QCOMPARE(gray, bounds(enabled, cWindowText));
    // Just the lower right corner is compared, since the gray copy can hide light pixels
    // elsewhere.
    QCOMPARE(light.bottomRight(), gray.bottomRight() + QPoint(1, 1));
}

// ---- Flat push button ----

void tst_FltButtons::newButton()
{
    TFlatButton b;
    QCOMPARE(b.size(), QSize(75, 25));
    QCOMPARE(b.Alignment(), TAlignment::taCenter);
    QVERIFY(b.Flat());
    QVERIFY(!b.Default());
    QVERIFY(!b.Cancel());
    // Active is a state apart from Default: it is false here on a button with neither Default nor
    // a form.
    QVERIFY(!b.Active());
    QCOMPARE(b.ModalResult(), 0);
    QCOMPARE(b.focusPolicy(), Qt::TabFocus);
}

void tst_FltButtons::captionRect()
{
    TFlatButton b;
    TRect r;
    b.GetCaptionRect(r);
    // Five pixels in from each side of 75 x 25. While the button is down the whole rectangle
    // shifts by (1, 1) and keeps its size.
    QCOMPARE(r, (TRect{5, 5, 70, 20}));
    b.MouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);
    b.GetCaptionRect(r);
    QCOMPARE(r, (TRect{6, 6, 71, 21}));
}

// Rings 0 to 2 of a 75 x 25 button with an empty caption, two letters each
// (top-left, bottom-right; "FF" for nothing drawn).
void tst_FltButtons::picture_data()
{
    QTest::addColumn<bool>("flat");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("rings");
    QTest::newRow("flat") << true << false << "idle"
                          << "HS FF FF";
    // Focus adds a second frame inside the first, and being the active button gives the same
    // picture.
    QTest::newRow("flat, focused") << true << false << "focused"
                                   << "HS HS FF";
    QTest::newRow("flat, active") << true << false << "active"
                                  << "HS HS FF";
    // There is no enter event in this row, so the button is down without hover. It keeps the plain
    // outer frame, although the press has also given it the focus.
    QTest::newRow("flat, pressed") << true << false << "pressed"
                                   << "HS FF FF";
    QTest::newRow("flat, hover") << true << true << "idle"
                                 << "HD LS FF";
    // With hover, the outer frame stays and the raised border moves one ring inward, so ring 2 is
    // in use too.
    QTest::newRow("flat, hover, focused") << true << true << "focused"
                                          << "HS HD LS";
    QTest::newRow("flat, hover, active") << true << true << "active"
                                         << "HS HD LS";
    QTest::newRow("flat, hover, pressed") << true << true << "pressed"
                                          << "TT SS FF";
    // Dragging out ends both the hover and the pressed look but not the focus, so the picture
    // equals "flat, focused".
    QTest::newRow("flat, pressed, dragged out") << true << true << "dragged out"
                                                << "HS HS FF";
    QTest::newRow("not flat") << false << false << "idle"
                              << "HD LS FF";
    // Without Flat the rings do not show focus or the active state; pressing is what changes them.
    QTest::newRow("not flat, focused") << false << false << "focused"
                                       << "HD LS FF";
    QTest::newRow("not flat, active") << false << true << "active"
                                      << "HD LS FF";
    QTest::newRow("not flat, pressed") << false << true << "pressed"
                                       << "TT SS FF";
}

// Brings button B of a shown form into the wanted state, then grabs it and compares the three
// outer rings with the row.
void tst_FltButtons::picture()
{
    QFETCH(bool, flat);
    QFETCH(bool, hover);
    QFETCH(QString, state);
    QFETCH(QString, rings);
    TDialogForm f;
    TFlatButton *b = f.btnB;
    // With no text, whatever shows up inside the frames must come from the frames or the focus
    // rectangle.
    b->SetCaption(QString());
    b->SetFlat(flat);
    // A is Default as well, which does no harm here: with the focus in the edit, both buttons are
    // active.
    b->SetDefault(state == "active");
    QVERIFY(f.Show());
    if (hover)
        SendEnter(b);
    if (state == "focused")
        QVERIFY(f.Focus(b));
    // Dragging out needs the press first, as a move without a tracked press changes nothing.
    if (state == "pressed" || state == "dragged out")
        SendMouse(b, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5), Qt::LeftButton);
    if (state == "dragged out")
        SendMouse(b, QEvent::MouseMove, Qt::NoButton, QPoint(200, 5), Qt::LeftButton);
    const bool focused = b->hasFocus();
    // Pressing takes the focus, and dragging out does not give it back.
    QCOMPARE(focused, state == "focused" || state == "pressed" || state == "dragged out");

    const QImage img = b->grab().toImage();
    QCOMPARE(img.size(), QSize(75, 25));
    const QStringList want = rings.split(u' ');
    for (int n = 0; n < 3; ++n)
        QCOMPARE(CheckRing(img, n, want[n]), QString());
    QVERIFY(RingIsFace(img, 3));
    // The dotted focus rectangle on ring 4, nothing there otherwise.
    QCOMPARE(!RingIsFace(img, 4), focused);
    QVERIFY(RingIsFace(img, 5));
}

void tst_FltButtons::background_data()
{
    QTest::addColumn<bool>("ownColour");
    QTest::addColumn<bool>("parentAgain");
    QTest::newRow("parent's colour by default") << false << false;
    QTest::newRow("colour of its own") << true << false;
    QTest::newRow("ParentColor again") << true << true;
}

// The erase and the caption's brush take the button's colour, not the button face.
void tst_FltButtons::background()
{
    QFETCH(bool, ownColour);
    QFETCH(bool, parentAgain);
    const QColor parentColour(10, 200, 90), own(230, 120, 0);
    TDialogForm f;
    // The form's window colour now differs from the palette's button face, so a background drawn
    // in the face colour would be noticed.
    QPalette pal = f.Form.palette();
    pal.setColor(QPalette::Window, parentColour);
    f.Form.setPalette(pal);
    TFlatButton *b = f.btnB;
    b->SetCaption(QString());
    QVERIFY(b->ParentColor());
    if (ownColour) {
        // Setting a colour must switch ParentColor off by itself; setting ParentColor again then
        // has to win over the stored colour.
        b->SetColor(own);
        QVERIFY(!b->ParentColor());
    }
    if (parentAgain)
        b->SetParentColor(true);
    const QColor expected = ownColour && !parentAgain ? own : parentColour;
    QCOMPARE(b->Color(), expected);
    QVERIFY(f.Show());

    const QImage img = b->grab().toImage();
    // Starts at ring 3, inside the border, and goes on to ring 11, {11, 11, 64, 14}, which is
    // close to the middle of a button 25 high. B has no focus, so no dotted rectangle gets in the
    // way.
    for (int n = 3; n < 12; ++n)
        QCOMPARE(CheckFrame(img, Ring(img.width(), img.height(), n), expected, expected), QString());
}

// atOnce expects a paint before the changing call returns, later expects one after the event loop
// has run. A change that does not alter the picture, such as hover on a button that is not flat,
// must not paint at all.
void tst_FltButtons::repaintTiming_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<bool>("later");
    QTest::newRow("caption") << "caption" << true << true << true;
    QTest::newRow("enabled") << "enabled" << true << false << true;
    QTest::newRow("focus") << "focus" << true << true << true;
    QTest::newRow("hover, flat") << "hover" << true << true << true;
    QTest::newRow("hover, not flat") << "hover" << false << false << false;
    QTest::newRow("leave, not flat") << "leave" << false << false << false;
    QTest::newRow("Flat") << "Flat" << true << false << true;
    QTest::newRow("Alignment") << "Alignment" << true << false << true;
    QTest::newRow("press") << "press" << true << false << true;
}

void tst_FltButtons::repaintTiming()
{
    QFETCH(QString, change);
    QFETCH(bool, flat);
    QFETCH(bool, atOnce);
    QFETCH(bool, later);
    TDialogForm f;
    auto *b = new TPaintCounter(&f.Form);
    b->SetFlat(flat);
    // Right below A, which ends at y = 74, so the two do not overlap.
    b->move(10, 75);
    QVERIFY(f.Show());
    // A leave has an effect only if the pointer was inside, so the enter is sent before counting
    // starts.
    if (change == "leave")
        SendEnter(b);
    // A press moves the focus, and gaining it paints at once. With the focus already here, the row
    // measures the press alone.
    if (change == "press")
        QVERIFY(f.Focus(b));
    // Lets the paints left over from showing the form happen now, so the counter starts from a
    // quiet state.
    QCoreApplication::processEvents();
    QTest::qWait(20);
    b->Paints = 0;

    if (change == "caption")
        b->SetCaption(QStringLiteral("Гаразд"));
    else if (change == "enabled")
        b->setEnabled(false);
    else if (change == "focus")
        b->setFocus();
    else if (change == "hover")
        SendEnter(b);
    else if (change == "leave")
        SendLeave(b);
    else if (change == "Flat")
        b->SetFlat(false);
    else if (change == "Alignment")
        b->SetAlignment(TAlignment::taLeftJustify);
    else if (change == "press")
        b->MouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);
    if (change == "focus")
        QVERIFY(b->hasFocus());
    // No event loop runs between the change and this line, so a paint counted here was made
    // directly.
    QCOMPARE(b->Paints > 0, atOnce);
    QTest::qWait(50);
    // The counter is not reset in between, so a paint made at once also satisfies this check.
    QCOMPARE(b->Paints > 0, later);
}

namespace {
// Fires a key at the focused widget as the platform would (through the form's key handling).
void Press(int Key, Qt::KeyboardModifiers Mods, const QString &Text = QString())
{
    SendKey(QApplication::focusWidget(), Key, Mods, Text);
}
}  // namespace

// A key's target depends on the focus: cancel names the button that gets Cancel set, and clicked
// names the button that must answer. An empty clicked means that no click may happen.
void tst_FltButtons::dialogKeys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clicked");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Enter, edit focused") << "edtName"
                                         << "" << int(Qt::Key_Return) << none << ""
                                         << "A";
    QTest::newRow("keypad Enter") << "edtName"
                                  << "" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << ""
                                  << "A";
    // A focused button takes Enter over from the Default one, and so does the standard button
    // below.
    QTest::newRow("Enter, B focused") << "btnB"
                                      << "" << int(Qt::Key_Return) << none << ""
                                      << "B";
    QTest::newRow("Enter, A focused") << "btnA"
                                      << "" << int(Qt::Key_Return) << none << ""
                                      << "A";
    QTest::newRow("Enter, standard button focused") << "btnStd"
                                                    << "" << int(Qt::Key_Return) << none << ""
                                                    << "Std";
    // Enter and Esc count without modifiers; Shift or Ctrl makes the key do nothing here. The
    // keypad flag of the row above is not such a modifier.
    QTest::newRow("Shift+Enter") << "edtName"
                                 << "" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << ""
                                 << "";
    QTest::newRow("Ctrl+Enter") << "edtName"
                                << "" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << ""
                                << "";
    QTest::newRow("Esc, no Cancel") << "edtName"
                                    << "" << int(Qt::Key_Escape) << none << ""
                                    << "";
    QTest::newRow("Esc, B Cancel") << "edtName"
                                   << "btnB" << int(Qt::Key_Escape) << none << ""
                                   << "B";
    // Esc goes to the Cancel button even while another button has the focus.
    QTest::newRow("Esc, A Cancel and Default") << "btnB"
                                               << "btnA" << int(Qt::Key_Escape) << none << ""
                                               << "A";
    QTest::newRow("Enter, A Cancel and Default") << "edtName"
                                                 << "btnA" << int(Qt::Key_Return) << none << ""
                                                 << "A";
    QTest::newRow("Shift+Esc") << "edtName"
                               << "btnB" << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier) << ""
                               << "";
    QTest::newRow("Alt+b in edit") << "edtName"
                                   << "" << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::AltModifier) << "b"
                                   << "B";
    // With a button focused the bare letter is enough. In an edit the same letter is typed text
    // and needs Alt to reach the button.
    QTest::newRow("b on a button") << "btnA"
                                   << "" << int(Qt::Key_B) << none << "b"
                                   << "B";
    QTest::newRow("B on a button") << "btnA"
                                   << "" << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "B"
                                   << "B";
    QTest::newRow("b typed in edit") << "edtName"
                                     << "" << int(Qt::Key_B) << none << "b"
                                     << "";
}

void tst_FltButtons::dialogKeys()
{
    QFETCH(QString, focus);
    QFETCH(QString, cancel);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(QString, text);
    QFETCH(QString, clicked);
    TDialogForm f;
    // Set before the form is shown, as a form designer's value would be.
    if (!cancel.isEmpty())
        qobject_cast<TFlatButton *>(f.Named(cancel))->SetCancel(true);
    QVERIFY(f.Show());
    QVERIFY(f.Focus(f.Named(focus)));
    // The active button follows the focus: A while the edit or A itself has it, B while B has it,
    // and neither while the standard button does.
    QCOMPARE(f.btnA->Active(), focus == "edtName" || focus == "btnA");
    QCOMPARE(f.btnB->Active(), focus == "btnB");
    Press(key, mods, text);
    QCOMPARE(f.Clicks.join(u' '), clicked);
}

void tst_FltButtons::unreachableButtonIgnored_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("on a disabled panel") << "panel disabled";
    QTest::newRow("on a hidden panel") << "panel hidden";
}

// Makes A the target of Enter, Esc and Alt+A at once, then puts it out of reach by itself or
// through its panel. None of the keys may click it.
void tst_FltButtons::unreachableButtonIgnored()
{
    QFETCH(QString, how);
    TDialogForm f;
    auto *pnlButtons = new QWidget(&f.Form);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setGeometry(0, 40, 320, 60);
    f.btnA->setParent(pnlButtons);
    f.btnA->SetCancel(true);
    QVERIFY(f.Show());
    if (how == "disabled")
        f.btnA->setEnabled(false);
    else if (how == "hidden")
        f.btnA->hide();
    else if (how == "panel disabled")
        pnlButtons->setEnabled(false);
    else
        pnlButtons->hide();
    // A is still the active button, so the keys are refused because it cannot be reached and not
    // because another button took its place.
    QVERIFY(f.btnA->Active());
    Press(Qt::Key_Return, Qt::NoModifier);
    Press(Qt::Key_Escape, Qt::NoModifier);
    Press(Qt::Key_A, Qt::AltModifier, QStringLiteral("a"));
    QCOMPARE(f.Clicks, QStringList());
}

void tst_FltButtons::accelDoesNotPress()
{
    TDialogForm f;
    QVERIFY(f.Show());
    // Both start as true, so the checks fail if the handler is not run.
    bool downInClick = true, clickingInClick = true;
    f.btnB->OnClick = [&](QObject *) {
        downInClick = f.btnB->Down();
        clickingInClick = f.btnB->Clicking();
    };
    // The return value tells whether the character was this button's. Its click runs without the
    // pressed look and with Clicking false, unlike a click by mouse.
    QVERIFY(f.btnB->CMDialogChar(u'b', Qt::NoModifier));
    QVERIFY(!downInClick);
    QVERIFY(!clickingInClick);
    QVERIFY(!f.btnB->CMDialogChar(u'x', Qt::NoModifier));
}

void tst_FltButtons::space_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Space") << Qt::KeyboardModifiers(Qt::NoModifier) << 1;
    QTest::newRow("Shift+Space") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
    QTest::newRow("Ctrl+Space") << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    // Alt+Space is left out: it neither presses nor clicks, although both key handlers still run.
    QTest::newRow("Alt+Space") << Qt::KeyboardModifiers(Qt::AltModifier) << 0;
}

// Logs the handlers with the key and the Down state they see. For plain Space the order is
// "down32:1", "click", "up32:0": the press shows before OnKeyDown, and the click is over before
// OnKeyUp.
void tst_FltButtons::space()
{
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(int, clicks);
    TDialogForm f;
    QVERIFY(f.Show());
    QVERIFY(f.Focus(f.btnB));
    QStringList order;
    f.btnB->OnKeyDown = [&](QObject *, quint16 &Key, Qt::KeyboardModifiers) {
        order << QStringLiteral("down%1:%2").arg(Key).arg(int(f.btnB->Down()));
    };
    f.btnB->OnKeyUp = [&](QObject *, quint16 &Key, Qt::KeyboardModifiers) {
        order << QStringLiteral("up%1:%2").arg(Key).arg(int(f.btnB->Down()));
    };
    f.btnB->OnClick = [&](QObject *) { order << QStringLiteral("click"); };
    SendKeyEvent(f.btnB, QEvent::KeyPress, Qt::Key_Space, mods);
    QCOMPARE(f.btnB->SpacePressed(), clicks == 1);
    SendKeyEvent(f.btnB, QEvent::KeyRelease, Qt::Key_Space, mods);
    // The expected click count doubles as the expected Down value, since 1 means pressed and 0
    // means not.
    QStringList want{QStringLiteral("down32:%1").arg(clicks)};
    if (clicks)
        want << QStringLiteral("click");
    want << QStringLiteral("up32:0");
    QCOMPARE(order, want);
    QVERIFY(!f.btnB->SpacePressed());
    QVERIFY(!f.btnB->Down());
}

// A held key arrives as repeated pairs of release and press. The repeated releases must neither
// lift the button nor click, so the click waits for the real one.
void tst_FltButtons::spaceHeld()
{
    TDialogForm f;
    QVERIFY(f.Show());
    QVERIFY(f.Focus(f.btnB));
    int downs = 0, ups = 0;
    f.btnB->OnKeyDown = [&](QObject *, quint16 &, Qt::KeyboardModifiers) { ++downs; };
    f.btnB->OnKeyUp = [&](QObject *, quint16 &, Qt::KeyboardModifiers) { ++ups; };
    SendKeyEvent(f.btnB, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    for (int i = 0; i < 3; ++i) {
        SendKeyEvent(f.btnB, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, true);
        SendKeyEvent(f.btnB, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
        QVERIFY(f.btnB->Down());
    }
    QVERIFY(f.Clicks.isEmpty());
    SendKeyEvent(f.btnB, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // One real key-down and three repeats reach OnKeyDown, but the repeated key-ups do not reach
    // OnKeyUp.
    QCOMPARE(downs, 4);
    QCOMPARE(ups, 1);
    QCOMPARE(f.Clicks, QStringList{"B"});
}

void tst_FltButtons::spaceUpWithoutDown()
{
    TDialogForm f;
    QVERIFY(f.Show());
    QVERIFY(f.Focus(f.btnB));
    // The pressed look without a Space key-down: a mouse press held.
    f.btnB->MouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);
    QVERIFY(f.btnB->Down());
    SendKeyEvent(f.btnB, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // The key-up lifts the button, yet it may click only if a Space key-down had marked the press.
    QVERIFY(!f.btnB->Down());
    QVERIFY(f.Clicks.isEmpty());
    // Alt+Space marks nothing, so its key-up gives no click either.
    SendKeyEvent(f.btnB, QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier);
    SendKeyEvent(f.btnB, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QVERIFY(f.Clicks.isEmpty());
}

void tst_FltButtons::modalResultBeforeOnClick_data()
{
    QTest::addColumn<int>("modalResult");
    QTest::newRow("OK") << int(mrOk);
    QTest::newRow("0 clears") << int(mrNone);
}

// The form's result is already set when OnClick runs, so the handler sees it and has the last word
// on it.
void tst_FltButtons::modalResultBeforeOnClick()
{
    QFETCH(int, modalResult);
    TForm form;
    auto *b = new TFlatButton(&form);
    b->SetModalResult(modalResult);
    // Differs from both rows, so the row with 0 shows that a button without a result clears the
    // form's value and does not leave it alone.
    form.SetModalResult(mrRetry);
    int seen = -1;
    b->OnClick = [&](QObject *) { seen = form.ModalResult(); };
    b->PerformClick();
    QCOMPARE(seen, modalResult);
    QCOMPARE(form.ModalResult(), modalResult);
    QVERIFY(!b->Clicking());
}

void tst_FltButtons::enterEndsModalForm()
{
    TDialogForm f;
    f.btnA->SetModalResult(mrYes);
    // Made before ShowModal, which does not return until the form closes; the driver's function
    // has to act from within it.
    TModalDriver driver([&f](QWidget *) {
        f.Focus(f.edtName);
        Press(Qt::Key_Return, Qt::NoModifier);
    });
    // The Default button's result closes the form, and its OnClick has still run exactly once.
    QCOMPARE(f.Form.ShowModal(), int(mrYes));
    QCOMPARE(f.Clicks, QStringList{"A"});
}

// On a form with a window, setting Default takes effect at once, with a repaint. Before that, the
// value waits for the first show.
void tst_FltButtons::defaultSetterBroadcasts()
{
    TDialogForm f;
    auto *c = new TPaintCounter(&f.Form);
    c->move(10, 75);
    QVERIFY(!c->Active());
    QVERIFY(f.Show());
    QVERIFY(!c->Active());
    c->Paints = 0;
    c->SetDefault(true);
    QVERIFY(c->Active());
    QVERIFY(c->Paints > 0);
    // A second Default button does not take the state away from A: both are active.
    QVERIFY(f.btnA->Active());
    c->SetDefault(false);
    QVERIFY(!c->Active());

    // Before the window exists the first value comes at the first show.
    TForm form;
    auto *d = new TFlatButton(&form);
    d->SetDefault(true);
    // Default is already set, but the button is not yet active, because nothing has been shown.
    QVERIFY(!d->Active());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(d->Active());
}

void tst_FltButtons::clickingWhileClickRuns()
{
    // The active frame shows while the click runs, pressed or not.
    TFlatButton b;
    b.setPalette(TestPalette());
    b.SetCaption(QString());
    QImage during;
    bool clicking = false;
    // Looks at the button from inside its own click, the one moment when Clicking is true.
    b.OnClick = [&](QObject *) {
        clicking = b.Clicking();
        during = b.grab().toImage();
    };
    SendMouse(&b, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5), Qt::LeftButton);
    SendMouse(&b, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    QVERIFY(clicking);
    QVERIFY(!b.Clicking());
    // Two equal frames are the picture of an active button, though this one is neither Default nor
    // on a form.
    QCOMPARE(CheckRing(during, 0, "HS"), QString());
    QCOMPARE(CheckRing(during, 1, "HS"), QString());

    // A click that raises leaves FClicking False.
    b.OnClick = [](QObject *) { throw Exception(QStringLiteral("boom")); };
    // The exception reaches the caller, and the flag must be cleared on the way out; otherwise the
    // button would go on showing the active frame.
    QVERIFY_THROWS_EXCEPTION(Exception, b.PerformClick());
    QVERIFY(!b.Clicking());
}

VCL_TEST_MAIN(tst_FltButtons)
#include "tst_FltButtons.moc"
