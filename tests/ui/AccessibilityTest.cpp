// The desktop program as assistive technology and keyboard users meet it: the names, roles and
// descriptions of the controls (the replay window's too), the tab order, Start and Exit pressed
// from the keyboard, and the marking of a box whose text is not a number.

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <algorithm>
#include <memory>

#include "UiTestSupport.h"

using namespace kestrune;
using namespace kestrune::testing;

class AccessibilityTest : public TPanelTest {
  Q_OBJECT

 private:
  // A widget of either window by its object name, or a window itself.
  QWidget* Find(const QString& name) {
    for (QWidget* window : {static_cast<QWidget*>(&Panel()), static_cast<QWidget*>(&View())}) {
      if (window->objectName() == name) return window;
      if (auto* widget = window->findChild<QWidget*>(name)) return widget;
    }
    qFatal("no widget %s", qPrintable(name));
  }

  QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
  }

  // Presses Tab until the named control has the focus; false when it never gets it.
  bool TabTo(const char* name) {
    for (int presses = 0; presses < 16 && FocusName() != QLatin1String(name); ++presses)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return FocusName() == QLatin1String(name);
  }

  // Takes the focus to the box with Tab, which selects its text, and types over it.
  void TypeWithKeyboard(const char* name, const QString& text) {
    QVERIFY2(TabTo(name), name);
    QTest::keyClicks(QApplication::focusWidget(), text);
  }

  // Presses Start as an assistive technology does, through its accessible press action, which
  // leaves the focus where it is. Qt's press animates the click and returns; the click comes
  // from the event loop.
  void PressStartAccessibly() {
    QAccessibleInterface* start =
        QAccessible::queryAccessibleInterface(Button(Panel(), "Start_Button"));
    QVERIFY(start != nullptr && start->actionInterface() != nullptr);
    start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  }

 private slots:
  void init() { OpenPanel(TPanelReady::Active); }

  void cleanup() { ClosePanel(); }

  void namesAndRoles_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("label");  // the text of the label that names it on the screen
    const auto row = [](const char* object, const char* name, QAccessible::Role role,
                        const char* label = "") {
      QTest::newRow(object) << object << name << role << label;
    };
    row("EditAlfa", "Horizont. angle", QAccessible::EditableText, "Horizont. angle");
    row("EditBeta", "Vertical angle", QAccessible::EditableText, "Vertical angle");
    row("EditX1", "Scale x from", QAccessible::EditableText, "x =");
    row("EditX2", "Scale x to", QAccessible::EditableText);
    row("EditY1", "Scale y from", QAccessible::EditableText, "y =");
    row("EditY2", "Scale y to", QAccessible::EditableText);
    row("EditFi1", "Parameter fi from", QAccessible::EditableText, "fi =");
    row("EditFi2", "Parameter fi to", QAccessible::EditableText);
    row("EditPsi1", "Parameter psi from", QAccessible::EditableText, "psi=");
    row("EditPsi2", "Parameter psi to", QAccessible::EditableText);
    row("Start_Button", "Start", QAccessible::Button);
    row("Exit_Button", "Exit", QAccessible::Button);
    row("Image", "Sphere picture", QAccessible::Graphic);
    // The replay window's controls.
    row("StepSlider", "Step of the run", QAccessible::Slider);
    row("PixelBack", "Back one pixel", QAccessible::Button);
    row("PixelForward", "Forward one pixel", QAccessible::Button);
    row("SegmentBack", "Back one segment", QAccessible::Button);
    row("SegmentForward", "Forward one segment", QAccessible::Button);
    row("CurveBack", "Back one curve", QAccessible::Button);
    row("CurveForward", "Forward one curve", QAccessible::Button);
    row("HomeButton", "Home: before the first step", QAccessible::Button);
    row("PlayButton", "Play", QAccessible::Button);
    row("EndButton", "End: the whole picture", QAccessible::Button);
    row("Speed", "Speed", QAccessible::SpinBox, "Speed");
    row("GridCheck", "Pixel grid and lines", QAccessible::CheckBox);
    row("IdealLineLegend", "ideal line: between the ends before rounding", QAccessible::StaticText);
    row("RoundedLineLegend",
        "the line d measures against: between the centres of the rounded end pixels",
        QAccessible::StaticText);
    row("DigitsCheck", "All digits", QAccessible::CheckBox);
    // A list not typed into is read as the item it shows, by its own name while it shows none (as
    // before a replay), and named by its label.
    row("WritesBox", "Writes of the pixel", QAccessible::ComboBox, "Writes");
    row("StepText", "Step description", QAccessible::EditableText);
    // The windows are named by their captions.
    row("Control_Panel", "Control Panel", QAccessible::Window);
    row("Draw3D", "Kestrune", QAccessible::Window);
    row("ReplayWindow", "Replay", QAccessible::Window);
  }

  void namesAndRoles() {
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, label);
    View().Replay();  // made when first opened
    QWidget* widget = Find(object);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), role);
    if (!widget->isWindow()) QVERIFY(!accessible->text(QAccessible::Description).isEmpty());

    QStringList labels;
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
      labels.append(other->text(QAccessible::Name));
    QCOMPARE(labels, label.isEmpty() ? QStringList() : QStringList{label});
  }

  // The box that cannot be typed into says so, and why.
  void y2DescribesWhyItIsDisabled() {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Edit("EditY2"));
    QVERIFY(accessible->state().disabled);
    const QString description = accessible->text(QAccessible::Description);
    QVERIFY2(description.contains("follows the x range"), qPrintable(description));
    QVERIFY2(description.contains("cannot be typed into"), qPrintable(description));
  }

  // The panel opens with the focus on Start; Tab and Shift+Tab walk the controls in tab order,
  // passing over the disabled EditY2, and wrap around.
  void tabOrder() {
    QCOMPARE(FocusName(), QStringLiteral("Start_Button"));
    const QStringList forward = {"EditAlfa", "EditBeta",    "EditX1",      "EditX2",
                                 "EditY1",   "Exit_Button", "EditFi1",     "EditFi2",
                                 "EditPsi1", "EditPsi2",    "Start_Button"};
    QStringList walked;
    for (int i = 0; i < forward.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked.append(FocusName());
    }
    QCOMPARE(walked, forward);

    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    backward.removeFirst();
    backward.append("Start_Button");
    walked.clear();
    for (int i = 0; i < backward.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
      walked.append(FocusName());
    }
    QCOMPARE(walked, backward);
    QVERIFY(reports_.isEmpty());
  }

  void startWithKeyboard_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers();
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("Enter on the keypad")
        << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
  }

  // Entries typed and Start pressed without the mouse: leaving EditX2 with Tab updates EditY2, and
  // the run draws the picture of what the boxes show.
  void startWithKeyboard() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TypeWithKeyboard("EditX2", "5");
    TypeWithKeyboard("EditPsi1", "0");
    QVERIFY(TabTo("Start_Button"));
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("5.00"));
    QVERIFY(AllWhite(RasterOf(View())));

    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QVERIFY(reports_.isEmpty());
    const TEntries shown = EntriesShown(Panel());
    QCOMPARE(shown.Psi1, QStringLiteral("0"));
    const QString mismatch =
        ComparePictures(RasterOf(View()), RenderedPicture(shown), QTest::currentDataTag(), shown);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(FocusName(), QStringLiteral("Start_Button"));
  }

  void keysThatDoNotPress_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    // Holding Return down would otherwise start run after run, each inside the one before.
    QTest::newRow("Return held down") << Qt::Key_Return << Qt::KeyboardModifiers() << true;
    QTest::newRow("Ctrl+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier)
                                 << false;
  }

  void keysThatDoNotPress() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QCOMPARE(FocusName(), QStringLiteral("Start_Button"));
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
    QVERIFY(AllWhite(RasterOf(View())));
  }

  // A box marked as holding text that is not a number tells assistive technology so in its
  // description, as the tooltip tells the eye, and tells it again once the text is a number.
  void markReachesAccessibleDescription() {
    TEdit* box = Edit("EditPsi2");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    const QString plain = accessible->text(QAccessible::Description);
    QVERIFY(!plain.isEmpty());

    TypeWithKeyboard("EditPsi2", "1,57");
    QVERIFY(TabTo("Start_Button"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(box->IsMarked());
    const QString warning =
        "\"1,57\" is not a number; the value " + QString::number(Number("1")) + " was used.";
    QCOMPARE(box->toolTip(), warning);
    QCOMPARE(accessible->text(QAccessible::Description), warning + " " + plain);

    // Marked again by a second run, it keeps one warning in front of its description.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(accessible->text(QAccessible::Description), warning + " " + plain);

    TypeWithKeyboard("EditPsi2", "1.57");
    QVERIFY(!box->IsMarked());
    QVERIFY(box->toolTip().isEmpty());
    QCOMPARE(accessible->text(QAccessible::Description), plain);
  }

  // Start pressed by an assistive technology with the focus still in EditX2: the box is left
  // first, as a click would leave it, so that the run uses the Y2 that follows the new x range.
  void startPressedAccessiblyRunsSetY2First() {
    TypeWithKeyboard("EditX2", "7");
    QCOMPARE(FocusName(), QStringLiteral("EditX2"));
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("3.50"));
    PressStartAccessibly();
    QTRY_VERIFY(!AllWhite(RasterOf(View())));
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("7.00"));
    QCOMPARE(View().State().Y2, 7.0);
    QCOMPARE(FocusName(), QStringLiteral("Start_Button"));
    const TEntries shown = EntriesShown(Panel());
    const QString mismatch =
        ComparePictures(RasterOf(View()), RenderedPicture(shown), "startPressedAccessibly", shown);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(reports_.isEmpty());
  }

  // While a fault is reported the windows take no input: a press that bypasses the report's
  // modality starts no run inside it, and no second report.
  void startIgnoredWhileReportIsUp() {
    TypeWithKeyboard("EditAlfa", "0");
    bool pressed = false;
    panel_->SetErrorReport([&](const QString& text) {
      reports_.append(text);
      if (pressed) return;
      pressed = true;
      PressStartAccessibly();
      // The press is an animated click: the button is down until its timer clicks it.
      QTRY_VERIFY(!Button(Panel(), "Start_Button")->isDown());
    });
    QVERIFY(TabTo("Start_Button"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(pressed);
    QCOMPARE(reports_, QStringList{"Floating point division by zero."});
    // Once the report is gone, Start works again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(reports_.size(), 2);
  }

  void y2RefusesText_data() {
    QTest::addColumn<QString>("route");
    QTest::newRow("value") << "value";
    QTest::newRow("insert") << "insert";
    QTest::newRow("replace") << "replace";
    QTest::newRow("delete") << "delete";
  }

  // The computed box takes no text from assistive technology, by whatever interface it offers,
  // and the run goes on using the Y2 that follows the x range.
  void y2RefusesText() {
    QFETCH(QString, route);
    QAccessibleInterface* y2 = QAccessible::queryAccessibleInterface(Edit("EditY2"));
    QVERIFY(y2->state().readOnly);
    if (route == "value") {
      y2->setText(QAccessible::Value, "99");
    } else if (QAccessibleEditableTextInterface* editable = y2->editableTextInterface()) {
      if (route == "insert") editable->insertText(0, "99");
      if (route == "replace") editable->replaceText(0, 3, "99");
      if (route == "delete") editable->deleteText(0, 3);
    }
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("3.5"));
    QCOMPARE(y2->text(QAccessible::Value), QStringLiteral("3.5"));
    QVERIFY(TabTo("Start_Button"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(View().State().Y2, 3.5);
    QVERIFY(reports_.isEmpty());
  }

  // The focus never comes to the computed box, so its new value is told to assistive technology
  // when SetY2 writes it, and only then.
  void y2ChangeIsAnnounced() {
    static QList<QPair<QObject*, QString>> updates;
    updates.clear();
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
      if (event->type() != QAccessible::TextUpdated) return;
      auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
      updates.append({event->object(), update->textInserted()});
    });
    // Qt tells nothing unless an assistive technology is listening, and the offscreen platform
    // has no bridge to one: this part runs on X11 with an accessibility bus of its own
    // (AccessibilityTest.xcb, through tests/ui/with-accessibility-bus).
    QAccessible::setActive(true);
    const auto restore = qScopeGuard([] {
      QAccessible::installUpdateHandler(nullptr);
      QAccessible::setActive(false);
    });
    if (!qEnvironmentVariableIsSet("KESTRUNE_ACCESSIBILITY_BUS"))
      QSKIP("no accessibility bus here; AccessibilityTest.xcb runs this");
    QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000),
             "the accessibility bus is up, but Qt's bridge to it never became active");
    TEdit* y2 = Edit("EditY2");
    TypeWithKeyboard("EditX2", "7");
    QVERIFY(TabTo("EditY1"));
    QCOMPARE(y2->text(), QStringLiteral("7.00"));
    QCOMPARE(updates.count({y2, QStringLiteral("7.00")}), 1);

    // Left again with the same result, the box does not change and nothing is told.
    updates.clear();
    QVERIFY(TabTo("Exit_Button"));
    QCOMPARE(y2->text(), QStringLiteral("7.00"));
    for (const auto& [object, text] : updates) QVERIFY(object != y2);
  }

  void exitWithKeyboard_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("Space") << "space";
    QTest::newRow("Return") << "return";
  }

  // Start and Exit reached with Tab and pressed with a key, Exit in the middle of a run that never
  // ends: the process ends at once with status 0. It runs in a process of its own
  // (tests/ui/ExitScenario.cpp).
  void exitWithKeyboard() {
    QFETCH(QString, mode);
    const QString fault = ExitScenarioFault(mode);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(AccessibilityTest)
#include "AccessibilityTest.moc"
